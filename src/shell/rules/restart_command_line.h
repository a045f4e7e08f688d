#pragma once
#include <span>
#include <string>
#include <string_view>

namespace qh {

// The command line the program restarts itself with to take another visual
// style, read back by the start-up as "--STYLE <NAME> --URL <address>" or
// "--STYLE-FILE <path> --URL <address>". Each value is quoted so that it comes
// back as one argument, blanks, quotes and trailing backslashes included; an
// ordinary value is simply put between double quotes.
std::wstring StyleNameRestartLine(std::wstring_view styleName, std::wstring_view address);
std::wstring StyleFileRestartLine(std::wstring_view stylePath, std::wstring_view address);
// The same from the arguments: the switches as they are, every value quoted.
std::wstring RestartCommandLine(std::span<const std::wstring> arguments);

}  // namespace qh
