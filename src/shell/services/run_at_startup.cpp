/*
 * Keeps or drops this program's entry among the current user's log-on programs. Each call opens
 * the Run key with set-value access only. When the key cannot be opened, the call returns without
 * a trace.
 */
#include "shell/services/run_at_startup.h"

#include <windows.h>

#include "common/command_line.h"
#include "common/log.h"
#include "common/unique_handle.h"

namespace qh {
namespace {

UniqueRegKey OpenRunKey(REGSAM access) {
  HKEY opened = nullptr;
  // Failure gives an empty handle, which callers test with !key before use.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, access, &opened) != ERROR_SUCCESS) return {};
  return UniqueRegKey(opened);
}

}  // namespace

std::wstring RunAtStartupCommand(std::wstring_view exePath) { return QuoteCommandLineArgument(exePath); }

void AddRunAtStartup(const std::wstring& name, std::wstring_view exePath) {
  UniqueRegKey key = OpenRunKey(KEY_SET_VALUE);
  if (!key) return;
  std::wstring command = RunAtStartupCommand(exePath);
  // The byte count includes the terminating null, as REG_SZ data carries it: a 10-character
  // command is written as 22 bytes.
  LSTATUS status = RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                  static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
  if (status != ERROR_SUCCESS) DebugLog(L"AddRunAtStartup: error " + std::to_wstring(status));
}

void RemoveRunAtStartup(const std::wstring& name) {
  UniqueRegKey key = OpenRunKey(KEY_SET_VALUE);
  // A failed delete, such as for a value that is not there, is ignored.
  if (key) RegDeleteValueW(key.get(), name.c_str());
}

}  // namespace qh
