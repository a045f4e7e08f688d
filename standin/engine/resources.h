#pragma once
// Web resource requests and responses, their headers, and deferrals.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "standin/engine/com_object.h"

namespace qh::standin {

using HeaderList = std::vector<std::pair<std::wstring, std::wstring>>;

// "Name: value" lines separated by CR LF (or LF) into a list.
HeaderList ParseHeaderText(std::wstring_view text);
std::wstring HeaderValue(const HeaderList& headers, std::wstring_view name);

class HeaderIterator : public ComObject<EngineStub<ICoreWebView2HttpHeadersCollectionIterator>> {
public:
  explicit HeaderIterator(HeaderList headers) : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* hasCurrent) override;
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* hasNext) override;

private:
  HeaderList headers_;
  size_t index_ = 0;
};

class RequestHeaders : public ComObject<EngineStub<ICoreWebView2HttpRequestHeaders>> {
public:
  explicit RequestHeaders(HeaderList headers) : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** iterator) override;
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) override;
  HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR name, LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR name) override;
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** iterator) override;

private:
  HeaderList headers_;
};

class ResponseHeaders : public ComObject<EngineStub<ICoreWebView2HttpResponseHeaders>> {
public:
  explicit ResponseHeaders(HeaderList headers) : headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE AppendHeader(LPCWSTR name, LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) override;
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** iterator) override;
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** iterator) override;
  const HeaderList& list() const { return headers_; }

private:
  HeaderList headers_;
};

class WebResourceRequest : public ComObject<EngineStub<ICoreWebView2WebResourceRequest>> {
public:
  WebResourceRequest(std::wstring uri, std::wstring method, ComPtr<IStream> content, HeaderList headers);
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override;
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override;
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) override;
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override;
  HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override;
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override;
  const std::wstring& uri() const { return uri_; }

private:
  std::wstring uri_;
  std::wstring method_;
  ComPtr<IStream> content_;
  ComPtr<RequestHeaders> headers_;
};

class WebResourceResponse : public ComObject<EngineStub<ICoreWebView2WebResourceResponse>,
                                                   EngineStub<ICoreWebView2WebResourceResponseView>> {
public:
  WebResourceResponse(ComPtr<IStream> content, int status, std::wstring reason, HeaderList headers);
  HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override;
  HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override;
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) override;
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* statusCode) override;
  HRESULT STDMETHODCALLTYPE put_StatusCode(int statusCode) override;
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reasonPhrase) override;
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reasonPhrase) override;
  HRESULT STDMETHODCALLTYPE GetContent(ICoreWebView2WebResourceResponseViewGetContentCompletedHandler* handler) override;

  int status() const { return status_; }
  const std::wstring& reason() const { return reason_; }
  const HeaderList& headers() const { return headers_->list(); }
  // Reads the whole content stream from its start (empty without one).
  std::string ReadContent() const;

private:
  ComPtr<IStream> content_;
  int status_;
  std::wstring reason_;
  ComPtr<ResponseHeaders> headers_;
};

// Lets a handler finish an event later. The engine side gives it the work to do
// once it is complete; that work always runs from the message loop.
class Deferral : public ComObject<EngineStub<ICoreWebView2Deferral>> {
public:
  HRESULT STDMETHODCALLTYPE Complete() override;
  void SetContinuation(std::function<void()> continuation);

private:
  bool completed_ = false;
  std::function<void()> continuation_;
};

// Owned by event arguments that offer a deferral: runs the continuation once the
// handlers have returned and any deferral they took is complete.
class DeferralSlot {
public:
  HRESULT Get(ICoreWebView2Deferral** deferral);
  void ContinueWhenDone(std::function<void()> continuation);

private:
  ComPtr<Deferral> deferral_;
};

// Everything in `stream` from its start.
std::string ReadWholeStream(IStream* stream);

// A stream over a copy of `bytes`.
ComPtr<IStream> MemoryStream(std::string_view bytes);

}  // namespace qh::standin
