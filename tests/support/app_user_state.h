#pragma once
#include <string>

namespace qh::test {

// Removes a packaged application's per-user key (settings and window position),
// its log-on Run entry and its temporary work folder (which a program that
// handed over to a restart leaves behind), now and again when it goes, so that
// neither a test's leftovers nor an entry the session would start at log-on
// outlive it.
class ScopedAppUserState {
public:
  explicit ScopedAppUserState(std::wstring projectGuid);
  ~ScopedAppUserState();
  ScopedAppUserState(const ScopedAppUserState&) = delete;
  ScopedAppUserState& operator=(const ScopedAppUserState&) = delete;

  // Relative to HKEY_CURRENT_USER.
  const std::wstring& settingsKey() const { return settingsKey_; }
  const std::wstring& guid() const { return guid_; }

private:
  void Remove() const;
  std::wstring guid_;
  std::wstring settingsKey_;
};

}  // namespace qh::test
