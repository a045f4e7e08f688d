#include "standin/engine/resources.h"

#include <shlwapi.h>

#include "common/co_task_string.h"
#include "common/text.h"
#include "standin/engine/dispatcher.h"

namespace qh::standin {
namespace {

HRESULT CopyText(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = CoTaskStringCopy(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT FindHeader(const HeaderList& headers, LPCWSTR name, LPWSTR* value) {
  if (!name || !value) return E_POINTER;
  *value = nullptr;
  for (const auto& [key, text] : headers) {
    // Only the first match is returned, even when the list holds the name several times.
    if (EqualsIgnoreAsciiCase(key, name)) return CopyText(text, value);
  }
  return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
}

HeaderList Matching(const HeaderList& headers, LPCWSTR name) {
  HeaderList result;
  for (const auto& entry : headers) {
    // A null name matches nothing and gives an empty list.
    if (name && EqualsIgnoreAsciiCase(entry.first, name)) result.push_back(entry);
  }
  return result;
}

HRESULT NewIterator(HeaderList headers, ICoreWebView2HttpHeadersCollectionIterator** iterator) {
  if (!iterator) return E_POINTER;
  *iterator = Make<HeaderIterator>(std::move(headers)).detach();
  return S_OK;
}

}  // namespace

HeaderList ParseHeaderText(std::wstring_view text) {
  HeaderList headers;
  while (!text.empty()) {
    size_t end = text.find(L'\n');
    std::wstring_view line = text.substr(0, end);
    // A final line without a newline is still parsed, since npos takes the rest of the text as the
    // line.
    text = end == std::wstring_view::npos ? std::wstring_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
    size_t colon = line.find(L':');
    // Lines without a colon, such as a status line like "HTTP/1.1 200 OK", are skipped.
    if (colon == std::wstring_view::npos) continue;
    // Only the first colon splits, so "Host: a:80" gives name "Host" and value "a:80", both
    // trimmed.
    headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  return headers;
}

std::wstring HeaderValue(const HeaderList& headers, std::wstring_view name) {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoreAsciiCase(key, name)) return value;
  }
  // An absent header and an empty value both give empty text.
  return {};
}

HRESULT HeaderIterator::GetCurrentHeader(LPWSTR* name, LPWSTR* value) {
  if (!name || !value) return E_POINTER;
  // Past the end, once MoveNext has moved beyond the last header, this fails instead of reading.
  if (index_ >= headers_.size()) return HRESULT_FROM_WIN32(ERROR_INVALID_INDEX);
  CopyText(headers_[index_].first, name);
  return CopyText(headers_[index_].second, value);
}

HRESULT HeaderIterator::get_HasCurrentHeader(BOOL* hasCurrent) {
  if (!hasCurrent) return E_POINTER;
  *hasCurrent = index_ < headers_.size();
  return S_OK;
}

HRESULT HeaderIterator::MoveNext(BOOL* hasNext) {
  if (!hasNext) return E_POINTER;
  // index_ stops at the size: with two headers, MoveNext goes to 1 and reports TRUE, then to 2 and
  // reports FALSE, and later calls stay at 2.
  if (index_ < headers_.size()) ++index_;
  *hasNext = index_ < headers_.size();
  return S_OK;
}

HRESULT RequestHeaders::GetHeader(LPCWSTR name, LPWSTR* value) { return FindHeader(headers_, name, value); }

HRESULT RequestHeaders::GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** iterator) {
  return NewIterator(Matching(headers_, name), iterator);
}

HRESULT RequestHeaders::Contains(LPCWSTR name, BOOL* contains) {
  if (!contains) return E_POINTER;
  *contains = !Matching(headers_, name).empty();
  return S_OK;
}

HRESULT RequestHeaders::SetHeader(LPCWSTR name, LPCWSTR value) {
  if (!name || !value) return E_INVALIDARG;
  // Every same-named header is removed first, so afterwards exactly one is left, and it now sits
  // at the end of the list.
  RemoveHeader(name);
  headers_.emplace_back(name, value);
  return S_OK;
}

HRESULT RequestHeaders::RemoveHeader(LPCWSTR name) {
  if (!name) return E_INVALIDARG;
  std::erase_if(headers_, [&](const auto& entry) { return EqualsIgnoreAsciiCase(entry.first, name); });
  return S_OK;
}

HRESULT RequestHeaders::GetIterator(ICoreWebView2HttpHeadersCollectionIterator** iterator) {
  return NewIterator(headers_, iterator);
}

HRESULT ResponseHeaders::AppendHeader(LPCWSTR name, LPCWSTR value) {
  if (!name || !value) return E_INVALIDARG;
  // Response headers are only appended, so one name can occur more than once.
  headers_.emplace_back(name, value);
  return S_OK;
}

HRESULT ResponseHeaders::Contains(LPCWSTR name, BOOL* contains) {
  if (!contains) return E_POINTER;
  *contains = !Matching(headers_, name).empty();
  return S_OK;
}

HRESULT ResponseHeaders::GetHeader(LPCWSTR name, LPWSTR* value) { return FindHeader(headers_, name, value); }

HRESULT ResponseHeaders::GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** iterator) {
  return NewIterator(Matching(headers_, name), iterator);
}

