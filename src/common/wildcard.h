#pragma once
#include <string_view>

namespace qh {

// Whether `text` matches `pattern`: "?" one character, "*" any run of them,
// letter case ignored as the system ignores it. With a `separator`, "*" and
// "?" stay between two separators while "**" crosses them, and "**" followed
// by a separator at the start or right after one also matches no folder at all
// ("a/**/b" matches "a/b"). The work is at most the text's length times the
// pattern's, whatever the pattern and its stars: the text is read once.
bool MatchesWildcard(std::wstring_view text, std::wstring_view pattern, wchar_t separator = L'\0');

}  // namespace qh
