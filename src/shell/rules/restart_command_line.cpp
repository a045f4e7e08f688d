/*
 * Builds a restart command line by joining the arguments with single spaces. The three switch
 * names are left bare, and every other argument goes through QuoteCommandLineArgument.
 */
#include "shell/rules/restart_command_line.h"

#include <array>

#include "common/command_line.h"
#include "common/text.h"

namespace qh {
namespace {

bool IsRestartSwitch(std::wstring_view argument) {
  // Only exact upper-case matches count as switches, so "--url" would be quoted like a value.
  return argument == L"--STYLE" || argument == L"--STYLE-FILE" || argument == L"--URL";
}

}  // namespace

std::wstring RestartCommandLine(std::span<const std::wstring> arguments) {
  std::wstring line;
  for (const std::wstring& argument : arguments) {
    // A space is added only after the first argument, so an empty span gives an empty line and
    // nothing trails.
    if (!line.empty()) line += L' ';
    line += IsRestartSwitch(argument) ? argument : QuoteCommandLineArgument(argument);
  }
  return line;
}

// Style resources are named in capitals.
std::wstring StyleNameRestartLine(std::wstring_view styleName, std::wstring_view address) {
  std::array<std::wstring, 4> arguments = {L"--STYLE", AsciiUpper(styleName), L"--URL", std::wstring(address)};
  return RestartCommandLine(arguments);
}

std::wstring StyleFileRestartLine(std::wstring_view stylePath, std::wstring_view address) {
  std::array<std::wstring, 4> arguments = {L"--STYLE-FILE", std::wstring(stylePath), L"--URL", std::wstring(address)};
  return RestartCommandLine(arguments);
}

}  // namespace qh
