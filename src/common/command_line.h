#pragma once
#include <string>
#include <string_view>

namespace qh {

// `argument` in double quotes, escaped so that CommandLineToArgvW (and the C
// runtime) read it back as exactly one argument, whatever it holds: a quote
// inside is preceded by a backslash, backslashes before a quote or the closing
// quote are doubled.
std::wstring QuoteCommandLineArgument(std::wstring_view argument);

}  // namespace qh
