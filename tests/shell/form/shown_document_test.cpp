#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "shell/form/shown_document.h"
#include "support/log_capture.h"

namespace qh {
namespace {

using Route = ShownDocument::ReplyRoute;

// One event the host hears, or one statement it sends.
struct Step {
  enum Kind {
    Start, Requested, Refused, Lapse, Commit, CommitStranger, Loaded, End, Cancelled, Turn, Reply, ReplyShown, Host,
    Note
  } kind;
  uint64_t navigation = 0;  // for Lapse: which request, counted from 1
  const wchar_t* statement = nullptr;
};
Step Start(uint64_t navigation) { return {Step::Start, navigation}; }
Step Commit(uint64_t navigation) { return {Step::Commit, navigation}; }
Step CommitStranger(uint64_t navigation) { return {Step::CommitStranger, navigation}; }
// DOMContentLoaded of the document that navigation brought.
Step Loaded(uint64_t navigation) { return {Step::Loaded, navigation}; }
Step End(uint64_t navigation) { return {Step::End, navigation}; }
// The engine ended it as cancelled: another navigation started, or a stop.
Step Cancelled(uint64_t navigation) { return {Step::Cancelled, navigation}; }
// The next of the messages the host posted at cancelled ends arrives: they
// come in the order they were posted.
Step Turn() { return {Step::Turn}; }
// The host called the engine to navigate; the start is still to come.
Step Requested() { return {Step::Requested}; }
Step Refused() { return {Step::Refused}; }
// The bound of the host's request `request` (1: its first) passes.
Step Lapse(uint64_t request) { return {Step::Lapse, request}; }
// A reply to a request of the page loaded first.
Step Reply(const wchar_t* statement) { return {Step::Reply, 0, statement}; }
// A reply to a request of the page shown at that step.
Step ReplyShown(const wchar_t* statement) { return {Step::ReplyShown, 0, statement}; }
Step Host(const wchar_t* statement) { return {Step::Host, 0, statement}; }
// Marks the point between two steps in what ran.
Step Note(const wchar_t* text) { return {Step::Note, 0, text}; }

struct Outcome {
  // In the order they ran; "end N": the project's end-of-load script ran for
  // the end of navigation N ("end owed": when a request lapsed or was
  // refused); "loaded N": its DOMContentLoaded script ran for the content of
  // navigation N's document; "layout": the page area is laid out.
  std::vector<std::wstring> ran;
  size_t dropped = 0;
};

// Starts on the application's page, loaded by navigation 1, unless `blank`:
// then on nothing shown yet.
Outcome Play(const std::vector<Step>& steps, bool blank = false) {
  ShownDocument shown;
  if (!blank) {
    shown.NavigationStarted(1);
    shown.Committed(1, L"file:///index.html", true);
    shown.NavigationEnded(1);
  }
  const uint64_t first = shown.Serial();
  std::deque<std::pair<uint64_t, uint64_t>> turns;  // posted: the wait's number, the navigation it ended
  std::vector<uint64_t> requests;
  Outcome outcome;
  auto routed = [&](Route route, const wchar_t* statement) {
    if (route == Route::Run) outcome.ran.push_back(statement);
    if (route == Route::Dropped) ++outcome.dropped;
  };
  auto take = [&](const ShownDocument::Released& released, const std::wstring& ended) {
    if (released.layOut) outcome.ran.push_back(L"layout");
    outcome.ran.insert(outcome.ran.end(), released.replies.begin(), released.replies.end());
    if (released.endOfLoad) outcome.ran.push_back(L"end " + ended);
    outcome.ran.insert(outcome.ran.end(), released.hostStatements.begin(), released.hostStatements.end());
    outcome.dropped += released.hostStatementsDropped;
  };
  for (const Step& step : steps) {
    const std::wstring number = std::to_wstring(step.navigation);
    switch (step.kind) {
      case Step::Start: shown.NavigationStarted(step.navigation); break;
      case Step::Requested: requests.push_back(shown.NavigationRequested()); break;
      case Step::Refused: take(shown.NavigationRefused(), L"owed"); break;
      case Step::Lapse: take(shown.RequestLapsed(requests.at(step.navigation - 1)), L"owed"); break;
      case Step::Commit:
      case Step::CommitStranger: {
        const bool own = step.kind == Step::Commit;
        const auto dropped = shown.Committed(step.navigation, own ? L"file:///second.html" : L"https://site.example/", own);
        outcome.dropped += dropped.replies + dropped.hostStatements;
        break;
      }
      case Step::Loaded: {
        const ShownDocument::Released released = shown.ContentLoaded(step.navigation);
        if (released.layOut) outcome.ran.push_back(L"layout");
        if (released.contentLoaded) outcome.ran.push_back(L"loaded " + number);
        take({.replies = released.replies, .hostStatements = released.hostStatements,
              .hostStatementsDropped = released.hostStatementsDropped},
             number);
        break;
      }
      case Step::End:
      case Step::Cancelled: {
        const ShownDocument::Released released = shown.NavigationEnded(step.navigation, step.kind == Step::Cancelled);
        if (released.awaitTurn) turns.emplace_back(released.turn, step.navigation);
        take(released, number);
        break;
      }
      case Step::Turn:
        if (turns.empty()) break;
        take(shown.TurnPassed(turns.front().first), std::to_wstring(turns.front().second));
        turns.pop_front();
        break;
      case Step::Reply: routed(shown.Route(first, step.statement), step.statement); break;
      case Step::ReplyShown: routed(shown.Route(shown.Serial(), step.statement), step.statement); break;
      case Step::Host: routed(shown.RouteHostStatement(step.statement), step.statement); break;
      case Step::Note: outcome.ran.push_back(step.statement); break;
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
      {"a reply to the page shown waits while a navigation started before its commit is pending; the "
       "end-of-load script runs once, at the end of that one",
       {Start(2), Start(3), Commit(2), ReplyShown(L"r"), End(2), End(3)},
       {L"r", L"end 3"},
       0},
      {"another site commits: everything held is dropped, and what comes later",
       {Start(2), Reply(L"r"), Host(L"h"), CommitStranger(2), Host(L"h2"), End(2), Host(L"h3")},
       {L"end 2"},
       4},
      {"a fragment or a 204 that ends while an earlier navigation is pending releases nothing",
       {Start(2), Reply(L"r"), Host(L"h"), Start(3), End(3), CommitStranger(2)},
       {},
       2},
      {"two pending that end without a document: released at the last end",
       {Start(2), Start(3), Reply(L"r"), Host(L"h"), End(2), End(3)},
       {L"r", L"end 3", L"h"},
       0},
      {"a commit ends the navigations started before it",
       {Start(2), Start(3), Host(L"h"), Commit(3), End(3), Host(L"h2")},
       {L"end 3", L"h", L"h2"},
       0},
      {"one started while another commits stays pending",
       {Start(2), Start(3), Commit(2), End(2), Host(L"h"), CommitStranger(3)},
       {},
       1},
      // The engine leaves open whether a superseded navigation's cancelled end
      // comes before or after the next one's start.
      {"a cancelled end before the next start releases nothing: the next page is another site's",
       {Start(2), Commit(2), Host(L"h"), Cancelled(2), Host(L"h2"), Start(3), Turn(), CommitStranger(3)},
       {},
       2},
      {"a cancelled end after the next start releases nothing either",
       {Start(2), Commit(2), Host(L"h"), Start(3), Cancelled(2), Turn(), CommitStranger(3)},
       {},
       1},
      {"a cancelled end with no navigation after it (a stop) releases everything a turn later",
       {Start(2), Commit(2), Host(L"h"), Cancelled(2), Host(L"h2"), ReplyShown(L"r"), Turn(), Host(L"h3")},
       {L"r", L"end 2", L"h", L"h2", L"h3"},
       0},
      {"the next start brings no document: its end releases what was held, with the end-of-load script once",
       {Start(2), Commit(2), Host(L"h"), Cancelled(2), Start(3), Turn(), End(3)},
       {L"end 3", L"h"},
       0},
      {"the host's own navigation is pending from its call, before the engine tells its start",
       {Start(2), Commit(2), Loaded(2), Requested(), Cancelled(2), Turn(), Host(L"h"), Start(3), CommitStranger(3)},
       {L"loaded 2"},
       1},
      {"a call of the host's that the engine refused leaves nothing pending",
       {Requested(), Host(L"h"), Refused(), Host(L"h2")},
       {L"h", L"h2"},
       0},
      {"a fragment navigation during the load runs the end-of-load script at the load's end only",
       {Start(2), Commit(2), Loaded(2), Start(3), End(3), Host(L"h"), End(2)},
       {L"loaded 2", L"h", L"end 2"},
       0},
      // Every cancelled end waits, whichever navigation it ends.
      {"the page's navigation that never brought a document, cancelled before the next start: nothing reaches "
       "the next site's page",
       {Start(2), Host(L"h"), Cancelled(2), Host(L"h2"), Start(3), Turn(), CommitStranger(3)},
       {},
       2},
      {"the page's navigation that never brought a document, cancelled after the next start",
       {Start(2), Host(L"h"), Start(3), Cancelled(2), Turn(), CommitStranger(3)},
       {},
       1},
      {"a navigation that never brought a document, stopped: its end is released once the wait ends",
       {Start(2), ReplyShown(L"r"), Cancelled(2), Host(L"h"), Turn()},
       {L"r", L"end 2", L"h"},
       0},
      {"a superseded navigation's late cancelled end waits too",
       {Start(2), Start(3), Commit(3), End(3), Cancelled(2), Host(L"h"), Start(4), Turn(), CommitStranger(4)},
       {L"end 3"},
       1},
      {"a worker's reply that lands between the cancelled end and the next start is held like the rest",
       {Start(2), Commit(2), Loaded(2), Cancelled(2), ReplyShown(L"r"), Host(L"h"), Start(3), Turn(),
        CommitStranger(3)},
       {L"loaded 2"},
       2},
      {"the message of a wait that another start ended ends no later wait",
       {Start(2), Host(L"h"), Cancelled(2), Start(3), Cancelled(3), Host(L"h2"), Turn(), Start(4), Turn(),
        CommitStranger(4)},
       {},
       2},
      // A call the engine accepted but never starts (the address already
      // shown, a history step with no history) holds nothing past its bound.
      {"a requested navigation that never starts: what waited reaches the page shown at its bound",
       {Requested(), ReplyShown(L"r"), Host(L"h"), Lapse(1), Host(L"h2")},
       {L"r", L"h", L"h2"},
       0},
      {"the bound of a request that started, or of an earlier request, ends nothing",
       {Requested(), Requested(), Host(L"h"), Lapse(1), Start(2), Lapse(2), CommitStranger(2)},
       {},
       1},
      {"the page's load ends while a request that never starts is pending: its end-of-load script runs at the "
       "bound",
       {Start(2), Commit(2), Loaded(2), Requested(), End(2), Host(L"h"), Lapse(1)},
       {L"loaded 2", L"end owed", L"h"},
       0},
      {"a failed renderer's reload is pending from the failure: the reloaded page gets the host's statements, "
       "the replies go with the page that failed",
       {Requested(), ReplyShown(L"r"), Host(L"h"), Start(2), Commit(2), Loaded(2)},
       {L"loaded 2", L"h"},
       1},
      {"a fragment navigation that cancels the load, its start after the cancelled end",
       {Start(2), Commit(2), Loaded(2), Cancelled(2), Start(3), Turn(), End(3)},
       {L"loaded 2", L"end 3"},
       0},
      {"a fragment navigation that cancels the load, its start before the cancelled end",
       {Start(2), Commit(2), Loaded(2), Start(3), Cancelled(2), End(3)},
       {L"loaded 2", L"end 3"},
       0},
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

// The page area waits for the first page's content, not for its whole load
// (a picture that never ends would keep the window empty for good); an engine
// that tells no content loaded, or a first navigation that brings no page,
// lays it out at the navigation's end.
TEST(ShownDocumentTest, ThePageAreaIsLaidOutOnceAtTheFirstPagesContent) {
  struct Row {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::wstring> ran;
  };
  const Row rows[] = {
      {"at DOMContentLoaded, long before the load ends",
       {Start(1), Commit(1), Loaded(1), End(1), Start(2), Commit(2), Loaded(2)},
       {L"layout", L"loaded 1", L"end 1", L"loaded 2"}},
      {"at the navigation's end on an engine without DOMContentLoaded", {Start(1), Commit(1), End(1)}, {L"layout", L"end 1"}},
      {"a first navigation that fails before any document", {Start(1), End(1)}, {L"layout", L"end 1"}},
      {"not at a superseded document's late DOMContentLoaded",
       {Start(1), Commit(1), Start(2), Commit(2), Loaded(1), Loaded(2)},
       {L"layout", L"loaded 2"}},
      {"not at the cancelled end of a navigation before the first document, its start before the end",
       {Start(1), Start(2), Cancelled(1), Note(L"cancelled"), Commit(2), Loaded(2)},
       {L"cancelled", L"layout", L"loaded 2"}},
      {"not at the cancelled end of a navigation before the first document, its start after the end",
       {Start(1), Cancelled(1), Start(2), Turn(), Note(L"turn"), Commit(2), Loaded(2)},
       {L"turn", L"layout", L"loaded 2"}},
      {"a first navigation cancelled with none after it: once the wait ends", {Start(1), Cancelled(1), Turn()},
       {L"layout", L"end 1"}},
      {"not at the end of a navigation that brought none while another is pending",
       {Start(1), Start(2), End(1), Note(L"ended"), Commit(2), Loaded(2)},
       {L"ended", L"layout", L"loaded 2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Play(row.steps, true).ran, row.ran);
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
  for (wchar_t last : {L'a', L'b', L'c', L'd'}) shown.RouteHostStatement(large + last);
  EXPECT_EQ(overflowLines(), 2);
  released = shown.ContentLoaded(2).hostStatements;
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].back(), L'd');

  // One statement beyond the size is still held, alone: it is not a growing list.
  const std::wstring huge(ShownDocument::kHeldHostCharacters * 2, L'y');
  shown.NavigationStarted(3);
  shown.RouteHostStatement(huge);
  shown.Committed(3, L"file:///third.html", true);
  released = shown.ContentLoaded(3).hostStatements;
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].size(), huge.size());
  EXPECT_EQ(overflowLines(), 2);
}

// Replies held while a navigation is pending keep the host statements'
// bounds; each list keeps its newest statement whatever its size.
TEST(ShownDocumentTest, FewHeldStatementsAndRepliesAreKeptAsTheBoundsSay) {
  const size_t half = ShownDocument::kHeldHostCharacters / 2 + 1;
  struct Row {
    const char* name;
    std::vector<size_t> sizes;
    std::vector<size_t> kept;  // indices into sizes
  };
  const Row rows[] = {
      {"one statement", {10}, {0}},
      {"one statement beyond the size", {ShownDocument::kHeldHostCharacters * 2}, {0}},
      {"two statements within the bounds", {10, 20}, {0, 1}},
      {"two statements beyond the size together: the newer stays", {half, half}, {1}},
  };
  for (const bool replies : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (replies ? " (replies)" : " (host statements)"));
      ShownDocument shown;
      shown.NavigationStarted(1);
      shown.Committed(1, L"file:///index.html", true);
      shown.NavigationStarted(2);
      std::vector<std::wstring> sent;
      for (size_t size : row.sizes) {
        sent.push_back(std::wstring(size, static_cast<wchar_t>(L'a' + sent.size())));
        EXPECT_EQ(replies ? shown.Route(shown.Serial(), sent.back()) : shown.RouteHostStatement(sent.back()), Route::Held);
      }
      shown.ContentLoaded(1);
      const ShownDocument::Released released = shown.NavigationEnded(2);
      std::vector<std::wstring> expected;
      for (size_t index : row.kept) expected.push_back(sent[index]);
      EXPECT_EQ(replies ? released.replies : released.hostStatements, expected);
    }
  }
  ShownDocument shown;
  shown.NavigationStarted(1);
  for (size_t i = 0; i <= ShownDocument::kHeldHostStatements; ++i) shown.Route(0, L"r" + std::to_wstring(i));
  const std::vector<std::wstring> released = shown.NavigationEnded(1).replies;
  ASSERT_EQ(released.size(), ShownDocument::kHeldHostStatements);
  EXPECT_EQ(released.front(), L"r1");
}

// The second instance was told its hand-over was taken: a drop that comes
// later says why in the log.
TEST(ShownDocumentTest, AHeldHandOverThatIsDroppedLaterIsLoggedWithItsReason) {
  test::LogCapture log;
  {
    ShownDocument shown;
    shown.NavigationStarted(1);
    EXPECT_EQ(shown.RouteHostStatement(L"s1", L"hand-over one"), Route::Held);
    shown.Committed(1, L"https://site.example/", false);
    EXPECT_TRUE(log.Contains(L"Host statement dropped, another site's page is shown: hand-over one"));

    shown.NavigationStarted(2);
    shown.RouteHostStatement(L"s2", L"hand-over two");
    for (size_t i = 0; i < ShownDocument::kHeldHostStatements; ++i) shown.RouteHostStatement(L"h");
    EXPECT_TRUE(log.Contains(L"Host statement dropped, the held statements passed their bound: hand-over two"));

    shown.RouteHostStatement(L"s3", L"hand-over three");
    EXPECT_EQ(shown.RouteHostStatement(L"s4"), Route::Held);
  }
  EXPECT_TRUE(log.Contains(L"Host statement dropped, the window closed first: hand-over three"));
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