HRESULT ResponseHeaders::GetIterator(ICoreWebView2HttpHeadersCollectionIterator** iterator) {
  return NewIterator(headers_, iterator);
}

WebResourceRequest::WebResourceRequest(std::wstring uri, std::wstring method, ComPtr<IStream> content,
                                       HeaderList headers)
    : uri_(std::move(uri)),
      method_(std::move(method)),
      content_(std::move(content)),
      headers_(Make<RequestHeaders>(std::move(headers))) {}

HRESULT WebResourceRequest::get_Uri(LPWSTR* uri) { return CopyText(uri_, uri); }

HRESULT WebResourceRequest::put_Uri(LPCWSTR uri) {
  if (!uri) return E_INVALIDARG;
  uri_ = uri;
  return S_OK;
}

HRESULT WebResourceRequest::get_Method(LPWSTR* method) { return CopyText(method_, method); }

HRESULT WebResourceRequest::put_Method(LPCWSTR method) {
  if (!method) return E_INVALIDARG;
  method_ = method;
  return S_OK;
}

HRESULT WebResourceRequest::get_Content(IStream** content) {
  if (!content) return E_POINTER;
  return content_.CopyTo(content);
}

HRESULT WebResourceRequest::put_Content(IStream* content) {
  // A null stream is accepted and leaves the request without content.
  content_ = ComPtr<IStream>(content);
  return S_OK;
}

HRESULT WebResourceRequest::get_Headers(ICoreWebView2HttpRequestHeaders** headers) {
  if (!headers) return E_POINTER;
  *headers = ComPtr<ICoreWebView2HttpRequestHeaders>(headers_.get()).detach();
  return S_OK;
}

WebResourceResponse::WebResourceResponse(ComPtr<IStream> content, int status, std::wstring reason,
                                         HeaderList headers)
    : content_(std::move(content)),
      status_(status),
      reason_(std::move(reason)),
      headers_(Make<ResponseHeaders>(std::move(headers))) {}

HRESULT WebResourceResponse::get_Content(IStream** content) {
  if (!content) return E_POINTER;
  return content_.CopyTo(content);
}

HRESULT WebResourceResponse::put_Content(IStream* content) {
  content_ = ComPtr<IStream>(content);
  return S_OK;
}

HRESULT WebResourceResponse::get_Headers(ICoreWebView2HttpResponseHeaders** headers) {
  if (!headers) return E_POINTER;
  *headers = ComPtr<ICoreWebView2HttpResponseHeaders>(headers_.get()).detach();
  return S_OK;
}

HRESULT WebResourceResponse::get_StatusCode(int* statusCode) {
  if (!statusCode) return E_POINTER;
  *statusCode = status_;
  return S_OK;
}

