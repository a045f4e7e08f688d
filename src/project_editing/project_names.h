#pragma once
#include <string_view>

namespace qh {

// A project name names a file directly in the projects folder: not empty, no
// folder separator, drive or ".." that would lead out of it.
bool IsPlainProjectName(std::wstring_view name);

}  // namespace qh
