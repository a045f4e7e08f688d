/*
 * Implements the engine's environment-options and custom-scheme-registration interfaces as plain
 * in-memory records: each put_ stores into a field and each get_ hands it back. A few
 * anonymous-namespace helpers check the out pointers and convert between the engine's types and
 * the stored ones. Text leaves as a COM task memory copy, flags are turned into exactly TRUE or
 * FALSE, and enumerations are kept as unsigned numbers. Scheme registrations are kept as a list of
 * interface pointers and handed out as a newly allocated array. A registration's allowed origins
 * are kept as one comma-joined text and split again on each read, so SetAllowedOrigins and
 * GetAllowedOrigins round-trip through that text.
 */
#include "browser/wrappers/environment_options.h"

#include <objbase.h>

#include "browser/routines.h"
#include "common/text.h"

namespace qh {
namespace {

// Rejects a null out pointer with E_POINTER; otherwise hands back a copy in COM task memory, which
// the caller frees.
HRESULT GetText(const wvstring& field, LPWSTR* value) {
  if (!value) return E_POINTER;
  *value = StringToCoTaskMem(field);
  return S_OK;
}

// A null input is stored as empty text, so a later get returns an empty string rather than
// failing.
HRESULT PutText(wvstring& field, LPCWSTR value) {
  field = value ? value : L"";
  return S_OK;
}

// The stored bool leaves as exactly TRUE or FALSE.
HRESULT GetFlag(bool field, BOOL* value) {
  if (!value) return E_POINTER;
  *value = field ? TRUE : FALSE;
  return S_OK;
}

// Any nonzero BOOL counts as true, so a caller passing 2 or -1 reads back TRUE.
HRESULT PutFlag(bool& field, BOOL value) {
  field = value != FALSE;
  return S_OK;
}

// Enumerations are kept as uint32_t and only cast to and from the engine's type, so any value put
// in is read back unchanged.
template <class Engine>
HRESULT GetNumber(uint32_t field, Engine* value) {
  if (!value) return E_POINTER;
  *value = static_cast<Engine>(field);
  return S_OK;
}

template <class Engine>
HRESULT PutNumber(uint32_t& field, Engine value) {
  field = static_cast<uint32_t>(value);
  return S_OK;
}

// An array in COM task memory for the engine to own and free.
template <class T>
T* AllocateArray(size_t count) {
  // The size is count times sizeof(T), and the slots start unset until the caller fills them; a
  // null result is turned into E_OUTOFMEMORY by each caller.
  return static_cast<T*>(CoTaskMemAlloc(count * sizeof(T)));
}

}  // namespace

// Stores every argument as given; nothing is checked.
TCoreWebView2EnvironmentOptions::TCoreWebView2EnvironmentOptions(
    const wvstring& aAdditionalBrowserArguments, const wvstring& aLanguage,
    const wvstring& aTargetCompatibleBrowserVersion, bool aAllowSingleSignOnUsingOSPrimaryAccount,
    bool aExclusiveUserDataFolderAccess, bool aCustomCrashReportingEnabled,
    const TWVCustomSchemeRegistrationArray& aSchemeRegistrations, bool aEnableTrackingPrevention,
    bool aAreBrowserExtensionsEnabled, TWVChannelSearchKind aChannelSearchKind,
    TWVReleaseChannels aReleaseChannels, TWVScrollBarStyle aScrollBarStyle)
    : FAdditionalBrowserArguments(aAdditionalBrowserArguments),
      FLanguage(aLanguage),
      FTargetCompatibleBrowserVersion(aTargetCompatibleBrowserVersion),
      FAllowSingleSignOnUsingOSPrimaryAccount(aAllowSingleSignOnUsingOSPrimaryAccount),
      FExclusiveUserDataFolderAccess(aExclusiveUserDataFolderAccess),
      FCustomCrashReportingEnabled(aCustomCrashReportingEnabled),
      FSchemeRegistrations(aSchemeRegistrations),
      FEnableTrackingPrevention(aEnableTrackingPrevention),
      FAreBrowserExtensionsEnabled(aAreBrowserExtensionsEnabled),
      FChannelSearchKind(aChannelSearchKind),
      FReleaseChannels(aReleaseChannels),
      FScrollBarStyle(aScrollBarStyle) {}

// The destructor is private in the header, so outside code cannot delete an instance directly.
TCoreWebView2EnvironmentOptions::~TCoreWebView2EnvironmentOptions() {
  // Released from the last to the first.
  while (!FSchemeRegistrations.empty()) FSchemeRegistrations.pop_back();
}

// Each get_/put_ pair below forwards to the helper for its field's kind, so the null checks and
// conversions live in one place.
HRESULT TCoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments(LPWSTR* value) {
  return GetText(FAdditionalBrowserArguments, value);
}
HRESULT TCoreWebView2EnvironmentOptions::put_AdditionalBrowserArguments(LPCWSTR value) {
  return PutText(FAdditionalBrowserArguments, value);
}
HRESULT TCoreWebView2EnvironmentOptions::get_Language(LPWSTR* value) {
  return GetText(FLanguage, value);
}
HRESULT TCoreWebView2EnvironmentOptions::put_Language(LPCWSTR value) {
  return PutText(FLanguage, value);
}
HRESULT TCoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion(LPWSTR* value) {
  return GetText(FTargetCompatibleBrowserVersion, value);
}
HRESULT TCoreWebView2EnvironmentOptions::put_TargetCompatibleBrowserVersion(LPCWSTR value) {
  return PutText(FTargetCompatibleBrowserVersion, value);
}
HRESULT TCoreWebView2EnvironmentOptions::get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) {
  return GetFlag(FAllowSingleSignOnUsingOSPrimaryAccount, allow);
}
HRESULT TCoreWebView2EnvironmentOptions::put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) {
  return PutFlag(FAllowSingleSignOnUsingOSPrimaryAccount, allow);
}
HRESULT TCoreWebView2EnvironmentOptions::get_ExclusiveUserDataFolderAccess(BOOL* value) {
  return GetFlag(FExclusiveUserDataFolderAccess, value);
}
HRESULT TCoreWebView2EnvironmentOptions::put_ExclusiveUserDataFolderAccess(BOOL value) {
  return PutFlag(FExclusiveUserDataFolderAccess, value);
}
HRESULT TCoreWebView2EnvironmentOptions::get_IsCustomCrashReportingEnabled(BOOL* value) {
  return GetFlag(FCustomCrashReportingEnabled, value);
}
HRESULT TCoreWebView2EnvironmentOptions::put_IsCustomCrashReportingEnabled(BOOL value) {
  return PutFlag(FCustomCrashReportingEnabled, value);
}
HRESULT TCoreWebView2EnvironmentOptions::get_EnableTrackingPrevention(BOOL* value) {
  return GetFlag(FEnableTrackingPrevention, value);
}
HRESULT TCoreWebView2EnvironmentOptions::put_EnableTrackingPrevention(BOOL value) {
  return PutFlag(FEnableTrackingPrevention, value);
}
HRESULT TCoreWebView2EnvironmentOptions::get_AreBrowserExtensionsEnabled(BOOL* value) {
  return GetFlag(FAreBrowserExtensionsEnabled, value);
}
HRESULT TCoreWebView2EnvironmentOptions::put_AreBrowserExtensionsEnabled(BOOL value) {
  return PutFlag(FAreBrowserExtensionsEnabled, value);
}
HRESULT TCoreWebView2EnvironmentOptions::get_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND* value) {
  return GetNumber(FChannelSearchKind, value);
}
HRESULT TCoreWebView2EnvironmentOptions::put_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND value) {
  return PutNumber(FChannelSearchKind, value);
}
HRESULT TCoreWebView2EnvironmentOptions::get_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS* value) {
  return GetNumber(FReleaseChannels, value);
}
HRESULT TCoreWebView2EnvironmentOptions::put_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS value) {
  return PutNumber(FReleaseChannels, value);
}
HRESULT TCoreWebView2EnvironmentOptions::get_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE* value) {
  return GetNumber(FScrollBarStyle, value);
}
HRESULT TCoreWebView2EnvironmentOptions::put_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE value) {
  return PutNumber(FScrollBarStyle, value);
}

