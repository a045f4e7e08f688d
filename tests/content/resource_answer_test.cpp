#include <gtest/gtest.h>

#include "common/text.h"
#include "common/unique_handle.h"
#include "content/content_store.h"
#include "content/resource_answer.h"
#include "support/log_capture.h"
#include "support/scratch.h"

namespace qh {
namespace {

const std::string kPng = "\x89PNG\r\n\x1A\n";
// Not UTF-8, with a byte-order mark in front: served exactly as it lies.
const std::string kDiskText = "\xEF\xBB\xBF" "caf\xE9";

std::string ReadAll(IStream* stream) {
  std::string bytes;
  char buffer[4096];
  ULONG read = 0;
  while (SUCCEEDED(stream->Read(buffer, sizeof(buffer), &read)) && read > 0) bytes.append(buffer, read);
  return bytes;
}

struct Expected {
  int status;
  const wchar_t* headers;
  std::string body;
  const wchar_t* logged;
};

class ResourceAnswerTest : public testing::Test {
protected:
  ResourceAnswerTest() {
    store_.Store(L"index.html", "<p>home</p>");
    store_.Store(L"css/site.css", "body{}");
    store_.Store(L"img/logo.png", kPng);
    store_.Store(L"app.js", "run();");
    store_.Store(L"docs", "a text without extension");
    store_.Store(L"my file \u00E9.html", "<p>escaped</p>");
    // Empty files: the store keeps only their names.
    store_.Store(L"empty.css", "");
    store_.Store(L"lib/empty.js", "");
    store_.Store(L"ext\\empty.json", "");
    store_.Store(L"refilled.js", "");
    store_.Store(L"refilled.js", "filled();");
    folder_.Write(L"disk.txt", kDiskText);
    folder_.Write(L"sub\\disk.png", kPng);
  }

  void Check(std::wstring_view uri, const std::optional<ResourceAnswer>& answer, const Expected& e) {
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->StatusCode, e.status);
    EXPECT_EQ(answer->ReasonPhrase,
              e.status == 200 ? L"OK" : e.status == 404 ? L"Not Found" : L"Internal Server Error");
    EXPECT_EQ(answer->Headers, e.headers);
    ASSERT_EQ(answer->Content != nullptr, e.status == 200) << testing::PrintToString(std::wstring(uri));
    if (answer->Content) {
      EXPECT_EQ(ReadAll(answer->Content.get()), e.body);
    }
  }

