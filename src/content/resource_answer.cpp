#include "content/resource_answer.h"

#include <windows.h>
#include <shlwapi.h>

#include "common/file_url.h"
#include "common/log.h"
#include "common/text.h"
#include "content/content_store.h"
#include "content/content_types.h"
#include "content/shared_bytes_stream.h"

namespace qh {
namespace {

constexpr std::wstring_view kFileScheme = L"file:///";
constexpr std::wstring_view kIndexPrefix = L"index.html/";

bool IsFileAddress(std::wstring_view uri) { return uri.starts_with(kFileScheme); }

ResourceAnswer Status(int code, const wchar_t* reason) { return {code, reason, {}, nullptr}; }
ResourceAnswer NotFound() { return Status(404, L"Not Found"); }
ResourceAnswer ServerError() { return Status(500, L"Internal Server Error"); }

// "file://host/share/..." in any letter case. The engine would open it over the
// network: any page could make the machine contact a host of its choosing and
// offer it the user's credentials.
bool NamesAnotherMachine(std::wstring_view uri) {
  constexpr std::wstring_view kFileAuthority = L"file://";
  return uri.size() > kFileAuthority.size() &&
         EqualsIgnoreAsciiCase(uri.substr(0, kFileAuthority.size()), kFileAuthority) &&
         uri[kFileAuthority.size()] != L'/';
}

ResourceAnswer RefusedHost(std::wstring_view uri) {
  DebugLog(L"ERROR: File not found: " + PageTextForLog(uri) + L" (addresses on another machine are not served)");
  return NotFound();
}

ResourceAnswer Ok(std::wstring headers, IStream* content) {
  return {200, L"OK", std::move(headers), ContentStream::Adopt(content)};
}

// The path with the debug lines the main window writes as it goes.
std::wstring RequestPath(std::wstring_view uri, bool log) {
  std::wstring path(uri.substr(kFileScheme.size()));
  if (path.ends_with(L'/')) path.pop_back();
  if (size_t query = path.find(L'?'); query != std::wstring::npos) {
    if (log) DebugLog(L"Removing query parameters from: " + PageTextForLog(path));
    path.resize(query);
  }
  if (path.starts_with(kIndexPrefix)) {
    path.erase(0, kIndexPrefix.size());
    if (log) DebugLog(L"Fixed relative URL resolution: " + PageTextForLog(uri) + L" -> " + PageTextForLog(path));
  }
  // The browser escapes blanks and every non-ASCII letter, while the store holds
  // names as written; unescaped last, so an escaped "?" stays part of the name.
  path = PercentDecode(path);
  if (log) DebugLog(L"Extracted filename: " + PageTextForLog(path) + L" (Original: " + PageTextForLog(uri) + L")");
  return path;
}

// No name on disk or in the store holds one, and a NUL would cut the name the
// file is opened by short of the name its content type is read from
// ("a.txt%00.html" would serve a text file as a page).
bool HoldsControlCharacter(std::wstring_view path) {
  for (wchar_t c : path)
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  return false;
}

std::optional<ResourceAnswer> FromStore(const ContentStore& store, const std::wstring& path, bool log) {
  // The store holds no bytes for an empty file, only its name; without this
  // the request would fall through to the disk and miss.
  if (store.IsEmptyFile(path)) {
    ContentStream content = CreateSharedBytesStream(nullptr, {});
    if (!content) return ServerError();
    if (log) DebugLog(L"SUCCESS: Served empty file " + PageTextForLog(path));
    return ResourceAnswer{200, L"OK", GetContentTypeHeader(path), std::move(content)};
  }
  const ContentEntry* entry = store.Find(path);
  if (!entry) return std::nullopt;
  // The stream reads the stored bytes themselves and keeps the entry alive
  // while the browser holds it: no copy of a large entry per request.
  ContentStream content = CreateSharedBytesStream(store.Share(entry), entry->bytes);
  if (!content) {
    if (log) DebugLog(L"ERROR: Failed to serve " + PageTextForLog(path) + L": out of memory");
    return ServerError();
  }
  if (log)
    DebugLog(std::wstring(entry->kind == ContentKind::Text ? L"SUCCESS: Served text file "
                                                           : L"SUCCESS: Served binary file ") +
             PageTextForLog(path) + L" (" + std::to_wstring(entry->bytes.size()) + L" bytes)");
  return ResourceAnswer{200, L"OK", GetContentTypeHeader(path), std::move(content)};
}

// A network path would make the machine connect to another one (and offer it
// the user's credentials) merely because a page named it.
bool IsNetworkOrDevicePath(std::wstring_view path) {
  return path.starts_with(L"\\\\") || path.starts_with(L"//");
}

ResourceAnswer FromDisk(std::wstring_view uri, const std::filesystem::path& exeFolder) {
  std::wstring diskPath = FileUrlToPath(uri);
  if (HoldsControlCharacter(diskPath)) {
    DebugLog(L"ERROR: File not found: the name holds a control character: " + PageTextForLog(uri));
    return NotFound();
  }
  if (IsNetworkOrDevicePath(diskPath)) {
    DebugLog(L"ERROR: File not found: " + PageTextForLog(diskPath) + L" (network paths are not served)");
    return NotFound();
  }
  std::filesystem::path file(diskPath);
  if (!file.is_absolute()) file = exeFolder / file;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    DebugLog(L"ERROR: File not found: " + PageTextForLog(file.wstring()));
    return NotFound();
  }
  // The bytes as they are on disk, text or not; others may read the file
  // meanwhile but not change it.
  IStream* content = nullptr;
  HRESULT result = SHCreateStreamOnFileEx(file.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE,
                                          FILE_ATTRIBUTE_NORMAL, FALSE, nullptr, &content);
  if (FAILED(result) || !content) {
    DebugLog(L"ERROR: Failed to read file " + PageTextForLog(file.wstring()) + L": 0x" +
             Hex8(static_cast<uint32_t>(result)));
    return ServerError();
  }
  return Ok(GetContentTypeHeader(diskPath), content);
}

}  // namespace

std::optional<ResourceAnswer> AnswerMainWindowRequest(std::wstring_view uri, const ContentStore& store,
                                                      const std::filesystem::path& exeFolder) {
  DebugLog(L"=== WebResourceRequested EVENT FIRED! ===");
  DebugLog(L"Intercepting URI: " + PageTextForLog(uri));
  if (NamesAnotherMachine(uri)) return RefusedHost(uri);
  if (!IsFileAddress(uri)) {
    DebugLog(L"IGNORED: Non-file request: " + PageTextForLog(uri));
    return std::nullopt;
  }
  std::wstring path = RequestPath(uri, true);
  if (HoldsControlCharacter(path)) {
    DebugLog(L"ERROR: File not found: the name holds a control character: " + PageTextForLog(uri));
    return NotFound();
  }
  if (auto answer = FromStore(store, path, true)) return answer;
  return FromDisk(uri, exeFolder);
}

std::optional<std::wstring> StoreNameOfAddress(std::wstring_view uri) {
  if (!IsFileAddress(uri)) return std::nullopt;
  return RequestPath(uri, false);
}

std::optional<ResourceAnswer> AnswerPopupRequest(std::wstring_view uri, const ContentStore* mainStore) {
  if (NamesAnotherMachine(uri)) return RefusedHost(uri);
  if (!IsFileAddress(uri)) return std::nullopt;
  if (!mainStore) return ServerError();
  const std::wstring path = RequestPath(uri, false);
  if (HoldsControlCharacter(path)) return NotFound();
  if (auto answer = FromStore(*mainStore, path, false)) return answer;
  return NotFound();
}

}  // namespace qh
