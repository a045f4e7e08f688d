#pragma once
#include <string>
#include <vector>

namespace qh {

// The program's entry after the command line has been split; `args` are the
// arguments after the program's own path. Returns the process exit code.
int RunEntry(const std::vector<std::wstring>& args);

}  // namespace qh