  ContentStore store_;
  test::ScratchFolder folder_;
};

TEST_F(ResourceAnswerTest, TheMainWindowAnswersFromTheStoreThenFromTheDisk) {
  std::wstring absolute = L"file:///" + folder_.str() + L"/sub/disk.png";
  for (wchar_t& c : absolute) c = c == L'\\' ? L'/' : c;
  struct Case {
    std::wstring uri;
    Expected expected;
  };
  const Case cases[] = {
      {L"file:///index.html",
       {200, L"Content-Type: text/html; charset=utf-8", "<p>home</p>", L"SUCCESS: Served text file index.html (11 bytes)"}},
      {L"file:///index.html/css/site.css",
       {200, L"Content-Type: text/css; charset=utf-8", "body{}",
        L"Fixed relative URL resolution: file:///index.html/css/site.css -> css/site.css"}},
      {L"file:///app.js?v=3",
       {200, L"Content-Type: application/javascript; charset=utf-8", "run();",
        L"Removing query parameters from: app.js?v=3"}},
      {L"file:///docs/",
       {200, L"Content-Type: application/octet-stream", "a text without extension",
        L"Extracted filename: docs (Original: file:///docs/)"}},
      {L"file:///img/logo.png",
       {200, L"Content-Type: image/png", kPng, L"SUCCESS: Served binary file img/logo.png (8 bytes)"}},
      {L"file:///my%20file%20%C3%A9.html",
       {200, L"Content-Type: text/html; charset=utf-8", "<p>escaped</p>", L"Served text file my file \u00E9.html"}},
      {L"file:///empty.css",
       {200, L"Content-Type: text/css; charset=utf-8", "", L"SUCCESS: Served empty file empty.css"}},
      {L"file:///index.html/lib/empty.js?v=2",
       {200, L"Content-Type: application/javascript; charset=utf-8", "", L"SUCCESS: Served empty file lib/empty.js"}},
      {L"file:///ext/empty.json",
       {200, L"Content-Type: application/json; charset=utf-8", "", L"SUCCESS: Served empty file ext/empty.json"}},
      {L"file:///refilled.js",
       {200, L"Content-Type: application/javascript; charset=utf-8", "filled();", L"Served text file refilled.js"}},
      // Only the name itself: no trailing part of a path finds an empty file.
      {L"file:///empty.js", {404, L"", "", L"ERROR: File not found: "}},
      {L"file:///disk.txt", {200, L"Content-Type: text/plain; charset=utf-8", kDiskText, L"NOT FOUND: disk.txt"}},
      {absolute, {200, L"Content-Type: image/png", kPng, L"NOT FOUND: "}},
      // The disk path keeps the query, and no file name holds a "?".
      {L"file:///disk.txt?v=1", {404, L"", "", L"ERROR: File not found: "}},
      {L"file:///missing.css", {404, L"", "", L"ERROR: File not found: "}},
      {L"file://///server/share/x.png", {404, L"", "", L"(network paths are not served)"}},
      // A control character in the decoded name: never a file, on disk or in the store.
      {L"file:///disk.txt%00.html", {404, L"", "", L"holds a control character"}},
      {L"file:///index.html%00", {404, L"", "", L"holds a control character"}},
      {L"file:///disk.txt%0A", {404, L"", "", L"holds a control character"}},
      {L"file:///disk%09.txt", {404, L"", "", L"holds a control character"}},
      {L"file:///app.js%7F", {404, L"", "", L"holds a control character"}},
      // In the query only: the store's name is clean, and the page is served.
      {L"file:///app.js?text=a%0Ab",
       {200, L"Content-Type: application/javascript; charset=utf-8", "run();", L"Served text file app.js"}},
      // The disk keeps the query as part of the name, so there it finds nothing.
      {L"file:///disk.txt?%00", {404, L"", "", L"holds a control character"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.uri));
    test::LogCapture log;
    Check(c.uri, AnswerMainWindowRequest(c.uri, store_, folder_.path()), c.expected);
    EXPECT_TRUE(log.Contains(c.expected.logged)) << "missing: " << testing::PrintToString(std::wstring(c.expected.logged));
    ASSERT_GE(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], L"=== WebResourceRequested EVENT FIRED! ===");
    EXPECT_EQ(log.Lines()[1], L"Intercepting URI: " + c.uri);
  }
}

TEST_F(ResourceAnswerTest, OtherAddressesGetNoAnswer) {
  for (const wchar_t* uri : {L"https://example.com/index.html", L"FILE:///index.html"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(uri)));
    test::LogCapture log;
    EXPECT_FALSE(AnswerMainWindowRequest(uri, store_, folder_.path()).has_value());
    EXPECT_TRUE(log.Contains(L"IGNORED: Non-file request: " + std::wstring(uri)));
    EXPECT_FALSE(AnswerPopupRequest(uri, &store_).has_value());
  }
}

// The engine would open these over the network: both windows refuse them with
// one line each, whatever the letter case, and look nothing up. The page chose
// the address: the line holds it on one line, and not at any length.
TEST_F(ResourceAnswerTest, AFileAddressThatNamesAHostIsNotFound) {
  const std::wstring longHost = L"file://" + std::wstring(300, L'h') + L"/x.png";
  const struct {
    std::wstring uri;
    std::wstring shown;  // empty: the address as it is
  } cases[] = {
      {L"file://server/share/x.png"},
      {L"FILE://SERVER/share/index.html"},
      {L"File://Server.example/share"},
      {L"fILe://fileserver/c$/index.html"},
      {L"file://index.html"},
      {L"file://server/x\r\nERROR: forged", L"file://server/x\\u000D\\u000AERROR: forged"},
      {longHost, longHost.substr(0, 200) + L"... (313 characters)"},
  };
  for (const auto& c : cases) {
    const std::wstring& uri = c.uri;
    SCOPED_TRACE(testing::PrintToString(uri));
    const std::wstring shown = c.shown.empty() ? uri : c.shown;
    const std::wstring refusal = L"ERROR: File not found: " + shown + L" (addresses on another machine are not served)";
    test::LogCapture log;
    Check(uri, AnswerMainWindowRequest(uri, store_, folder_.path()), {404, L"", "", L""});
    EXPECT_EQ(log.Lines(), (std::vector<std::wstring>{L"=== WebResourceRequested EVENT FIRED! ===",
                                                       L"Intercepting URI: " + shown, refusal}));
    log.Clear();
    Check(uri, AnswerPopupRequest(uri, &store_), {404, L"", "", L""});
    Check(uri, AnswerPopupRequest(uri, nullptr), {404, L"", "", L""});
    EXPECT_EQ(log.Lines(), (std::vector<std::wstring>{refusal, refusal}));
  }
}

