#pragma once
#include <string_view>

namespace qh {

// True when `name` can stand as one file or folder name on Windows, meaning
// the same thing wherever it is used: not empty, no folder separators, not "."
// or "..", no character a file name cannot hold, no trailing dot or blank (the
// system drops them, so "a." would be "a"), no device name ("CON", "nul.txt")
// and at most 255 characters.
bool IsPlainFileName(std::wstring_view name);

}  // namespace qh
