/*
 * Points this process's HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE at two subkeys of a scratch key,
 * and lets such redirects nest through a static pointer to the innermost live one. The constructor
 * keeps the innermost it found, and the destructor makes it innermost again and puts its mapping
 * back. When none is left, it removes both overrides.
 */
#include "support/registry_redirect.h"

namespace qh::test {
namespace {

HKEY CreateKey(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  // A failure yields nullptr, which leaves active_ false: nothing is applied and any outer
  // redirect stays in force.
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return nullptr;
  return key;
}

ScopedRegistryRedirect*& Innermost() {
  static ScopedRegistryRedirect* innermost = nullptr;
  return innermost;
}

}  // namespace

// outer_ is read before Apply, so the scratch subkeys are made under whatever HKEY_CURRENT_USER
// leads to at that moment, the outer redirect's key included.
ScopedRegistryRedirect::ScopedRegistryRedirect() : outer_(Innermost()) {
  user_ = CreateKey(HKEY_CURRENT_USER, scratch_.path() + L"\\HKCU");
  machine_ = CreateKey(HKEY_CURRENT_USER, scratch_.path() + L"\\HKLM");
  active_ = user_ && machine_;
  if (active_) {
    Apply();
    Innermost() = this;
  }
}

// The scratch key goes after this, once HKEY_CURRENT_USER leads back to where
// it was made.
ScopedRegistryRedirect::~ScopedRegistryRedirect() {
  if (active_) {
    Innermost() = outer_;
    if (outer_) {
      outer_->Apply();
    } else {
      RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
      RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    }
  }
  if (user_) RegCloseKey(user_);
  if (machine_) RegCloseKey(machine_);
}

void ScopedRegistryRedirect::Apply() const {
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_);
  RegOverridePredefKey(HKEY_CURRENT_USER, user_);
}

void SetRegistryText(HKEY root, const std::wstring& key, const wchar_t* name,
                     const std::wstring& value, DWORD type) {
  HKEY handle = CreateKey(root, key);
  if (!handle) return;
  RegSetValueExW(handle, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
}

}  // namespace qh::test
