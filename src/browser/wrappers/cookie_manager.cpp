/*
 * Forwards cookie operations to the first version of the engine's cookie manager and answers each
 * as success or failure. Creating and copying hand back a new cookie object, or nullptr when the
 * engine refuses.
 */
#include "browser/wrappers/cookie_manager.h"

namespace qh {

TCoreWebView2CookieManager::TCoreWebView2CookieManager(ICoreWebView2CookieManager* aBaseIntf)
    : TWVWrapper(aBaseIntf) {}

ComPtr<ICoreWebView2Cookie> TCoreWebView2CookieManager::CreateCookie(const wvstring& aName, const wvstring& aValue,
                                                                     const wvstring& aDomain, const wvstring& aPath) {
  ComPtr<ICoreWebView2Cookie> cookie;
  // Reset on failure, so a caller can test the returned pointer alone without also knowing whether
  // the call went through.
  if (!EngineCall(Intf<1>(), &ICoreWebView2CookieManager::CreateCookie, aName, aValue, aDomain, aPath,
                  cookie.put()))
    cookie = nullptr;
  return cookie;
}

ComPtr<ICoreWebView2Cookie> TCoreWebView2CookieManager::CopyCookie(ICoreWebView2Cookie* aCookie) {
  ComPtr<ICoreWebView2Cookie> cookie;
  if (!EngineCall(Intf<1>(), &ICoreWebView2CookieManager::CopyCookie, aCookie, cookie.put())) cookie = nullptr;
  return cookie;
}

// Answers only whether the request was accepted; the cookies arrive later through the handler.
bool TCoreWebView2CookieManager::GetCookies(const wvstring& aURI, ICoreWebView2GetCookiesCompletedHandler* aHandler) {
  return EngineCall(Intf<1>(), &ICoreWebView2CookieManager::GetCookies, aURI, aHandler);
}

bool TCoreWebView2CookieManager::AddOrUpdateCookie(ICoreWebView2Cookie* aCookie) {
  return EngineCall(Intf<1>(), &ICoreWebView2CookieManager::AddOrUpdateCookie, aCookie);
}

bool TCoreWebView2CookieManager::DeleteCookie(ICoreWebView2Cookie* aCookie) {
  return EngineCall(Intf<1>(), &ICoreWebView2CookieManager::DeleteCookie, aCookie);
}

bool TCoreWebView2CookieManager::DeleteCookies(const wvstring& aName, const wvstring& aURI) {
  // Removes the named cookies that apply to the URI; the next method matches by domain and path
  // instead.
  return EngineCall(Intf<1>(), &ICoreWebView2CookieManager::DeleteCookies, aName, aURI);
}

bool TCoreWebView2CookieManager::DeleteCookiesWithDomainAndPath(const wvstring& aName, const wvstring& aDomain,
                                                                const wvstring& aPath) {
  return EngineCall(Intf<1>(), &ICoreWebView2CookieManager::DeleteCookiesWithDomainAndPath, aName, aDomain, aPath);
}

bool TCoreWebView2CookieManager::DeleteAllCookies() {
  return EngineCall(Intf<1>(), &ICoreWebView2CookieManager::DeleteAllCookies);
}

}  // namespace qh
