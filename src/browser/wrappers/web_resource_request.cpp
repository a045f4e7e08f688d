/*
 * Reads and writes a resource request's address, method and body, and reads its headers, all
 * through the first interface version.
 */
#include "browser/wrappers/web_resource_request.h"

namespace qh {

TCoreWebView2WebResourceRequestRef::TCoreWebView2WebResourceRequestRef(ICoreWebView2WebResourceRequest* aBaseIntf)
    : TWVWrapper(aBaseIntf) {}

// The wrapper's URI pair maps onto the engine's Uri member, named by the last argument.
QH_WV_PROPERTY_AS(TCoreWebView2WebResourceRequestRef, wvstring, URI, 1, Uri)
QH_WV_PROPERTY(TCoreWebView2WebResourceRequestRef, wvstring, Method, 1)
QH_WV_PROPERTY(TCoreWebView2WebResourceRequestRef, ComPtr<IStream>, Content, 1)
QH_WV_READ(TCoreWebView2WebResourceRequestRef, ComPtr<ICoreWebView2HttpRequestHeaders>, Headers, 1)

}  // namespace qh