// Every line about a request holds the page's address and the name it decodes
// to on one line, escaped: "%0D%0A" must not start a line of its own.
TEST_F(ResourceAnswerTest, TheRequestsLinesCannotBeForged) {
  for (const std::wstring uri : {L"file:///index.html/x%0D%0AERROR: forged?q=%0A", L"file:///x%0D%0Aforged.png",
                                 L"file:///C:/x%0D%0Aforged.png", L"https://example.com/%0D%0Aforged"}) {
    SCOPED_TRACE(testing::PrintToString(uri));
    test::LogCapture log;
    AnswerMainWindowRequest(uri, store_, folder_.path());
    ASSERT_FALSE(log.Lines().empty());
    for (const std::wstring& line : log.Lines())
      EXPECT_EQ(line.find_first_of(L"\r\n"), std::wstring::npos) << WideToUtf8(line);
  }
}

// A name served from the store or looked up there is the page's text too: a
// line separator in it is escaped, and a literal "\u2028" in a name shows its
// backslash doubled, so the two cannot be told for each other.
TEST_F(ResourceAnswerTest, TheStoresAndTheAnswersLinesEscapeTheName) {
  store_.Store(L"a\u2028b.html", "<p>x</p>");
  store_.Store(L"a\\u2028b.html", "<p>y</p>");
  const struct {
    const wchar_t* uri;
    const wchar_t* served;
  } cases[] = {
      {L"file:///a%E2%80%A8b.html", L"a\\u2028b.html"},
      {L"file:///a%5Cu2028b.html", L"a\\\\u2028b.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.uri)));
    test::LogCapture log;
    AnswerMainWindowRequest(c.uri, store_, folder_.path());
    EXPECT_TRUE(log.Contains(L"GetMemoryFileContent: Looking for \"" + std::wstring(c.served) + L"\""));
    EXPECT_TRUE(log.Contains(L"SUCCESS: Served text file " + std::wstring(c.served) + L" ("));
    for (const std::wstring& line : log.Lines()) EXPECT_EQ(line.find(L'\u2028'), std::wstring::npos);
  }
}

TEST_F(ResourceAnswerTest, AFileThatCannotBeReadIsAServerError) {
  std::filesystem::path file = folder_.Write(L"locked.bin", "bytes");
  UniqueHandle locked(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(locked);
  test::LogCapture log;
  Check(L"file:///locked.bin", AnswerMainWindowRequest(L"file:///locked.bin", store_, folder_.path()),
        {500, L"", "", L""});
  EXPECT_TRUE(log.Contains(L"ERROR: Failed to read file "));
}

TEST_F(ResourceAnswerTest, APopupAnswersFromTheMainStoreOnly) {
  test::LogCapture log;
  Check(L"file:///index.html/css/site.css", AnswerPopupRequest(L"file:///index.html/css/site.css", &store_),
        {200, L"Content-Type: text/css; charset=utf-8", "body{}", L""});
  Check(L"file:///disk.txt", AnswerPopupRequest(L"file:///disk.txt", &store_), {404, L"", "", L""});
  Check(L"file:///lib/empty.js", AnswerPopupRequest(L"file:///lib/empty.js", &store_),
        {200, L"Content-Type: application/javascript; charset=utf-8", "", L""});
  Check(L"file:///index.html", AnswerPopupRequest(L"file:///index.html", nullptr), {500, L"", "", L""});
  Check(L"file:///index.html%00", AnswerPopupRequest(L"file:///index.html%00", &store_), {404, L"", "", L""});
  // Only the store's own lookup lines: the pop-up writes none.
  for (const std::wstring& line : log.Lines()) {
    SCOPED_TRACE(testing::PrintToString(line));
    EXPECT_TRUE(line.starts_with(L"GetMemoryFileContent: ") || line.starts_with(L"  ["));
  }
}

}  // namespace
}  // namespace qh
