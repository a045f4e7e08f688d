/*
 * Tests how a file name maps to a Content-Type header and to the text flag. The mapping uses the
 * last dot-separated extension, matched regardless of letter case. Unknown or missing extensions
 * give application/octet-stream and are not text.
 */
#include <gtest/gtest.h>

#include "content/content_types.h"

namespace qh {
namespace {

TEST(ContentTypesTest, TypeFollowsTheLastExtensionOfTheName) {
  struct Case {
    const wchar_t* name;
    const wchar_t* type;
    bool text;
  };
  // Only the final extension counts, so "backup.tar.gz" is gzip. ".ts" maps to video/mp2t, not
  // text. SVG counts as text but its header has no charset.
  const Case cases[] = {
      {L"INDEX.HTML", L"text/html; charset=utf-8", true},
      {L"css/site.css", L"text/css; charset=utf-8", true},
      {L"data\\x.JSON", L"application/json; charset=utf-8", true},
      {L"lib.mjs", L"application/javascript; charset=utf-8", true},
      {L"a.svg", L"image/svg+xml", true},
      {L"a.xhtml", L"application/xhtml+xml; charset=utf-8", true},
      {L"a.rss", L"application/rss+xml; charset=utf-8", true},
      {L"a.atom", L"application/atom+xml; charset=utf-8", true},
      {L"a.ts", L"video/mp2t", false},
      {L"a.srt", L"application/x-subrip", false},
      {L"a.wasm", L"application/wasm", false},
      {L"backup.tar.gz", L"application/gzip", false},
      {L"img/logo.png", L"image/png", false},
      {L"README", L"application/octet-stream", false},
      {L"page.php", L"application/octet-stream", false},
      // "/" does not end the extension: ".b/c" is no known one.
      {L"a.b/c", L"application/octet-stream", false},
      {L"dir.v1\\file", L"application/octet-stream", false},
      {L"C:.", L"application/octet-stream", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    // The header comes back whole, prefixed with "Content-Type: ".
    EXPECT_EQ(GetContentTypeHeader(c.name), L"Content-Type: " + std::wstring(c.type));
    EXPECT_EQ(IsTextContentType(c.name), c.text);
  }
}

}  // namespace
}  // namespace qh
