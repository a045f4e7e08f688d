/*
 * Decides from the command line and instance-mode text whether only one instance may run, and what
 * a second instance passes to the running one. DecideOneInstance takes the project switch first,
 * then lets readable mode-file text replace it, and finally lets command-line switches force
 * several instances. ChooseHandOver turns the same arguments into a close, open-file or activate
 * request, and SingleInstanceMutexName names the mutex from the project GUID.
 */
#include "startup/instance_control.h"

#include "common/text.h"

namespace qh {

bool HasNewWindowSwitch(std::span<const std::wstring> args) {
  for (const std::wstring& arg : args)
    if (EqualsIgnoreAsciiCase(arg, L"--NEW-WINDOW")) return true;
  return false;
}

bool IsRestartCommandLine(std::span<const std::wstring> args) {
  // Only the first argument is checked, so "--STYLE" later on the line does not count.
  return !args.empty() && (args[0] == L"--STYLE" || args[0] == L"--STYLE-FILE");
}

bool IsCloseRequest(std::span<const std::wstring> args) {
  return !args.empty() && args[0] == L"/CLOSE";
}

std::optional<bool> InstanceModeFromText(std::wstring_view fileText) {
  std::wstring_view mode = TrimView(fileText);
  if (EqualsIgnoreAsciiCase(mode, L"single")) return true;
  if (EqualsIgnoreAsciiCase(mode, L"multi")) return false;
  return std::nullopt;
}

bool DecideOneInstance(std::wstring_view oneInstanceSwitch,
                       const std::optional<std::wstring>& instanceModeFileText,
                       std::span<const std::wstring> args) {
  // The comparison is exact: "true" or "TRUE" leaves one-instance off.
  bool oneInstance = oneInstanceSwitch == L"True";
  if (instanceModeFileText) {
    if (auto mode = InstanceModeFromText(*instanceModeFileText)) oneInstance = *mode;
  }
  // These switches win over both earlier sources.
  if (HasNewWindowSwitch(args) || IsRestartCommandLine(args)) oneInstance = false;
  return oneInstance;
}

HandOverRequest ChooseHandOver(std::span<const std::wstring> args) {
  if (IsCloseRequest(args)) return {HandOverRequest::Kind::Close, {}};
  for (const std::wstring& arg : args) {
    // The first argument that is neither empty nor a switch is the file, e.g. {"--x", "a.txt",
    // "b.txt"} opens "a.txt". A "/CLOSE" here is not first, so it is skipped rather than closing.
    if (arg.empty() || arg[0] == L'-' || arg == L"/CLOSE") continue;
    return {HandOverRequest::Kind::OpenFile, arg};
  }
  return {HandOverRequest::Kind::Activate, {}};
}

std::wstring SingleInstanceMutexName(std::wstring_view projectGuid) {
  return L"Brindlecart_" + std::wstring(projectGuid);
}

}  // namespace qh
