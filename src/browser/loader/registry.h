#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "common/unique_handle.h"

namespace qh {

// A registry key opened for reading only, closed with the object; the engine
// layer only ever reads the runtime's and the policies' keys.
class ReadOnlyRegistryKey {
public:
  ReadOnlyRegistryKey(HKEY root, const std::wstring& path);
  explicit operator bool() const { return static_cast<bool>(key_); }

  // A string value: REG_SZ, and REG_EXPAND_SZ (unexpanded) when allowed.
  std::optional<std::wstring> ReadText(const wchar_t* name, bool expandAllowed) const;
  std::vector<std::wstring> SubKeyNames() const;

private:
  UniqueRegKey key_;
};

}  // namespace qh
