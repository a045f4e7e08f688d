// The shell routines that hand addresses to the user's browser, and the
// internet check.
#include <string>

#include "browser/loader/registry.h"
#include "common/command_line.h"
#include "common/log.h"
#include "common/text.h"
#include "dialogs/dialog_service.h"
#include "seams/internet_check.h"
#include "seams/launch_service.h"
#include "shell/services/shell_routines.h"

namespace qh {
namespace {

constexpr const wchar_t* kUserChoiceKey =
    L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\http\\UserChoice";

// Pages reach these routines through the new-window policy, so the address is
// page-chosen: only web and mail addresses go to the shell, never a file, a
// network path or another protocol's handler.
bool MayOpen(std::wstring_view address, const wchar_t* routine) {
  size_t colon = address.find(L':');
  if (colon != std::wstring_view::npos) {
    std::wstring_view scheme = address.substr(0, colon);
    for (std::wstring_view allowed : {L"http", L"https", L"ftp", L"mailto"})
      if (EqualsIgnoreAsciiCase(scheme, allowed)) return true;
  }
  DebugLog(std::wstring(routine) + L": refused to open \"" + PageTextForLog(address) +
           L"\": only http, https, ftp and mailto addresses are opened");
  return false;
}

INT_PTR ShellOpen(const wchar_t* verb, std::wstring_view address) {
  return Launcher().Launch({.verb = verb, .file = std::wstring(address), .show = SW_SHOWNORMAL});
}

}  // namespace

std::wstring GetDefaultBrowserPath() {
  return GetDefaultBrowserPathFrom(HKEY_CURRENT_USER, HKEY_CLASSES_ROOT);
}

std::wstring GetDefaultBrowserPathFrom(HKEY userRoot, HKEY classesRoot) {
  std::wstring progId = ReadOnlyRegistryKey(userRoot, kUserChoiceKey).ReadText(L"ProgId", false).value_or(L"");
  if (progId.empty()) return L"";
  std::optional<std::wstring> command =
      ReadOnlyRegistryKey(classesRoot, progId + L"\\shell\\open\\command").ReadText(nullptr, true);
  if (!command) return L"";
  std::wstring_view trimmed = TrimView(*command);
  if (trimmed.empty() || trimmed.front() != L'"') return std::wstring(trimmed);
  trimmed.remove_prefix(1);
  return std::wstring(trimmed.substr(0, trimmed.find(L'"')));
}

void OpenUrlInNewBrowserWindow(std::wstring_view address) {
  if (!MayOpen(address, L"OpenUrlInNewBrowserWindow")) return;
  std::wstring browser = GetDefaultBrowserPath();
  if (!browser.empty()) {
    // Quoted by the splitting rules: a quote inside the address cannot end the
    // argument early and smuggle switches of its own to the browser.
    LaunchRequest request{.verb = L"open", .file = browser,
                          .parameters = L"--new-window " + QuoteCommandLineArgument(address),
                          .show = SW_SHOWNORMAL};
    if (Launcher().Launch(request) > 32) return;
    // A command value without quotes names no program the shell can start.
    DebugLog(L"OpenUrlInNewBrowserWindow: the browser \"" + browser +
             L"\" could not be started; the shell opens the address");
  }
  ShellOpen(L"open", address);
}

std::optional<INT_PTR> OpenUrlInDefaultBrowser(std::wstring_view address) {
  if (!MayOpen(address, L"OpenUrlInDefaultBrowser")) return std::nullopt;
  INT_PTR result = ShellOpen(L"", address);
  if (result > 32) return std::nullopt;
  return result;
}

void ReportOpenUrlFailure(HWND owner, INT_PTR errorCode) {
  Dialogs().ShowMessage(owner, L"Error opening URL. Error code: " + std::to_wstring(errorCode), L"Debug",
                        MB_OK | MB_ICONWARNING);
}

bool IsInternetAvailable() { return CheckInternetConnection(); }

}  // namespace qh
