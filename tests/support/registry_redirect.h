#pragma once
#include <windows.h>

#include <string>

#include "support/scratch.h"

namespace qh::test {

// For as long as it lives, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE of this
// process lead to two empty scratch keys, so a test can lay out the fixed keys
// the runtime's locator reads (updater entries, policies) without touching the
// prefix's real ones or racing another test program. Everything goes with it,
// and a redirect made inside another gives the outer one back when it ends.
class ScopedRegistryRedirect {
public:
  ScopedRegistryRedirect();
  ~ScopedRegistryRedirect();
  ScopedRegistryRedirect(const ScopedRegistryRedirect&) = delete;
  ScopedRegistryRedirect& operator=(const ScopedRegistryRedirect&) = delete;

  bool active() const { return active_; }

private:
  void Apply() const;

  ScratchRegistryKey scratch_;
  HKEY user_ = nullptr;
  HKEY machine_ = nullptr;
  bool active_ = false;
  ScopedRegistryRedirect* outer_;
};

// Writes a string value (an empty name for the key's default value), creating the key.
void SetRegistryText(HKEY root, const std::wstring& key, const wchar_t* name,
                     const std::wstring& value, DWORD type = REG_SZ);

}  // namespace qh::test
