#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/form/shown_document.h"
#include "support/log_capture.h"

namespace qh {
namespace {

using Route = ShownDocument::ReplyRoute;

// One event the host hears, or one statement it sends.
struct Step {
  enum Kind { Start, Commit, CommitStranger, Loaded, End, Reply, ReplyShown, Host } kind;
  uint64_t navigation = 0;
  const wchar_t* statement = nullptr;
};
Step Start(uint64_t navigation) { return {Step::Start, navigation}; }
Step Commit(uint64_t navigation) { return {Step::Commit, navigation}; }
Step CommitStranger(uint64_t navigation) { return {Step::CommitStranger, navigation}; }
// DOMContentLoaded of the document that navigation brought.
Step Loaded(uint64_t navigation) { return {Step::Loaded, navigation}; }
Step End(uint64_t navigation) { return {Step::End, navigation}; }
// A reply to a request of the page loaded first.
Step Reply(const wchar_t* statement) { return {Step::Reply, 0, statement}; }
// A reply to a request of the page shown at that step.
Step ReplyShown(const wchar_t* statement) { return {Step::ReplyShown, 0, statement}; }
Step Host(const wchar_t* statement) { return {Step::Host, 0, statement}; }

struct Outcome {
  // In the order they ran; "end N": the project's end-of-load script ran for
  // the end of navigation N; "loaded N": its DOMContentLoaded script ran for
  // the content of navigation N's document.
  std::vector<std::wstring> ran;
  size_t dropped = 0;
};

// Starts on the application's page, loaded by navigation 1.
Outcome Play(const std::vector<Step>& steps) {
  ShownDocument shown;
  shown.NavigationStarted(1);
  shown.Committed(1, L"file:///index.html", true);
  shown.NavigationEnded(1);
  const uint64_t first = shown.Serial();
  Outcome outcome;
  auto routed = [&](Route route, const wchar_t* statement) {
    if (route == Route::Run) outcome.ran.push_back(statement);
    if (route == Route::Dropped) ++outcome.dropped;
  };
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::Start: shown.NavigationStarted(step.navigation); break;
      case Step::Commit:
      case Step::CommitStranger: {
        const bool own = step.kind == Step::Commit;
        const auto dropped = shown.Committed(step.navigation, own ? L"file:///second.html" : L"https://site.example/", own);
        outcome.dropped += dropped.replies + dropped.hostStatements;
        break;
      }
      case Step::Loaded:
      case Step::End: {
        ShownDocument::Released released = step.kind == Step::End ? shown.NavigationEnded(step.navigation)
                                                                  : shown.ContentLoaded(step.navigation);
        outcome.ran.insert(outcome.ran.end(), released.replies.begin(), released.replies.end());
        if (released.contentLoaded) outcome.ran.push_back(L"loaded " + std::to_wstring(step.navigation));
        if (released.endOfLoad) outcome.ran.push_back(L"end " + std::to_wstring(step.navigation));
        outcome.ran.insert(outcome.ran.end(), released.hostStatements.begin(), released.hostStatements.end());
        outcome.dropped += released.hostStatementsDropped;
        break;
      }
      case Step::Reply: routed(shown.Route(first, step.statement), step.statement); break;
      case Step::ReplyShown: routed(shown.Route(shown.Serial(), step.statement), step.statement); break;
      case Step::Host: routed(shown.RouteHostStatement(step.statement), step.statement); break;
    }
  }
  return outcome;
}