// Both outputs are cleared before any work, so the caller sees zero and null on the empty path and
// on allocation failure. Example: with two registrations the engine receives a two-slot array and
// a count of 2, and must release both entries and free the array.
HRESULT TCoreWebView2EnvironmentOptions::GetCustomSchemeRegistrations(
    UINT32* count, ICoreWebView2CustomSchemeRegistration*** schemeRegistrations) {
  if (!count || !schemeRegistrations) return E_POINTER;
  *count = 0;
  *schemeRegistrations = nullptr;
  // An empty list succeeds without allocating anything.
  if (FSchemeRegistrations.empty()) return S_OK;
  auto* array = AllocateArray<ICoreWebView2CustomSchemeRegistration*>(FSchemeRegistrations.size());
  if (!array) return E_OUTOFMEMORY;
  // One counted reference per entry, for the engine to release.
  for (size_t i = 0; i < FSchemeRegistrations.size(); ++i)
    FSchemeRegistrations[i].CopyTo(&array[i]);
  *count = static_cast<UINT32>(FSchemeRegistrations.size());
  *schemeRegistrations = array;
  return S_OK;
}

// Replaces the whole list: the new one is built first and moved in at the end. count is taken as
// the array's length whenever the array is non-null, and a null array or a count of zero clears
// every registration.
HRESULT TCoreWebView2EnvironmentOptions::SetCustomSchemeRegistrations(
    UINT32 count, ICoreWebView2CustomSchemeRegistration** schemeRegistrations) {
  TWVCustomSchemeRegistrationArray registrations;
  for (UINT32 i = 0; schemeRegistrations && i < count; ++i)
    registrations.emplace_back(schemeRegistrations[i]);
  FSchemeRegistrations = std::move(registrations);
  return S_OK;
}

