// The resource road of the stand-in's page: filters and the host's answers,
// mapped folders, and what is kept and recorded of each answer.
#include <filesystem>

#include "common/text.h"
#include "common/text_file.h"
#include "standin/engine/record.h"
#include "standin/engine/web_view.h"

namespace qh::standin {
namespace {

// '*' stands for any run of characters; letters compare without regard to case.
bool WildcardMatch(std::wstring_view pattern, std::wstring_view text) {
  // star holds the position of the last '*' seen, and resume holds the text position where that
  // star began matching. On a mismatch, the star absorbs one more character and matching retries.
  // For example, "a*c" against "abc": 'a' matches, the star takes nothing, 'c' fails on 'b', the
  // star then takes 'b', and 'c' matches.
  size_t p = 0, t = 0, star = std::wstring_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && AsciiLower(pattern[p]) == AsciiLower(text[t])) {
      ++p;
      ++t;
    } else if (star != std::wstring_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

struct ContentType {
  const wchar_t* extension;
  const wchar_t* type;
};

// Extensions include the leading dot and are compared ignoring ASCII case.
constexpr ContentType kContentTypes[] = {
    {L".html", L"text/html"},       {L".htm", L"text/html"},         {L".css", L"text/css"},
    {L".js", L"text/javascript"},   {L".json", L"application/json"}, {L".txt", L"text/plain"},
    {L".png", L"image/png"},        {L".jpg", L"image/jpeg"},        {L".jpeg", L"image/jpeg"},
    {L".gif", L"image/gif"},        {L".svg", L"image/svg+xml"},     {L".ico", L"image/x-icon"},
    {L".woff", L"font/woff"},       {L".woff2", L"font/woff2"},
};

// A file with no extension or an unlisted one gets application/octet-stream; "Index.HTML" gives
// text/html.
std::wstring ContentTypeOf(const std::filesystem::path& path) {
  std::wstring extension = path.extension().wstring();
  for (const ContentType& entry : kContentTypes) {
    if (EqualsIgnoreAsciiCase(extension, entry.extension)) return entry.type;
  }
  return L"application/octet-stream";
}

// Decodes on the UTF-8 bytes, so an encoded multi-byte sequence such as %C3%A9 recombines into one
// character. A '%' not followed by two hex digits is kept literally, and '+' is left unchanged.
std::wstring PercentDecode(std::wstring_view text) {
  std::string bytes;
  std::string utf8 = WideToUtf8(text);
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '%' && i + 2 < utf8.size() && isxdigit(static_cast<unsigned char>(utf8[i + 1])) &&
        isxdigit(static_cast<unsigned char>(utf8[i + 2]))) {
      bytes += static_cast<char>(std::stoi(utf8.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      bytes += utf8[i];
    }
  }
  return Utf8ToWide(bytes);
}

// The status is read without checking the call's result. The reason phrase and body are kept only
// when their getters succeed, and headers are kept in iteration order.
ResourceAnswer ReadHostAnswer(const std::wstring& uri, ICoreWebView2WebResourceResponse* response) {
  ResourceAnswer answer{uri, L"host"};
  response->get_StatusCode(&answer.status);
  CoTaskString reason;
  if (SUCCEEDED(response->get_ReasonPhrase(reason.put()))) answer.reason = reason.str();
  ComPtr<ICoreWebView2HttpResponseHeaders> headers;
  ComPtr<ICoreWebView2HttpHeadersCollectionIterator> iterator;
  if (SUCCEEDED(response->get_Headers(headers.put())) && headers &&
      SUCCEEDED(headers->GetIterator(iterator.put())) && iterator) {
    BOOL hasCurrent = FALSE;
    while (SUCCEEDED(iterator->get_HasCurrentHeader(&hasCurrent)) && hasCurrent) {
      CoTaskString name, value;
      iterator->GetCurrentHeader(name.put(), value.put());
      answer.headers.emplace_back(name.str(), value.str());
      BOOL hasNext = FALSE;
      // Advancing here lets the loop end when get_HasCurrentHeader next reports no header.
      iterator->MoveNext(&hasNext);
    }
  }
  ComPtr<IStream> content;
  if (SUCCEEDED(response->get_Content(content.put()))) answer.body = ReadWholeStream(content.get());
  return answer;
}

}  // namespace

// A filter matches when its context equals the request's or is ALL, its source kinds include the
// document bit, and its pattern matches the uri. A filter without the document bit never matches
// here.
bool WebView::Filtered(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) const {
  for (const ResourceFilter& filter : filters_) {
    bool contextMatches = filter.context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || filter.context == context;
    bool kindMatches = (filter.sourceKinds & COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT) != 0;
    if (contextMatches && kindMatches && WildcardMatch(filter.pattern, uri)) return true;
  }
  return false;
}

// Only http and https are mapped. The host is everything between "://" and the next '/', so a port
// stays in it: "app.test:8080" matches only a mapping written that way.
std::optional<ResourceAnswer> WebView::ServeMappedFolder(const std::wstring& uri) const {
  size_t schemeEnd = uri.find(L"://");
  if (schemeEnd == std::wstring::npos) return std::nullopt;
  std::wstring scheme = uri.substr(0, schemeEnd);
  if (!EqualsIgnoreAsciiCase(scheme, L"http") && !EqualsIgnoreAsciiCase(scheme, L"https")) return std::nullopt;
  size_t hostStart = schemeEnd + 3;
  size_t pathStart = uri.find(L'/', hostStart);
  std::wstring host = uri.substr(hostStart, pathStart == std::wstring::npos ? std::wstring::npos : pathStart - hostStart);
  for (const VirtualHostMapping& mapping : mappings_) {
    if (!EqualsIgnoreAsciiCase(mapping.host, host)) continue;
    std::wstring path = pathStart == std::wstring::npos ? L"" : uri.substr(pathStart + 1);
    // The query and fragment are cut before decoding, so an encoded "%3F" stays part of the file
    // name.
    path = path.substr(0, path.find_first_of(L"?#"));
    std::filesystem::path relative(PercentDecode(path));
    ResourceAnswer answer{uri, L"virtualHost", 404, L"Not Found"};
    bool escapes = relative.is_absolute() || relative.has_root_name();
    for (const auto& part : relative) escapes = escapes || part == L"..";
    std::filesystem::path file = std::filesystem::path(mapping.folder) / relative;
    // The bare host root, with an empty path, gets 404. A matching host always returns an answer
    // here, so Fetch never reaches the canned network answers for that host.
    if (!escapes && !path.empty() && std::filesystem::is_regular_file(file)) {
      if (auto bytes = ReadFileBytes(file)) {
        answer.status = 200;
        answer.reason = L"OK";
        answer.headers = {{L"Content-Type", ContentTypeOf(file)}};
        answer.body = std::move(*bytes);
      }
    }
    return answer;
  }
  return std::nullopt;
}

// Every answer is recorded, including "none". Only real answers are kept, trigger a repaint and
// raise the response event, and that event is raised only when handlers exist, with a synthesized
// GET request carrying no headers.
void WebView::Remember(const ResourceAnswer& answer) {
  std::string sha = Sha256Hex(answer.body);
  RecordLine("resource")
      .Add("webView", int64_t{index_})
      .Add("uri", answer.uri)
      .Add("source", answer.source)
      .Add("status", int64_t{answer.status})
      .Add("reason", answer.reason)
      .Add("contentType", HeaderValue(answer.headers, L"Content-Type"))
      .Add("length", static_cast<int64_t>(answer.body.size()))
      .Add("sha256", Utf8ToWide(sha))
      .Write();
  if (answer.source == L"none") return;
  lastAnswer_ = answer;
  answers_.push_back(answer);
  Repaint();
  if (!WebResourceResponseReceived_.empty()) {
    HeaderList requestHeaders;
    auto request = Make<WebResourceRequest>(answer.uri, L"GET", nullptr, requestHeaders);
    auto response = Make<WebResourceResponse>(MemoryStream(answer.body), answer.status, answer.reason, answer.headers);
    WebResourceResponseReceived_.Raise(static_cast<ICoreWebView2*>(this),
                                       Make<WebResourceResponseReceivedArgs>(request, response).get());
  }
}

// The host is asked only when a filter matches and handlers are registered. If the host sets no
// response, the fallback applies. Either way, done runs later from a callback, and it is skipped
// entirely, along with Remember, once the view is closed.
void WebView::Fetch(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                    std::function<void(ResourceAnswer)> done) {
  ComPtr<WebView> self(this);
  // Tries the mapped folders, then the canned network answers, then returns an answer with the
  // source "none".
  auto fallback = [self, uri]() {
    if (auto mapped = self->ServeMappedFolder(uri)) return *mapped;
    if (auto served = self->network_.find(uri); served != self->network_.end()) return served->second;
    return ResourceAnswer{uri, L"none"};
  };
  if (Filtered(uri, context) && !WebResourceRequested_.empty()) {
    auto request = Make<WebResourceRequest>(uri, L"GET", nullptr, HeaderList{{L"Accept", L"*/*"}});
    auto args = Make<WebResourceRequestedArgs>(request, context);
    WebResourceRequested_.Raise(static_cast<ICoreWebView2*>(this), args.get());
    // The host may answer later through a deferral; the answer is read only then.
    args->deferral().ContinueWhenDone([self, args, uri, done, fallback] {
      if (self->closed_) return;
      ResourceAnswer answer = args->response() ? ReadHostAnswer(uri, args->response().get()) : fallback();
      self->Remember(answer);
      done(std::move(answer));
    });
    return;
  }
  Dispatcher::Post([self, done, fallback] {
    if (self->closed_) return;
    ResourceAnswer answer = fallback();
    self->Remember(answer);
    done(std::move(answer));
  });
}

// Discards the answer; its only effects are what Remember records and keeps.
void WebView::RequestResource(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  Fetch(uri, context, [](ResourceAnswer) {});
}

}  // namespace qh::standin
