/*
 * Declares two COM objects that the host builds and hands to the engine. The first is an options
 * record used when the environment is created, and it implements every options interface version
 * from the first to the eighth on one object. The second is a single custom scheme registration.
 * Both keep their state in ordinary fields and answer the engine's get_ and put_ calls from them.
 * The options record holds registrations as a list of interface pointers, so it accepts this
 * registration type or any other implementation of that interface.
 */
#pragma once
#include <windows.h>

#include <vector>

#include "common/com_object.h"
#include "browser/types.h"
#include "common/com_ptr.h"
#include "engine_api/engine_api.h"

namespace qh {

using TWVCustomSchemeRegistrationArray = std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>>;

// The options handed to the engine when the environment is created: plain
// fields behind the engine's option interfaces.
class TCoreWebView2EnvironmentOptions final
    : public TWVInterfacedObject<ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions2,
                                 ICoreWebView2EnvironmentOptions3, ICoreWebView2EnvironmentOptions4,
                                 ICoreWebView2EnvironmentOptions5, ICoreWebView2EnvironmentOptions6,
                                 ICoreWebView2EnvironmentOptions7, ICoreWebView2EnvironmentOptions8> {
public:
  // Every field is supplied here; there are no defaults, and the scheme list may be empty.
  TCoreWebView2EnvironmentOptions(const wvstring& aAdditionalBrowserArguments,
                                  const wvstring& aLanguage,
                                  const wvstring& aTargetCompatibleBrowserVersion,
                                  bool aAllowSingleSignOnUsingOSPrimaryAccount,
                                  bool aExclusiveUserDataFolderAccess,
                                  bool aCustomCrashReportingEnabled,
                                  const TWVCustomSchemeRegistrationArray& aSchemeRegistrations,
                                  bool aEnableTrackingPrevention, bool aAreBrowserExtensionsEnabled,
                                  TWVChannelSearchKind aChannelSearchKind,
                                  TWVReleaseChannels aReleaseChannels,
                                  TWVScrollBarStyle aScrollBarStyle);

  // Text getters hand out a COM task memory copy and reject a null out pointer with E_POINTER;
  // text setters store null as empty.
  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override;
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override;
  HRESULT STDMETHODCALLTYPE get_ExclusiveUserDataFolderAccess(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_ExclusiveUserDataFolderAccess(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_IsCustomCrashReportingEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsCustomCrashReportingEnabled(BOOL value) override;
  // Get hands out a newly allocated array with one counted reference per entry; Set replaces the
  // whole list at once.
  HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
      UINT32* count, ICoreWebView2CustomSchemeRegistration*** schemeRegistrations) override;
  HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(
      UINT32 count, ICoreWebView2CustomSchemeRegistration** schemeRegistrations) override;
  HRESULT STDMETHODCALLTYPE get_EnableTrackingPrevention(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_EnableTrackingPrevention(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_AreBrowserExtensionsEnabled(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_AreBrowserExtensionsEnabled(BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND* value) override;
  HRESULT STDMETHODCALLTYPE put_ChannelSearchKind(COREWEBVIEW2_CHANNEL_SEARCH_KIND value) override;
  HRESULT STDMETHODCALLTYPE get_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS* value) override;
  HRESULT STDMETHODCALLTYPE put_ReleaseChannels(COREWEBVIEW2_RELEASE_CHANNELS value) override;
  HRESULT STDMETHODCALLTYPE get_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE* value) override;
  HRESULT STDMETHODCALLTYPE put_ScrollBarStyle(COREWEBVIEW2_SCROLLBAR_STYLE value) override;

private:
  // Private, so outside code can neither delete an instance nor declare one as a local variable.
  ~TCoreWebView2EnvironmentOptions() override;

  wvstring FAdditionalBrowserArguments;
  wvstring FLanguage;
  wvstring FTargetCompatibleBrowserVersion;
  bool FAllowSingleSignOnUsingOSPrimaryAccount;
  bool FExclusiveUserDataFolderAccess;
  bool FCustomCrashReportingEnabled;
  // Entries may come from SetCustomSchemeRegistrations as well as the constructor, so they need
  // not be TCoreWebView2CustomSchemeRegistration objects.
  TWVCustomSchemeRegistrationArray FSchemeRegistrations;
  bool FEnableTrackingPrevention;
  bool FAreBrowserExtensionsEnabled;
  // Held as unsigned numbers and cast to the engine's enumeration types in the get_ and put_
  // methods, with no range check.
  TWVChannelSearchKind FChannelSearchKind;
  TWVReleaseChannels FReleaseChannels;
  TWVScrollBarStyle FScrollBarStyle;
};

// One custom URI scheme for the engine to know.
class TCoreWebView2CustomSchemeRegistration final
    : public TWVInterfacedObject<ICoreWebView2CustomSchemeRegistration> {
public:
  explicit TCoreWebView2CustomSchemeRegistration(const TWVCustomSchemeInfo& aCustomSchemeInfo);
  TCoreWebView2CustomSchemeRegistration(const wvstring& aSchemeName,
                                        const wvstring& aAllowedDomains, bool aTreatAsSecure,
                                        bool aHasAuthorityComponent);

  // Only a getter: the scheme name cannot change after construction.
  HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* schemeName) override;
  HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* treatAsSecure) override;
  HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL value) override;
  // Origins are not kept as a list but as the comma-joined AllowedDomains text, which is split
  // again on each read.
  HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* allowedOriginsCount,
                                              LPWSTR** allowedOrigins) override;
  HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32 allowedOriginsCount,
                                              LPCWSTR* allowedOrigins) override;
  HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* hasAuthorityComponent) override;
  HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL hasAuthorityComponent) override;

  // Reads the record directly, so it reflects every put_TreatAsSecure, put_HasAuthorityComponent
  // and SetAllowedOrigins call made so far.
  const TWVCustomSchemeInfo& CustomSchemeInfo() const { return FCustomSchemeInfo; }

private:
  TWVCustomSchemeInfo FCustomSchemeInfo;
};

}  // namespace qh
