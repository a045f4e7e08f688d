/*
 * Builds the argument line a restarted program is started with: a style switch naming either a
 * style resource or a style file, then --URL and the address, each value as
 * QuoteCommandLineArgument renders it.
 */
#include "shell/restart_command_line.h"

#include "common/command_line.h"
#include "common/text.h"

namespace qh {
namespace {

// The switch is written as given; only the two values go through quoting, so a style or address
// containing spaces stays one argument.
std::wstring RestartLine(std::wstring_view styleSwitch, std::wstring_view style, std::wstring_view address) {
  return std::wstring(styleSwitch) + L' ' + QuoteCommandLineArgument(style) + L" --URL " +
         QuoteCommandLineArgument(address);
}

}  // namespace

// Style resources are named in capitals.
std::wstring StyleNameRestartLine(std::wstring_view styleName, std::wstring_view address) {
  return RestartLine(L"--STYLE", AsciiUpper(styleName), address);
}

std::wstring StyleFileRestartLine(std::wstring_view stylePath, std::wstring_view address) {
  return RestartLine(L"--STYLE-FILE", stylePath, address);
}

}  // namespace qh
