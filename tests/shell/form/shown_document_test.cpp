#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/form/shown_document.h"

namespace qh {
namespace {

using Route = ShownDocument::ReplyRoute;

// One event the host hears, or one statement it sends.
struct Step {
  enum Kind { Start, Commit, CommitStranger, End, Reply, Host } kind;
  uint64_t navigation = 0;
  const wchar_t* statement = nullptr;
};
Step Start(uint64_t navigation) { return {Step::Start, navigation}; }
Step Commit(uint64_t navigation) { return {Step::Commit, navigation}; }
Step CommitStranger(uint64_t navigation) { return {Step::CommitStranger, navigation}; }
Step End(uint64_t navigation) { return {Step::End, navigation}; }
// A reply to a request of the page loaded first.
Step Reply(const wchar_t* statement) { return {Step::Reply, 0, statement}; }
Step Host(const wchar_t* statement) { return {Step::Host, 0, statement}; }

struct Outcome {
  std::vector<std::wstring> ran;  // in the order they ran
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
      case Step::End: {
        ShownDocument::Released released = shown.NavigationEnded(step.navigation);
        outcome.ran.insert(outcome.ran.end(), released.replies.begin(), released.replies.end());
        outcome.ran.insert(outcome.ran.end(), released.hostStatements.begin(), released.hostStatements.end());
        outcome.dropped += released.hostStatementsDropped;
        break;
      }
      case Step::Reply: routed(shown.Route(first, step.statement), step.statement); break;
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
      {"a 204 or a download ends without a document: both run in the page shown",
       {Start(2), Reply(L"r"), Host(L"h"), End(2), Host(L"h2")},
       {L"r", L"h", L"h2"},
       0},
      {"an application's page commits: the reply is dropped, the host's statements run once it has loaded",
       {Start(2), Reply(L"r"), Host(L"h"), Commit(2), Host(L"h2"), Reply(L"r2"), End(2), Host(L"h3")},
       {L"h", L"h2", L"h3"},
       2},
      {"another site commits: everything held is dropped, and what comes later",
       {Start(2), Reply(L"r"), Host(L"h"), CommitStranger(2), Host(L"h2"), End(2), Host(L"h3")},
       {},
       4},
      {"a fragment or a 204 that ends while an earlier navigation is pending releases nothing",
       {Start(2), Reply(L"r"), Host(L"h"), Start(3), End(3), CommitStranger(2)},
       {},
       2},
      {"two pending that end without a document: released at the last end",
       {Start(2), Start(3), Reply(L"r"), Host(L"h"), End(2), End(3)},
       {L"r", L"h"},
       0},
      {"a commit ends the navigations started before it",
       {Start(2), Start(3), Host(L"h"), Commit(3), End(3), Host(L"h2")},
       {L"h", L"h2"},
       0},
      {"one started while another commits stays pending",
       {Start(2), Start(3), Commit(2), End(2), Host(L"h"), CommitStranger(3)},
       {},
       1},
      {"from another site's page, a statement reaches the application's page it goes back to",
       {Start(2), CommitStranger(2), End(2), Host(L"h"), Start(3), Host(L"h2"), Commit(3), End(3)},
       {L"h2"},
       1},
      {"back on the page shown that is another site's, what was held is dropped",
       {Start(2), CommitStranger(2), End(2), Start(3), Host(L"h"), End(3)},
       {},
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = Play(row.steps);
    EXPECT_EQ(outcome.ran, row.ran);
    EXPECT_EQ(outcome.dropped, row.dropped);
  }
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
