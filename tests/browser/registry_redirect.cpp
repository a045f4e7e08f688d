/*
 * Test helpers that point HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE at a private scratch key under
 * the real current user for the life of a ScopedRegistryRedirect, and that write keys and string
 * values through whatever those roots resolve to. The constructor builds two scratch subkeys and
 * overrides both predefined keys. The destructor must drop the overrides before deleting, since
 * while they stand HKEY_CURRENT_USER names the scratch HKCU subkey, not the hive that holds
 * scratch_.
 */
#include "browser/registry_redirect.h"

namespace qh::test {
namespace {

// Opens the key if it exists or creates it along with missing parents; failure gives nullptr
// instead of an error code.
HKEY CreateKey(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return nullptr;
  return key;
}

}  // namespace

ScopedRegistryRedirect::ScopedRegistryRedirect()
    : scratch_(L"Software\\QuillhavenTests\\redirect" + std::to_wstring(GetCurrentProcessId()) +
               L"_" + std::to_wstring(GetTickCount64())) {
  HKEY user = CreateKey(HKEY_CURRENT_USER, scratch_ + L"\\HKCU");
  // The machine subkey also lives under the real current user, so writes aimed at
  // HKEY_LOCAL_MACHINE land in the user hive.
  HKEY machine = CreateKey(HKEY_CURRENT_USER, scratch_ + L"\\HKLM");
  // Short-circuiting means a failed machine override leaves HKEY_CURRENT_USER untouched, and
  // active_ stays false.
  active_ = user && machine && RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine) == ERROR_SUCCESS &&
            RegOverridePredefKey(HKEY_CURRENT_USER, user) == ERROR_SUCCESS;
  // The override keeps handles of its own.
  if (user) RegCloseKey(user);
  if (machine) RegCloseKey(machine);
}

ScopedRegistryRedirect::~ScopedRegistryRedirect() {
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  // RegDeleteTreeW clears the subkeys and values but leaves the key itself, so RegDeleteKeyW
  // follows.
  RegDeleteTreeW(HKEY_CURRENT_USER, scratch_.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, scratch_.c_str());
  // The parent goes too once no other test holds a key below it.
  RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\QuillhavenTests");
}

void CreateRegistryKey(HKEY root, const std::wstring& key) {
  HKEY handle = CreateKey(root, key);
  if (handle) RegCloseKey(handle);
}

void SetRegistryText(HKEY root, const std::wstring& key, const wchar_t* name,
                     const std::wstring& value, DWORD type) {
  HKEY handle = CreateKey(root, key);
  // A key that cannot be created drops the value silently.
  if (!handle) return;
  RegSetValueExW(handle, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
}

}  // namespace qh::test
