#pragma once
#include "browser/wrappers/wrapper.h"

namespace qh {

// The profile's cookie manager, wrapped for one cookie operation at a time.
class TCoreWebView2CookieManager : public TWVWrapper<ICoreWebView2CookieManager> {
public:
  explicit TCoreWebView2CookieManager(ICoreWebView2CookieManager* aBaseIntf);

  ComPtr<ICoreWebView2Cookie> CreateCookie(const wvstring& aName, const wvstring& aValue, const wvstring& aDomain,
                                           const wvstring& aPath);
  ComPtr<ICoreWebView2Cookie> CopyCookie(ICoreWebView2Cookie* aCookie);
  // The handler goes to the engine as the caller gave it.
  bool GetCookies(const wvstring& aURI, ICoreWebView2GetCookiesCompletedHandler* aHandler);
  bool AddOrUpdateCookie(ICoreWebView2Cookie* aCookie);
  bool DeleteCookie(ICoreWebView2Cookie* aCookie);
  bool DeleteCookies(const wvstring& aName, const wvstring& aURI);
  bool DeleteCookiesWithDomainAndPath(const wvstring& aName, const wvstring& aDomain, const wvstring& aPath);
  bool DeleteAllCookies();
};

}  // namespace qh