TCoreWebView2CustomSchemeRegistration::TCoreWebView2CustomSchemeRegistration(
    const TWVCustomSchemeInfo& aCustomSchemeInfo)
    : FCustomSchemeInfo(aCustomSchemeInfo) {}

// The parameters arrive as name, domains, secure, authority, but the record's order is name,
// secure, domains, authority, so the brace list reorders them.
TCoreWebView2CustomSchemeRegistration::TCoreWebView2CustomSchemeRegistration(
    const wvstring& aSchemeName, const wvstring& aAllowedDomains, bool aTreatAsSecure,
    bool aHasAuthorityComponent)
    : FCustomSchemeInfo{aSchemeName, aTreatAsSecure, aAllowedDomains, aHasAuthorityComponent} {}

// There is no matching put: the scheme name is fixed at construction.
HRESULT TCoreWebView2CustomSchemeRegistration::get_SchemeName(LPWSTR* schemeName) {
  return GetText(FCustomSchemeInfo.SchemeName, schemeName);
}
HRESULT TCoreWebView2CustomSchemeRegistration::get_TreatAsSecure(BOOL* treatAsSecure) {
  return GetFlag(FCustomSchemeInfo.TreatAsSecure, treatAsSecure);
}
HRESULT TCoreWebView2CustomSchemeRegistration::put_TreatAsSecure(BOOL value) {
  return PutFlag(FCustomSchemeInfo.TreatAsSecure, value);
}
HRESULT TCoreWebView2CustomSchemeRegistration::get_HasAuthorityComponent(BOOL* hasAuthorityComponent) {
  return GetFlag(FCustomSchemeInfo.HasAuthorityComponent, hasAuthorityComponent);
}
HRESULT TCoreWebView2CustomSchemeRegistration::put_HasAuthorityComponent(BOOL hasAuthorityComponent) {
  return PutFlag(FCustomSchemeInfo.HasAuthorityComponent, hasAuthorityComponent);
}

// Splits AllowedDomains at each comma, passes each piece through TrimView and drops the pieces
// that come out empty. Example: "a,,b" gives the pieces "a", "" and "b", so the engine gets two
// origins.
HRESULT TCoreWebView2CustomSchemeRegistration::GetAllowedOrigins(UINT32* allowedOriginsCount,
                                                                 LPWSTR** allowedOrigins) {
  if (!allowedOriginsCount || !allowedOrigins) return E_POINTER;
  *allowedOriginsCount = 0;
  *allowedOrigins = nullptr;
  std::vector<std::wstring_view> origins;
  std::wstring_view rest = FCustomSchemeInfo.AllowedDomains;
  while (true) {
    // With no comma left, find answers npos and substr takes all of rest, so the last piece is
    // handled before the loop breaks.
    size_t comma = rest.find(L',');
    std::wstring_view origin = TrimView(rest.substr(0, comma));
    if (!origin.empty()) origins.push_back(origin);
    if (comma == std::wstring_view::npos) break;
    // Skips past the comma so the next search starts at the following piece.
    rest.remove_prefix(comma + 1);
  }
  // No origins means success with zero and null, as set above, and no allocation.
  if (origins.empty()) return S_OK;
  LPWSTR* array = AllocateArray<LPWSTR>(origins.size());
  if (!array) return E_OUTOFMEMORY;
  for (size_t i = 0; i < origins.size(); ++i) {
    array[i] = StringToCoTaskMem(origins[i]);
    // If a copy fails, the strings already made are freed from the last back to the first, then
    // the array, leaving the outputs at zero and null.
    if (!array[i]) {
      while (i > 0) CoTaskMemFree(array[--i]);
      CoTaskMemFree(array);
      return E_OUTOFMEMORY;
    }
  }
  *allowedOriginsCount = static_cast<UINT32>(origins.size());
  *allowedOrigins = array;
  return S_OK;
}

// Joins the non-null entries with commas and replaces the stored text. Example: {"a", "", null,
// "b"} gives "a,,b", which GetAllowedOrigins reads back as two origins. An origin that itself
// contains a comma comes back as two, and a null array or zero count leaves the text empty.
HRESULT TCoreWebView2CustomSchemeRegistration::SetAllowedOrigins(UINT32 allowedOriginsCount,
                                                                 LPCWSTR* allowedOrigins) {
  wvstring domains;
  for (UINT32 i = 0; allowedOrigins && i < allowedOriginsCount; ++i) {
    if (!allowedOrigins[i]) continue;
    if (!domains.empty()) domains += L',';
    domains += allowedOrigins[i];
  }
  FCustomSchemeInfo.AllowedDomains = domains;
  return S_OK;
}

}  // namespace qh
