#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/form/shown_document.h"

namespace qh {
namespace {

using Route = ShownDocument::ReplyRoute;

// The host learns of documents from the engine's events only; what matters is
// where a reply goes after each sequence of them.
TEST(ShownDocumentTest, AReplyWaitsForAPendingNavigationAndReachesOnlyItsDocument) {
  ShownDocument shown;
  shown.Committed(1, L"file:///index.html", true);
  const uint64_t asked = shown.Serial();
  EXPECT_EQ(shown.Route(asked, L"window.a(1);"), Route::Run);

  // Navigation 2 is pending: replies wait, in order, and run when it ends
  // without a new document (a download, a 204 answer, a cancel).
  shown.NavigationStarted(2);
  EXPECT_EQ(shown.Route(asked, L"window.b(1);"), Route::Held);
  EXPECT_EQ(shown.Route(asked, L"window.c(1);"), Route::Held);
  EXPECT_TRUE(shown.NavigationEnded(1).empty()) << "an earlier navigation's end releases nothing";
  EXPECT_EQ(shown.NavigationEnded(2), (std::vector<std::wstring>{L"window.b(1);", L"window.c(1);"}));
  EXPECT_EQ(shown.Serial(), asked);
  EXPECT_EQ(shown.Route(asked, L"window.d(1);"), Route::Run);

  // Navigation 3 commits a new document: what was held goes, and a later reply
  // to the old document too.
  shown.NavigationStarted(3);
  EXPECT_EQ(shown.Route(asked, L"window.e(1);"), Route::Held);
  EXPECT_EQ(shown.Committed(3, L"file:///second.html", true), 1u);
  EXPECT_TRUE(shown.NavigationEnded(3).empty());
  EXPECT_EQ(shown.Route(asked, L"window.f(1);"), Route::Dropped);
  EXPECT_EQ(shown.Route(shown.Serial(), L"window.g(1);"), Route::Run);

  // A navigation that started while another committed is still pending.
  shown.NavigationStarted(5);
  shown.Committed(4, L"file:///third.html", true);
  EXPECT_EQ(shown.Route(shown.Serial(), L"window.h(1);"), Route::Held);
}

TEST(ShownDocumentTest, TrustAndAddressesAreTheCommittedDocuments) {
  ShownDocument shown;
  EXPECT_FALSE(shown.Trusted());
  EXPECT_FALSE(shown.Shows(L"about:blank"));

  shown.Committed(1, L"file:///C:/outside/other.html", false);
  // replaceState to the application's address: the document's messages now
  // say so, but it stays the stranger it was loaded as.
  shown.AddressChanged(L"file:///index.html");
  EXPECT_TRUE(shown.Shows(L"file:///index.html"));
  EXPECT_TRUE(shown.Shows(L"file:///C:/outside/other.html"));
  EXPECT_FALSE(shown.Trusted());
  EXPECT_EQ(shown.LoadedFrom(), L"file:///C:/outside/other.html");

  shown.Committed(2, L"file:///index.html", true);
  EXPECT_TRUE(shown.Trusted());
  EXPECT_FALSE(shown.Shows(L"file:///C:/outside/other.html")) << "a late message of the page before";

  // A page that moves on and on keeps its own address and its latest ones.
  for (int step = 0; step < 100; ++step) shown.AddressChanged(L"file:///index.html#" + std::to_wstring(step));
  EXPECT_TRUE(shown.Shows(L"file:///index.html"));
  EXPECT_TRUE(shown.Shows(L"file:///index.html#99"));
  EXPECT_FALSE(shown.Shows(L"file:///index.html#0"));
}

}  // namespace
}  // namespace qh
