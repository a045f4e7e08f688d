#pragma once
#include "browser/wrappers/wrapper.h"

namespace qh {

// A web resource request as the resource handler reads (and may rewrite) it.
class TCoreWebView2WebResourceRequestRef : public TWVWrapper<ICoreWebView2WebResourceRequest> {
public:
  explicit TCoreWebView2WebResourceRequestRef(ICoreWebView2WebResourceRequest* aBaseIntf);

  wvstring URI() const;
  void SetURI(const wvstring& aValue);
  wvstring Method() const;
  void SetMethod(const wvstring& aValue);
  ComPtr<IStream> Content() const;
  void SetContent(IStream* aValue);
  ComPtr<ICoreWebView2HttpRequestHeaders> Headers() const;
};

}  // namespace qh