// The host learns of documents from the engine's events only; what matters is
// where a reply, and a statement the host sends on its own, goes after each
// sequence of them.
TEST(ShownDocumentTest, RepliesAndHostStatementsFollowTheDocumentsAndEveryPendingNavigation) {
  struct Row {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::wstring> ran;
    size_t dropped;
  };
  const Row rows[] = {
      {"no navigation: both run at once", {Reply(L"r"), Host(L"h")}, {L"r", L"h"}, 0},
      {"a 204 or a download ends without a document: both run in the page shown, after its end-of-load script",
       {Start(2), Reply(L"r"), Host(L"h"), End(2), Host(L"h2")},
       {L"r", L"end 2", L"h", L"h2"},
       0},
      {"an application's page commits: the reply is dropped; without DOMContentLoaded the host's statements run "
       "once it has loaded",
       {Start(2), Reply(L"r"), Host(L"h"), Commit(2), Host(L"h2"), Reply(L"r2"), End(2), Host(L"h3")},
       {L"end 2", L"h", L"h2", L"h3"},
       2},
      {"the application's page is ready at its DOMContentLoaded, long before its load ends",
       {Start(2), Host(L"h"), Commit(2), Host(L"h2"), Loaded(2), Host(L"h3"), End(2), Host(L"h4")},
       {L"loaded 2", L"h", L"h2", L"h3", L"end 2", L"h4"},
       0},
      {"a late DOMContentLoaded of the page before makes the new one no readier",
       {Start(2), Commit(2), Loaded(1), Host(L"h"), Loaded(2)},
       {L"loaded 2", L"h"},
       0},
      {"DOMContentLoaded while another navigation is pending releases nothing: the next page may be another site's",
       {Start(2), Commit(2), Host(L"h"), Start(3), Loaded(2), Host(L"h2"), CommitStranger(3)},
       {L"loaded 2"},
       2},
      {"a superseded navigation's late end runs no end-of-load script in the next page, nor makes it ready",
       {Start(2), Start(3), Commit(3), Host(L"h"), End(2), Loaded(3), End(3)},
       {L"loaded 3", L"h", L"end 3"},
       0},
      {"a document left before its load ended: its late DOMContentLoaded and end run no script of theirs in the "
       "next page, nor make it ready",
       {Start(2), Commit(2), Start(3), Commit(3), Host(L"h"), Loaded(2), End(2), Loaded(3), End(3)},
       {L"loaded 3", L"h", L"end 3"},
       0},
      {"a reply to the page just committed runs at once, before its content has loaded",
       {Start(2), Commit(2), ReplyShown(L"r"), Loaded(2), End(2)},
       {L"r", L"loaded 2", L"end 2"},
       0},
      {"a reply to the page shown waits while a navigation started before its commit is pending",
       {Start(2), Start(3), Commit(2), ReplyShown(L"r"), End(2), End(3)},
       {L"end 2", L"r", L"end 3"},
       0},
      {"another site commits: everything held is dropped, and what comes later",
       {Start(2), Reply(L"r"), Host(L"h"), CommitStranger(2), Host(L"h2"), End(2), Host(L"h3")},
       {L"end 2"},
       4},
      {"a fragment or a 204 that ends while an earlier navigation is pending releases nothing",
       {Start(2), Reply(L"r"), Host(L"h"), Start(3), End(3), CommitStranger(2)},
       {L"end 3"},
       2},
      {"two pending that end without a document: released at the last end",
       {Start(2), Start(3), Reply(L"r"), Host(L"h"), End(2), End(3)},
       {L"end 2", L"r", L"end 3", L"h"},
       0},
      {"a commit ends the navigations started before it",
       {Start(2), Start(3), Host(L"h"), Commit(3), End(3), Host(L"h2")},
       {L"end 3", L"h", L"h2"},
       0},
      {"one started while another commits stays pending",
       {Start(2), Start(3), Commit(2), End(2), Host(L"h"), CommitStranger(3)},
       {L"end 2"},
       1},
      {"from another site's page, a statement reaches the application's page it goes back to",
       {Start(2), CommitStranger(2), End(2), Host(L"h"), Start(3), Host(L"h2"), Commit(3), End(3)},
       {L"end 2", L"end 3", L"h2"},
       1},
      {"back on the page shown that is another site's, what was held is dropped",
       {Start(2), CommitStranger(2), End(2), Start(3), Host(L"h"), End(3)},
       {L"end 2", L"end 3"},
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = Play(row.steps);
    EXPECT_EQ(outcome.ran, row.ran);
    EXPECT_EQ(outcome.dropped, row.dropped);
  }
}

// Before the first page, and while a page never gets ready, the host's
// statements are held within a count and a size: past either the oldest go,
// with one line for each document.
TEST(ShownDocumentTest, HeldHostStatementsStayWithinTheBoundsAndReachTheFirstPage) {
  test::LogCapture log;
  auto overflowLines = [&] {
    const std::vector<std::wstring> lines = log.Lines();
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::wstring& line) { return line.find(L"passed the bound") != std::wstring::npos; });
  };
  ShownDocument shown;
  const size_t sent = ShownDocument::kHeldHostStatements + 44;
  for (size_t i = 0; i < sent; ++i)
    EXPECT_EQ(shown.RouteHostStatement(L"h" + std::to_wstring(i)), Route::Held);
  EXPECT_EQ(overflowLines(), 1);
  shown.NavigationStarted(1);
  shown.Committed(1, L"file:///index.html", true);
  std::vector<std::wstring> released = shown.ContentLoaded(1).hostStatements;
  ASSERT_EQ(released.size(), ShownDocument::kHeldHostStatements);
  EXPECT_EQ(released.front(), L"h44");
  EXPECT_EQ(released.back(), L"h" + std::to_wstring(sent - 1));

  // By size, in the next document: one more line.
  const std::wstring large(ShownDocument::kHeldHostCharacters / 2 + 1, L'x');
  shown.NavigationStarted(2);
  shown.Committed(2, L"file:///second.html", true);
  for (wchar_t last : {L'a', L'b', L'c'}) shown.RouteHostStatement(large + last);
  // One statement beyond the size is still held, alone: it is not a growing list.
  const std::wstring huge(ShownDocument::kHeldHostCharacters * 2, L'y');
  shown.RouteHostStatement(large + L'd');
  EXPECT_EQ(overflowLines(), 2);
  released = shown.ContentLoaded(2).hostStatements;
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].back(), L'd');

  shown.NavigationStarted(3);
  shown.RouteHostStatement(huge);
  shown.Committed(3, L"file:///third.html", true);
  released = shown.ContentLoaded(3).hostStatements;
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].size(), huge.size());
  EXPECT_EQ(overflowLines(), 2);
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
