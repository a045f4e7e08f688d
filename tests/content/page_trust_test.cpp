/*
 * Checks two things: whether PageTrust, built over a ContentStore for one start page, counts a
 * permission requester as the document that is asking, and how WebOrigin reduces an address to its
 * scheme, host and port, or to an empty string. Both are tables of cases, each row named by
 * SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/content_store.h"
#include "content/page_trust.h"

namespace qh {
namespace {

// The engine may name a permission's requester by its whole address or by its
// origin alone; a file page's origin says nothing of which page asks.
TEST(PageTrustTest, APermissionRequesterIsTrustedOnlyAsTheDocumentItNames) {
  ContentStore store;
  store.Store(L"index.html", "<p>home</p>");
  const PageTrust local(&store, L"index.html");
  const PageTrust web(&store, L"https://app.example.com/");
  struct Case {
    const PageTrust* trust;
    const wchar_t* requester;
    const wchar_t* document;
    bool trusted;
  };
  const Case cases[] = {
      {&local, L"file:///index.html", L"file:///index.html", true},
      {&local, L"file:///", L"file:///index.html", true},
      {&local, L"file://", L"file:///index.html", true},
      {&local, L"file:///", L"file:///C:/other.html", false},
      {&local, L"file:///C:/other.html", L"file:///index.html", false},
      {&local, L"https://other.example", L"file:///index.html", false},
      {&web, L"https://app.example.com", L"https://app.example.com/start.html", true},
      {&web, L"https://other.example", L"https://app.example.com/start.html", false},
      {&web, L"file:///", L"https://app.example.com/start.html", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.requester) + L" in " + c.document));
    EXPECT_EQ(c.trust->TrustsRequester(c.requester, c.document), c.trusted);
  }
}

TEST(PageTrustTest, WebOriginsAreSchemeHostAndPort) {
  // Scheme and host are lowercased, the user part, path, query and fragment are dropped, and the
  // scheme's default port is written out, 443 and 21 here.
  EXPECT_EQ(WebOrigin(L"HTTPS://User@App.Example.com/a?b#c"), L"https://app.example.com:443");
  EXPECT_EQ(WebOrigin(L"http://app.example.com:8080"), L"http://app.example.com:8080");
  EXPECT_EQ(WebOrigin(L"http://[::1]:81/x"), L"http://[::1]:81");
  EXPECT_EQ(WebOrigin(L"ftp://files.example/"), L"ftp://files.example:21");
  // No origin for file or about addresses, a missing host, a port above 65535 or holding a
  // non-digit, or an address without a scheme.
  for (const wchar_t* none : {L"file:///index.html", L"about:blank", L"https://", L"https://host:99999/",
                              L"https://host:8x/", L"app.example.com"})
    EXPECT_EQ(WebOrigin(none), L"") << testing::PrintToString(std::wstring(none));
}

}  // namespace
}  // namespace qh
