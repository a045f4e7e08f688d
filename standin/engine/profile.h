#pragma once
#include <string>

#include "standin/engine/event_list.h"
#include "standin/engine/properties.h"

namespace qh::standin {

// The cookie manager exists so that the host can ask for it; its members answer
// E_NOTIMPL, since no page of the stand-in sets cookies.
class CookieManager : public ComObject<EngineStub<ICoreWebView2CookieManager>> {};

class Profile : public ComObject<EngineStub<ICoreWebView2Profile8>> {
public:
  // inPrivate_ is a BOOL, so the bool becomes TRUE or FALSE here and reads back through
  // IsInPrivateModeEnabled as that BOOL.
  Profile(std::wstring name, bool inPrivate, std::wstring path)
      : name_(std::move(name)), inPrivate_(inPrivate), path_(std::move(path)) {}

  // Name and path have getters only; each read hands the caller a new CoTaskMem copy of the
  // string.
  QH_STANDIN_GET(ProfileName, LPWSTR, name_)
  QH_STANDIN_GET(IsInPrivateModeEnabled, BOOL, inPrivate_)
  QH_STANDIN_GET(ProfilePath, LPWSTR, path_)
  QH_STANDIN_TEXT_PROPERTY(DefaultDownloadFolderPath, downloadFolder_)
  QH_STANDIN_PROPERTY(PreferredColorScheme, COREWEBVIEW2_PREFERRED_COLOR_SCHEME, colorScheme_)
  QH_STANDIN_PROPERTY(PreferredTrackingPreventionLevel, COREWEBVIEW2_TRACKING_PREVENTION_LEVEL, trackingLevel_)
  QH_STANDIN_GET(CookieManager, ICoreWebView2CookieManager*, cookies_)
  QH_STANDIN_PROPERTY(IsPasswordAutosaveEnabled, BOOL, passwordAutosave_)
  QH_STANDIN_PROPERTY(IsGeneralAutofillEnabled, BOOL, generalAutofill_)

  HRESULT STDMETHODCALLTYPE ClearBrowsingData(COREWEBVIEW2_BROWSING_DATA_KINDS dataKinds,
                                              ICoreWebView2ClearBrowsingDataCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE ClearBrowsingDataInTimeRange(COREWEBVIEW2_BROWSING_DATA_KINDS dataKinds, double startTime,
                                                         double endTime,
                                                         ICoreWebView2ClearBrowsingDataCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE ClearBrowsingDataAll(ICoreWebView2ClearBrowsingDataCompletedHandler* handler) override;
  // Registration and removal go straight to the EventList; nothing in this class raises the event.
  HRESULT STDMETHODCALLTYPE add_Deleted(ICoreWebView2ProfileDeletedEventHandler* handler,
                                        EventRegistrationToken* token) override {
    return deleted_.Add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_Deleted(EventRegistrationToken token) override { return deleted_.Remove(token); }

  // For engine code inside the process; returns a copy, not a CoTaskMem string.
  std::wstring name() const { return name_; }
  COREWEBVIEW2_PREFERRED_COLOR_SCHEME colorScheme() const { return colorScheme_; }
  // Lets other engine code reach the registered Deleted handlers, since the profile itself never
  // calls them.
  EventList<ICoreWebView2ProfileDeletedEventHandler>& deletedEvent() { return deleted_; }

private:
  HRESULT CompleteClear(const wchar_t* member, CallArguments arguments,
                        ICoreWebView2ClearBrowsingDataCompletedHandler* handler);

  std::wstring name_;
  BOOL inPrivate_;
  std::wstring path_;
  std::wstring downloadFolder_;
  // These defaults are what a getter returns until a setter changes them: automatic colour scheme,
  // balanced tracking prevention, password autosave off and general autofill on.
  COREWEBVIEW2_PREFERRED_COLOR_SCHEME colorScheme_ = COREWEBVIEW2_PREFERRED_COLOR_SCHEME_AUTO;
  COREWEBVIEW2_TRACKING_PREVENTION_LEVEL trackingLevel_ = COREWEBVIEW2_TRACKING_PREVENTION_LEVEL_BALANCED;
  // Created together with the profile and kept for its whole life.
  ComPtr<CookieManager> cookies_ = Make<CookieManager>();
  BOOL passwordAutosave_ = FALSE;
  BOOL generalAutofill_ = TRUE;
  EventList<ICoreWebView2ProfileDeletedEventHandler> deleted_;
};

}  // namespace qh::standin
