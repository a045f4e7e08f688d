#pragma once
#include <string>

namespace qh {

// The running executable's full path as the system reports it (no length limit).
std::wstring RunningExecutablePath();

}  // namespace qh