HRESULT WebResourceResponse::put_StatusCode(int statusCode) {
  status_ = statusCode;
  return S_OK;
}

HRESULT WebResourceResponse::get_ReasonPhrase(LPWSTR* reasonPhrase) { return CopyText(reason_, reasonPhrase); }

HRESULT WebResourceResponse::put_ReasonPhrase(LPCWSTR reasonPhrase) {
  reason_ = reasonPhrase ? reasonPhrase : L"";
  return S_OK;
}

HRESULT WebResourceResponse::GetContent(ICoreWebView2WebResourceResponseViewGetContentCompletedHandler* handler) {
  if (!handler) return E_POINTER;
  ComPtr<ICoreWebView2WebResourceResponseViewGetContentCompletedHandler> keep(handler);
  // The whole content is copied into a new memory stream, so the handler reads its own copy from
  // the start, not the response's stream.
  ComPtr<IStream> content = MemoryStream(ReadContent());
  // The handler is called later through Dispatcher, after GetContent has already returned S_OK.
  Dispatcher::Post([keep, content] { keep->Invoke(S_OK, content.get()); });
  return S_OK;
}

std::string WebResourceResponse::ReadContent() const { return ReadWholeStream(content_.get()); }

HRESULT Deferral::Complete() {
  // A deferral completes once; a second Complete fails and runs nothing again.
  if (completed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  completed_ = true;
  // exchange clears the stored continuation as it posts it, so it cannot be posted twice.
  if (continuation_) Dispatcher::Post(std::exchange(continuation_, nullptr));
  return S_OK;
}

void Deferral::SetContinuation(std::function<void()> continuation) {
  // A continuation set after Complete is posted at once; one set before waits and replaces any
  // earlier one.
  if (completed_) {
    Dispatcher::Post(std::move(continuation));
  } else {
    continuation_ = std::move(continuation);
  }
}

HRESULT DeferralSlot::Get(ICoreWebView2Deferral** deferral) {
  if (!deferral) return E_POINTER;
  // The deferral is created on first request and reused, so every caller gets the same one and one
  // Complete releases the continuation.
  if (!deferral_) deferral_ = Make<Deferral>();
  *deferral = ComPtr<ICoreWebView2Deferral>(deferral_.get()).detach();
  return S_OK;
}

void DeferralSlot::ContinueWhenDone(std::function<void()> continuation) {
  // If the handler never asked for a deferral, the continuation is posted right away; otherwise it
  // waits for Complete.
  if (deferral_) {
    deferral_->SetContinuation(std::move(continuation));
  } else {
    Dispatcher::Post(std::move(continuation));
  }
}

std::string ReadWholeStream(IStream* stream) {
  std::string bytes;
  if (!stream) return bytes;
  LARGE_INTEGER start{};
  // Reading always starts at the beginning, whatever position the stream was left at; afterwards
  // it is left at the end.
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  // Sized once from what the stream says it holds, as a browser reading a
  // response of known length would, instead of growing by copies.
  STATSTG stat{};
  // Capacity is reserved only when Stat works and reports under 2 GiB; otherwise the string grows
  // as it reads.
  if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) && stat.cbSize.QuadPart < (1ull << 31))
    bytes.reserve(static_cast<size_t>(stat.cbSize.QuadPart));
  char buffer[65536];
  for (;;) {
    ULONG read = 0;
    HRESULT result = stream->Read(buffer, sizeof(buffer), &read);
    // Bytes from a read are kept even when that read fails. For 100000 bytes the loop reads 65536,
    // then 34464, then 0 and stops.
    bytes.append(buffer, read);
    if (FAILED(result) || read == 0) break;
  }
  return bytes;
}

ComPtr<IStream> MemoryStream(std::string_view bytes) {
  // SHCreateMemStream copies the bytes, so the stream outlives the view, and Adopt takes over the
  // one reference it returns.
  return ComPtr<IStream>::Adopt(
      SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
}

}  // namespace qh::standin
