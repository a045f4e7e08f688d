#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qh {

// The main browser's documents as the host tells them apart, so that a reply
// reaches the document that asked and no other, and what the host sends on its
// own reaches only the application's pages. A document counts from the moment
// it commits (the engine's ContentLoading), never from a navigation's start: a
// navigation that ends in a download, a 204 answer or a cancel leaves the
// document shown as it was. Its trust is decided once, at the commit, from the
// address it was loaded from; history.replaceState cannot change it later.
// Used on the window's thread only.
class ShownDocument {
public:
  // What the host holds of its own statements, and of replies, whatever keeps
  // the page from being ready (a navigation that never answers, a page that
  // never loads): past either bound the oldest go.
  static constexpr size_t kHeldHostStatements = 256;
  static constexpr size_t kHeldHostCharacters = size_t{1} << 20;

  ShownDocument() = default;
  ShownDocument(const ShownDocument&) = delete;
  ShownDocument& operator=(const ShownDocument&) = delete;
  ~ShownDocument();

  // The document's number, counted from 1; 0 before the first commit.
  uint64_t Serial() const { return serial_; }
  // The document shown is one of the application's own pages.
  bool Trusted() const { return trusted_; }
  // The address the document shown was loaded from.
  const std::wstring& LoadedFrom() const { return loadedFrom_; }

  void NavigationStarted(uint64_t navigation);

  struct Dropped {
    size_t replies = 0;
    size_t hostStatements = 0;
  };
  // A new document is shown: the replies held for the one before are dropped;
  // the host's statements held go on to it when it is one of the application's
  // pages (they run once it is ready) and are dropped otherwise.
  Dropped Committed(uint64_t navigation, std::wstring address, bool trusted);
  // The document shown has a new address (a link to a part of it, pushState,
  // replaceState): its messages carry that one from now on.
  void AddressChanged(std::wstring address);

  struct Released {
    std::vector<std::wstring> replies;         // to run now
    std::vector<std::wstring> hostStatements;  // to run now, after the project's script of the moment
    size_t hostStatementsDropped = 0;          // the page shown is not the application's
    // The project's end-of-load script runs for this completion: it ended the
    // load of the document shown, or brought none once that had loaded.
    bool endOfLoad = false;
    // The project's DOMContentLoaded script runs: the content loaded is the
    // document shown's, not that of one a later commit superseded.
    bool contentLoaded = false;
    // The page area is laid out now: the first document's content has
    // loaded, or its navigation ended, or a navigation ended before any
    // document with none pending after it.
    bool layOut = false;
    // Nothing is released until the engine's messages already queued have
    // shown whether another navigation started: call TurnPassed(turn) from a
    // message of the window's own, posted now.
    bool awaitTurn = false;
    uint64_t turn = 0;
  };
  // The host asked the engine to navigate, for itself or for the page (a
  // menu, "open here", a reload, the bridge's navigations): the navigation
  // counts as pending from the call, before the engine tells its start; a
  // refused call takes that back, and releases what waited for it. Returns
  // the request's number, for its bound.
  uint64_t NavigationRequested();
  Released NavigationRefused();
  // The engine told no start within the bound the host gives request
  // `request`: it may start nothing for the address already shown or a
  // history step with no history. The request stops counting as pending and
  // what waited for it goes to the page still shown. A later request keeps
  // its own bound.
  Released RequestLapsed(uint64_t request);
  // A navigation the host asked for has not started yet.
  bool StartAwaited() const { return requested_; }
  // The document that `navigation` brought has its content loaded: its own
  // scripts have run and defined their hooks, so it is ready for the host's
  // statements, which are released unless another navigation is pending.
  Released ContentLoaded(uint64_t navigation);
  // A navigation ended, whatever its outcome (`cancelled`: the engine ended it
  // because another started or it was stopped). Once no navigation is pending
  // any more, what was held for the document shown is released. The end of
  // the navigation that brought the document makes it ready too, for an
  // engine that tells no content loaded.
  Released NavigationEnded(uint64_t navigation, bool cancelled = false);
  // The engine's messages queued at cancelled end `turn` have run: unless a
  // navigation started meanwhile, or a later wait replaced this one, that
  // end is released.
  Released TurnPassed(uint64_t turn);

  // A message that says it came from `source` came from the document shown:
  // the address it was loaded from or one it moved to since. Two documents
  // loaded from one address cannot be told apart this way.
  bool Shows(std::wstring_view source) const;

  enum class ReplyRoute { Run, Held, Dropped };
  // Where a reply to a request of document `document` goes: it runs when that
  // document is shown and no navigation is pending; it is held while one is
  // pending (this keeps it, within the bounds); it is dropped when another
  // document is shown.
  ReplyRoute Route(uint64_t document, const std::wstring& statement);
  // Where a statement the host sends on its own goes: it runs in one of the
  // application's pages once that is ready and no navigation is pending; it is
  // held before the first page, while a navigation is pending or while the page
  // is still loading (this keeps it, within the bounds); it is dropped when the
  // page shown is another's. `what` names what it carries for the log line
  // of a drop that comes after it was held (empty: no line of its own).
  ReplyRoute RouteHostStatement(const std::wstring& statement, std::wstring_view what = {});

private:
  // Enough for a page that moves between a few addresses of its own; one that
  // moves on and on keeps its latest.
  static constexpr size_t kAddressesKept = 16;
  // Navigations a commit superseded whose late end is still to come.
  static constexpr size_t kSupersededKept = 16;

  struct HeldStatement {
    std::wstring statement;
    std::wstring what;
  };
  // Held statements within the bounds, the newest always kept: it is one
  // statement, not a growing list.
  struct HeldList {
    std::deque<HeldStatement> statements;
    size_t characters = 0;
    bool overflowLogged = false;
    // Pushes, then returns those that the bounds pushed out.
    std::vector<HeldStatement> Push(HeldStatement held);
    std::vector<HeldStatement> Take();
  };

  bool Pending() const { return !pending_.empty() || requested_ || awaitingTurn_; }
  std::vector<std::wstring> TakeHostStatements();
  size_t DropHostStatements(std::wstring_view reason);
  Released Release(bool replies);
  Released ReleaseAtEnd(bool endsLoad);
  bool LayOutOnce();

  uint64_t serial_ = 0;
  bool trusted_ = false;
  bool ready_ = false;
  bool laidOut_ = false;
  std::optional<uint64_t> committedBy_;
  // The navigation that brought the document shown has ended.
  bool committedEnded_ = false;
  // A cancelled end waits for the engine's messages queued with it; the
  // number of that wait, and whether its end runs the end-of-load script.
  bool awaitingTurn_ = false;
  uint64_t turn_ = 0;
  bool turnEndsLoad_ = false;
  // The end of the document's load came while a navigation was pending: the
  // end-of-load script is still owed to it should that one bring nothing.
  bool endOfLoadOwed_ = false;
  // The host called the engine to navigate; the engine has not told a start
  // since. The number of the latest call.
  bool requested_ = false;
  uint64_t request_ = 0;
  std::wstring loadedFrom_;
  std::vector<std::wstring> addresses_;
  // In the order they started: a commit ends those that started before it.
  std::vector<uint64_t> pending_;
  std::vector<uint64_t> superseded_;
  HeldList heldReplies_;
  HeldList heldHostStatements_;
};

}  // namespace qh
