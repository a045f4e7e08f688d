/*
 * Maps a file name's extension to an HTTP Content-Type header line and decides whether that type
 * is text. The table of rows is turned, on first use, into one map from lower-case extension to
 * type, which both public functions read. The text test inspects the header built for the name, so
 * it follows whatever type the map yields, including the default for unknown extensions.
 */
#include "content/content_types.h"

#include "common/text.h"

namespace qh {
namespace {

struct TypeRow {
  const wchar_t* type;
  std::initializer_list<const wchar_t*> extensions;
};

// Keys are written in lower case to match ExtensionOf; emplace keeps the first row for an
// extension listed twice.
const TypeRow kTypes[] = {
    {L"text/html; charset=utf-8", {L".html", L".htm"}},
    {L"text/css; charset=utf-8", {L".css"}},
    {L"application/javascript; charset=utf-8", {L".js", L".mjs"}},
    {L"application/json; charset=utf-8", {L".json"}},
    {L"application/xml; charset=utf-8", {L".xml"}},
    {L"application/xhtml+xml; charset=utf-8", {L".xhtml"}},
    {L"application/rss+xml; charset=utf-8", {L".rss"}},
    {L"application/atom+xml; charset=utf-8", {L".atom"}},
    {L"text/plain; charset=utf-8", {L".txt"}},
    {L"text/csv; charset=utf-8", {L".csv"}},
    {L"text/tab-separated-values; charset=utf-8", {L".tsv"}},
    {L"text/markdown; charset=utf-8", {L".markdown", L".md"}},
    {L"text/cache-manifest; charset=utf-8", {L".appcache", L".manifest"}},
    {L"text/vtt; charset=utf-8", {L".vtt"}},
    {L"text/yaml; charset=utf-8", {L".yaml", L".yml"}},
    {L"text/calendar; charset=utf-8", {L".ics"}},
    {L"text/vcard; charset=utf-8", {L".vcf"}},
    {L"application/pdf", {L".pdf"}},
    {L"image/png", {L".png"}},
    {L"image/jpeg", {L".jpg", L".jpeg"}},
    {L"image/webp", {L".webp"}},
    {L"image/gif", {L".gif"}},
    {L"image/svg+xml", {L".svg"}},
    {L"image/avif", {L".avif"}},
    {L"image/bmp", {L".bmp"}},
    {L"image/x-icon", {L".ico", L".cur"}},
    {L"image/tiff", {L".tiff", L".tif"}},
    {L"font/ttf", {L".ttf"}},
    {L"font/otf", {L".otf"}},
    {L"font/woff", {L".woff"}},
    {L"font/woff2", {L".woff2"}},
    {L"application/vnd.ms-fontobject", {L".eot"}},
    {L"audio/mpeg", {L".mp3"}},
    {L"audio/wav", {L".wav"}},
    {L"audio/ogg", {L".ogg"}},
    {L"audio/mp4", {L".m4a"}},
    {L"audio/aac", {L".aac"}},
    {L"audio/flac", {L".flac"}},
    {L"audio/opus", {L".opus"}},
    {L"audio/midi", {L".mid", L".midi"}},
    {L"audio/webm", {L".weba"}},
    {L"video/mp4", {L".mp4", L".m4v"}},
    {L"video/webm", {L".webm"}},
    {L"video/ogg", {L".ogv"}},
    {L"video/x-msvideo", {L".avi"}},
    {L"video/quicktime", {L".mov"}},
    {L"video/x-ms-wmv", {L".wmv"}},
    {L"video/x-flv", {L".flv"}},
    {L"video/x-matroska", {L".mkv"}},
    {L"video/mp2t", {L".ts"}},
    {L"application/zip", {L".zip"}},
    {L"application/gzip", {L".gz", L".gzip"}},
    {L"application/x-tar", {L".tar"}},
    {L"application/x-7z-compressed", {L".7z"}},
    {L"application/vnd.rar", {L".rar"}},
    {L"application/x-bzip2", {L".bz2"}},
    {L"application/msword", {L".doc"}},
    {L"application/vnd.openxmlformats-officedocument.wordprocessingml.document", {L".docx"}},
    {L"application/vnd.ms-excel", {L".xls"}},
    {L"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", {L".xlsx"}},
    {L"application/vnd.ms-powerpoint", {L".ppt"}},
    {L"application/vnd.openxmlformats-officedocument.presentationml.presentation", {L".pptx"}},
    {L"application/rtf", {L".rtf"}},
    {L"application/wasm", {L".wasm"}},
    {L"application/x-shockwave-flash", {L".swf"}},
    {L"application/x-subrip", {L".srt"}},
    {L"application/x-msdownload", {L".exe", L".dll"}},
    {L"application/x-msi", {L".msi"}},
    {L"application/octet-stream", {L".bin"}},
    {L"application/x-iso9660-image", {L".iso"}},
    {L"application/x-apple-diskimage", {L".dmg"}},
    {L"application/x-sqlite3", {L".sqlite", L".db"}},
};

// Also the type of the ".bin" row, so unknown and ".bin" files are served alike.
constexpr std::wstring_view kDefaultType = L"application/octet-stream";

std::wstring ExtensionOf(std::wstring_view name) {
  // A "\" or ":" found last means the final name part has no dot, so there is no extension. "/" is
  // not searched for: "site.v2/readme" yields ".v2/readme", which matches no row.
  size_t dot = name.find_last_of(L".\\:");
  if (dot == std::wstring_view::npos || name[dot] != L'.') return {};
  std::wstring extension(name.substr(dot));
  // Lower-cased so ".PNG" finds the same row as ".png".
  for (wchar_t& c : extension) c = AsciiLower(c);
  return extension;
}

}  // namespace

const std::unordered_map<std::wstring, std::wstring>& MimeTypes() {
  // A function-local static is built once, and C++ makes that first build thread-safe.
  static const std::unordered_map<std::wstring, std::wstring> types = [] {
    std::unordered_map<std::wstring, std::wstring> map;
    for (const TypeRow& row : kTypes)
      for (const wchar_t* extension : row.extensions) map.emplace(extension, row.type);
    return map;
  }();
  return types;
}

std::wstring GetContentTypeHeader(std::wstring_view FileName) {
  auto found = MimeTypes().find(ExtensionOf(FileName));
  // For example, "photo.JPG" gives "Content-Type: image/jpeg", while a name with no extension
  // looks up the empty key and gets the default type.
  return L"Content-Type: " + (found == MimeTypes().end() ? std::wstring(kDefaultType) : found->second);
}

bool IsTextContentType(std::wstring_view FileName) {
  std::wstring header = GetContentTypeHeader(FileName);
  // The markers may appear anywhere in the header, so "image/svg+xml" counts as text through
  // "xml", while "application/octet-stream" matches none.
  for (std::wstring_view marker : {L"text/", L"javascript", L"json", L"xml"})
    if (header.find(marker) != std::wstring::npos) return true;
  return false;
}

}  // namespace qh
