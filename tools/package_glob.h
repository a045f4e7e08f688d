#pragma once
#include <string_view>

namespace qh {

// Whether an application file matches an --encrypt pattern. `path` is relative
// to the application folder with "/" between folders. A pattern without "/"
// matches the file name in any folder; one with "/" (or "\") the whole path.
// "*" matches within one name, "**" across folders ("**/" at the start of a
// name also no folder at all), "?" one character; letter case is ignored, as
// the file system ignores it. The work grows with the path's length times the
// pattern's, however many stars the pattern holds.
bool MatchesPackageGlob(std::wstring_view pattern, std::wstring_view path);

}  // namespace qh
