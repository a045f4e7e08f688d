/*
 * Forwards profile operations, cookies, find, suspend and resume, printing and favicon requests to
 * the engine objects. Each member is first guarded by the browser existing and, where needed, by
 * the profile or the print settings. Profile calls reuse completion handlers held in fields, while
 * GetCookies, FindStart, TrySuspend and the print calls make a fresh handler object per call,
 * bound to this component's events. Cookie work goes through WithCookieManager, which wraps the
 * web view's cookie manager for the length of one call, and every find member first renews the
 * find session.
 */
#include "browser/component/browser_base.h"

namespace qh {

// Profile members need the profile besides the browser itself.
#define QH_WV_PROFILE_CALL(call) return Initialized() && FCoreWebView2Profile && FCoreWebView2Profile->call

bool TWVBrowserBase::ClearBrowsingData(TWVBrowsingDataKinds dataKinds) {
  // Each profile call passes a raw pointer to a handler the component keeps in a field, so the
  // result is reported through that stored handler.
  QH_WV_PROFILE_CALL(ClearBrowsingData(dataKinds, FClearBrowsingDataCompletedHandler.get()));
}
bool TWVBrowserBase::ClearBrowsingDataInTimeRange(TWVBrowsingDataKinds dataKinds, TDateTime startTime,
                                                  TDateTime endTime) {
  QH_WV_PROFILE_CALL(
      ClearBrowsingDataInTimeRange(dataKinds, startTime, endTime, FClearBrowsingDataCompletedHandler.get()));
}
bool TWVBrowserBase::ClearBrowsingDataAll() {
  QH_WV_PROFILE_CALL(ClearBrowsingDataAll(FClearBrowsingDataCompletedHandler.get()));
}
bool TWVBrowserBase::SetPermissionState(TWVPermissionKind aPermissionKind, const wvstring& aOrigin,
                                        TWVPermissionState aState) {
  QH_WV_PROFILE_CALL(SetPermissionState(aPermissionKind, aOrigin, aState, FSetPermissionStateCompletedHandler.get()));
}
bool TWVBrowserBase::GetNonDefaultPermissionSettings() {
  QH_WV_PROFILE_CALL(GetNonDefaultPermissionSettings(FGetNonDefaultPermissionSettingsCompletedHandler.get()));
}
bool TWVBrowserBase::AddBrowserExtension(const wvstring& extensionFolderPath) {
  QH_WV_PROFILE_CALL(AddBrowserExtension(extensionFolderPath, FProfileAddBrowserExtensionCompletedHandler.get()));
}
bool TWVBrowserBase::GetBrowserExtensions() {
  QH_WV_PROFILE_CALL(GetBrowserExtensions(FProfileGetBrowserExtensionsCompletedHandler.get()));
}
// Asks the profile itself to be deleted; the return tells only whether the request was made.
bool TWVBrowserBase::DeleteProfile() { QH_WV_PROFILE_CALL(Delete()); }

template <class Call>
auto TWVBrowserBase::WithCookieManager(Call aCall) const
    -> decltype(aCall(std::declval<TCoreWebView2CookieManager&>())) {
  // Uses the web view's cookie manager, not the profile's.
  ComPtr<ICoreWebView2CookieManager> manager = Initialized() ? FCoreWebView2->CookieManager() : nullptr;
  // Without a manager the result is value-initialized: false for the bool members and a null
  // pointer for CreateCookie.
  if (!manager) return {};
  // The wrapper lives only for this one call and is rebuilt each time.
  TCoreWebView2CookieManager wrapper(manager.get());
  return aCall(wrapper);
}

ComPtr<ICoreWebView2Cookie> TWVBrowserBase::CreateCookie(const wvstring& aName, const wvstring& aValue,
                                                         const wvstring& aDomain, const wvstring& aPath) {
  return WithCookieManager([&](TCoreWebView2CookieManager& m) { return m.CreateCookie(aName, aValue, aDomain, aPath); });
}
bool TWVBrowserBase::GetCookies(const wvstring& aURI) {
  return WithCookieManager([&](TCoreWebView2CookieManager& m) {
    // A new handler per request, bound to this object's event interface, receives the cookie list.
    auto handler = MakeComObject<TCoreWebView2GetCookiesCompletedHandler>(static_cast<IWVBrowserEvents*>(this));
    return m.GetCookies(aURI, handler.get());
  });
}
bool TWVBrowserBase::AddOrUpdateCookie(ICoreWebView2Cookie* aCookie) {
  return WithCookieManager([&](TCoreWebView2CookieManager& m) { return m.AddOrUpdateCookie(aCookie); });
}
bool TWVBrowserBase::DeleteCookie(ICoreWebView2Cookie* aCookie) {
  return WithCookieManager([&](TCoreWebView2CookieManager& m) { return m.DeleteCookie(aCookie); });
}
bool TWVBrowserBase::DeleteCookies(const wvstring& aName, const wvstring& aURI) {
  return WithCookieManager([&](TCoreWebView2CookieManager& m) { return m.DeleteCookies(aName, aURI); });
}
bool TWVBrowserBase::DeleteAllCookies() {
  return WithCookieManager([&](TCoreWebView2CookieManager& m) { return m.DeleteAllCookies(); });
}

bool TWVBrowserBase::RenewFindSession() {
  // The old session is dropped first, so after a failed renewal FCoreWebView2Find is null rather
  // than stale.
  FCoreWebView2Find.reset();
  ComPtr<ICoreWebView2Find> find = Initialized() ? FCoreWebView2->Find() : nullptr;
  if (!find) return false;
  FCoreWebView2Find = std::make_unique<TCoreWebView2Find>(find.get());
  // Each new wrapper is hooked to this object's events again, since it replaces the previous one.
  FCoreWebView2Find->AddAllBrowserEvents(this);
  return true;
}
bool TWVBrowserBase::FindStart(const wvstring& aFindTerm) {
  // The term is set on the stored options before renewing, so the options carry it into Start.
  if (!Initialized() || !FCoreWebView2FindOptions) return false;
  FCoreWebView2FindOptions->SetFindTerm(aFindTerm);
  if (!RenewFindSession()) return false;
  auto handler = MakeComObject<TCoreWebView2FindStartCompletedHandler>(static_cast<IWVBrowserEvents*>(this));
  return FCoreWebView2Find->Start(FCoreWebView2FindOptions->BaseIntf(), handler.get());
}
// The && means FCoreWebView2Find is dereferenced only after a successful renewal. Each of the
// three members builds a new session wrapper before acting.
bool TWVBrowserBase::FindNext() { return RenewFindSession() && FCoreWebView2Find->FindNext(); }
bool TWVBrowserBase::FindPrevious() { return RenewFindSession() && FCoreWebView2Find->FindPrevious(); }
bool TWVBrowserBase::FindStop() { return RenewFindSession() && FCoreWebView2Find->Stop(); }

bool TWVBrowserBase::TrySuspend() {
  if (!Initialized()) return false;
  auto handler = MakeComObject<TCoreWebView2TrySuspendCompletedHandler>(static_cast<IWVBrowserEvents*>(this));
  // The result of the suspend attempt arrives later at the new handler; the return tells only
  // whether the request was made.
  return FCoreWebView2->TrySuspend(handler.get());
}
bool TWVBrowserBase::Resume() { return Initialized() && FCoreWebView2->Resume(); }
bool TWVBrowserBase::ShowPrintUI(bool aUseSystemPrintDialog) {
  // True selects the system print dialog and false the browser's own.
  return Initialized() && FCoreWebView2->ShowPrintUI(aUseSystemPrintDialog ? COREWEBVIEW2_PRINT_DIALOG_KIND_SYSTEM
                                                                           : COREWEBVIEW2_PRINT_DIALOG_KIND_BROWSER);
}

// Printing also needs the print settings the environment made at creation.
#define QH_WV_PRINT_READY \
  if (!Initialized() || !FCoreWebView2PrintSettings || !FCoreWebView2PrintSettings->Initialized()) return false

bool TWVBrowserBase::Print() {
  QH_WV_PRINT_READY;
  auto handler = MakeComObject<TCoreWebView2PrintCompletedHandler>(static_cast<IWVBrowserEvents*>(this));
  // Every print member passes the same stored settings interface and gets its result through a
  // handler made for that call.
  return FCoreWebView2->Print(FCoreWebView2PrintSettings->BaseIntf(), handler.get());
}
bool TWVBrowserBase::PrintToPdf(const wvstring& aResultFilePath) {
  QH_WV_PRINT_READY;
  auto handler = MakeComObject<TCoreWebView2PrintToPdfCompletedHandler>(static_cast<IWVBrowserEvents*>(this));
  // The PDF is written to aResultFilePath, and the outcome is reported to the handler.
  return FCoreWebView2->PrintToPdf(aResultFilePath, FCoreWebView2PrintSettings->BaseIntf(), handler.get());
}
bool TWVBrowserBase::PrintToPdfStream() {
  QH_WV_PRINT_READY;
  auto handler = MakeComObject<TCoreWebView2PrintToPdfStreamCompletedHandler>(static_cast<IWVBrowserEvents*>(this));
  // Same as PrintToPdf, but the PDF is handed to the handler as a stream instead of a file.
  return FCoreWebView2->PrintToPdfStream(FCoreWebView2PrintSettings->BaseIntf(), handler.get());
}
bool TWVBrowserBase::GetFavicon(TWVFaviconImageFormat aFormat) {
  // This object is the completion handler for the favicon image in the requested format.
  return Initialized() && FCoreWebView2->GetFavicon(aFormat, this);
}

}  // namespace qh
