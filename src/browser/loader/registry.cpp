#include "browser/loader/registry.h"

namespace qh {

ReadOnlyRegistryKey::ReadOnlyRegistryKey(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) key_.reset(key);
}

std::optional<std::wstring> ReadOnlyRegistryKey::ReadText(const wchar_t* name,
                                                          bool expandAllowed) const {
  if (!key_) return std::nullopt;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key_.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  if (type != REG_SZ && !(expandAllowed && type == REG_EXPAND_SZ)) return std::nullopt;
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  DWORD read = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key_.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &read) !=
      ERROR_SUCCESS)
    return std::nullopt;
  text.resize(read / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

std::vector<std::wstring> ReadOnlyRegistryKey::SubKeyNames() const {
  std::vector<std::wstring> names;
  if (!key_) return names;
  wchar_t name[256];  // the longest key name the registry allows, with its zero
  for (DWORD index = 0;; ++index) {
    DWORD length = 256;
    // Any error ends the list, not only its end: a key deleted while it is
    // read answers the same error for every index.
    if (RegEnumKeyExW(key_.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

}  // namespace qh
