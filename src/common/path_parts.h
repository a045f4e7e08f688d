#pragma once
#include <string>
#include <string_view>

namespace qh {

// Parts of a path the way the user-facing names are taken apart: "\", "/" and
// ":" end the folder part, the extension starts at the last "." after it.
// The folder part keeps its trailing delimiter; parts that are absent are empty.
std::wstring ExtractFilePath(std::wstring_view path);
std::wstring ExtractFileName(std::wstring_view path);
std::wstring ExtractFileExt(std::wstring_view path);

}  // namespace qh
