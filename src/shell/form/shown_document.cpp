#include "shell/form/shown_document.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "common/log.h"

namespace qh {
namespace {

constexpr std::wstring_view kStrangerShown = L"another site's page is shown";

void LogHeldDropped(std::wstring_view reason, const std::wstring& what) {
  if (!what.empty()) DebugLog(L"Host statement dropped, " + std::wstring(reason) + L": " + what);
}

std::wstring BoundText() {
  return std::to_wstring(ShownDocument::kHeldHostStatements) + L" statements or " +
         std::to_wstring(ShownDocument::kHeldHostCharacters) + L" characters";
}

}  // namespace

// What a hand-over still held when the window goes never reaches the page;
// the second instance was told it was taken.
ShownDocument::~ShownDocument() {
  for (const HeldStatement& held : heldHostStatements_.statements) LogHeldDropped(L"the window closed first", held.what);
}

// A flag, not a count: the engine tells no start of a navigation that another
// replaced before it began, and a count would then wait for ever.
uint64_t ShownDocument::NavigationRequested() {
  requested_ = true;
  return ++request_;
}

ShownDocument::Released ShownDocument::NavigationRefused() {
  requested_ = false;
  return ReleaseAtEnd(false);
}

ShownDocument::Released ShownDocument::RequestLapsed(uint64_t request) {
  if (!requested_ || request != request_) return {};
  requested_ = false;
  return ReleaseAtEnd(false);
}

// A redirect starts its navigation again under the same number. A start is
// what the turn after a cancelled end waited to see: that end's document is
// being left, and what was held waits for the next one.
void ShownDocument::NavigationStarted(uint64_t navigation) {
  awaitingTurn_ = false;
  if (std::find(pending_.begin(), pending_.end(), navigation) != pending_.end()) return;
  pending_.push_back(navigation);
  requested_ = false;
}

ShownDocument::Dropped ShownDocument::Committed(uint64_t navigation, std::wstring address, bool trusted) {
  // The navigation that brought the document before may not have ended yet:
  // its late end belongs to no document shown.
  if (committedBy_ && *committedBy_ != navigation && !committedEnded_) superseded_.push_back(*committedBy_);
  ++serial_;
  trusted_ = trusted;
  ready_ = false;
  awaitingTurn_ = false;
  endOfLoadOwed_ = false;
  heldReplies_.overflowLogged = heldHostStatements_.overflowLogged = false;
  committedBy_ = navigation;
  committedEnded_ = false;
  loadedFrom_ = std::move(address);
  addresses_.assign(1, loadedFrom_);
  // The navigations that started before this one can no longer bring a
  // document, though their end may still come; one started meanwhile is
  // still pending.
  auto committed = std::find(pending_.begin(), pending_.end(), navigation);
  if (committed != pending_.end()) {
    superseded_.insert(superseded_.end(), pending_.begin(), committed);
    pending_.erase(pending_.begin(), committed + 1);
  }
  if (superseded_.size() > kSupersededKept)
    superseded_.erase(superseded_.begin(), superseded_.end() - kSupersededKept);
  Dropped dropped{heldReplies_.Take().size(), 0};
  if (!trusted) dropped.hostStatements = DropHostStatements(kStrangerShown);
  return dropped;
}

void ShownDocument::AddressChanged(std::wstring address) {
  if (Shows(address)) return;
  if (addresses_.size() >= kAddressesKept) addresses_.erase(addresses_.begin() + 1);
  addresses_.push_back(std::move(address));
}

// DOMContentLoaded of an earlier document can come late; only the one shown
// counts. Replies wait for navigations, not for content: they stay held.
ShownDocument::Released ShownDocument::ContentLoaded(uint64_t navigation) {
  if (committedBy_ != navigation) return {};
  ready_ = true;
  Released released = Release(false);
  released.contentLoaded = true;
  released.layOut = LayOutOnce();
  return released;
}

// The end-of-load script runs once, at the end of the document's own load: a
// link to a part of the page, a 204 or a download that ends while the page
// still loads would run it mid-load; the end of a navigation that a commit
// superseded says nothing of the document shown; and the shown document's
// end while another navigation is pending belongs to a document being left
// (the script runs at that one's end should it bring no document).
// A cancelled end, whichever navigation it ends, may come before the start of
// the navigation that cancelled it: the engine would run what is released now
// in that navigation's document, which may be another site's, so it waits
// until the engine's messages queued with it have run.
// The page area is laid out at the end of a document's own navigation,
// cancelled or not.
ShownDocument::Released ShownDocument::NavigationEnded(uint64_t navigation, bool cancelled) {
  std::erase(pending_, navigation);
  const bool broughtShown = committedBy_ == navigation;
  const bool superseded = std::erase(superseded_, navigation) > 0;
  if (broughtShown) ready_ = committedEnded_ = true;
  const bool endsLoad = broughtShown || (!superseded && (committedEnded_ || !committedBy_));
  const bool layOut = broughtShown && LayOutOnce();
  Released released;
  if (cancelled && !Pending()) {
    awaitingTurn_ = true;
    turnEndsLoad_ = endsLoad;
    released.awaitTurn = true;
    released.turn = ++turn_;
  } else {
    released = ReleaseAtEnd(endsLoad);
  }
  released.layOut = released.layOut || layOut;
  return released;
}

ShownDocument::Released ShownDocument::TurnPassed(uint64_t turn) {
  if (!awaitingTurn_ || turn != turn_) return {};
  awaitingTurn_ = false;
  return ReleaseAtEnd(turnEndsLoad_);
}

// What an end releases once nothing is pending; the end-of-load script it
// would run while another navigation is pending is owed to the page until
// that one brings a document or ends. Before the first document, with nothing
// pending none is coming: the page area shows what there is.
ShownDocument::Released ShownDocument::ReleaseAtEnd(bool endsLoad) {
  if (Pending()) {
    endOfLoadOwed_ = endOfLoadOwed_ || endsLoad;
    return {};
  }
  Released released = Release(true);
  released.layOut = !committedBy_ && LayOutOnce();
  released.endOfLoad = endsLoad || std::exchange(endOfLoadOwed_, false);
  endOfLoadOwed_ = false;
  return released;
}

// A link to a part of the page or a 204 that ends while an earlier navigation
// is still pending releases nothing held for that one.
ShownDocument::Released ShownDocument::Release(bool replies) {
  Released released;
  if (Pending()) return released;
  if (replies)
    for (HeldStatement& held : heldReplies_.Take()) released.replies.push_back(std::move(held.statement));
  if (!ready_) return released;
  if (trusted_)
    released.hostStatements = TakeHostStatements();
  else
    released.hostStatementsDropped = DropHostStatements(kStrangerShown);
  return released;
}

bool ShownDocument::LayOutOnce() { return !std::exchange(laidOut_, true); }

bool ShownDocument::Shows(std::wstring_view source) const {
  return std::find(addresses_.begin(), addresses_.end(), source) != addresses_.end();
}

ShownDocument::ReplyRoute ShownDocument::Route(uint64_t document, const std::wstring& statement) {
  if (document != serial_) return ReplyRoute::Dropped;
  if (!Pending()) return ReplyRoute::Run;
  if (!heldReplies_.Push({statement, {}}).empty() && !std::exchange(heldReplies_.overflowLogged, true))
    DebugLog(L"Replies held while a navigation is pending passed the bound (" + BoundText() +
             L"): the oldest are dropped");
  return ReplyRoute::Held;
}

// Sent while a navigation is pending, the engine would run it in whatever
// document comes next, which may be another site's: it waits to see which.
// Before the first page it waits for that one.
ShownDocument::ReplyRoute ShownDocument::RouteHostStatement(const std::wstring& statement, std::wstring_view what) {
  if (serial_ != 0 && !Pending() && !trusted_) return ReplyRoute::Dropped;
  if (serial_ != 0 && !Pending() && ready_) return ReplyRoute::Run;
  const std::vector<HeldStatement> pushedOut = heldHostStatements_.Push({statement, std::wstring(what)});
  if (!pushedOut.empty() && !std::exchange(heldHostStatements_.overflowLogged, true))
    DebugLog(L"Host statements held for a page not yet ready passed the bound (" + BoundText() +
             L"): the oldest are dropped");
  for (const HeldStatement& held : pushedOut) LogHeldDropped(L"the held statements passed their bound", held.what);
  return ReplyRoute::Held;
}

std::vector<ShownDocument::HeldStatement> ShownDocument::HeldList::Push(HeldStatement held) {
  characters += held.statement.size();
  statements.push_back(std::move(held));
  std::vector<HeldStatement> pushedOut;
  while (statements.size() > 1 && (statements.size() > kHeldHostStatements || characters > kHeldHostCharacters)) {
    characters -= statements.front().statement.size();
    pushedOut.push_back(std::move(statements.front()));
    statements.pop_front();
  }
  return pushedOut;
}

std::vector<ShownDocument::HeldStatement> ShownDocument::HeldList::Take() {
  std::vector<HeldStatement> taken(std::make_move_iterator(statements.begin()),
                                   std::make_move_iterator(statements.end()));
  statements.clear();
  characters = 0;
  return taken;
}

std::vector<std::wstring> ShownDocument::TakeHostStatements() {
  std::vector<std::wstring> taken;
  for (HeldStatement& held : heldHostStatements_.Take()) taken.push_back(std::move(held.statement));
  return taken;
}

size_t ShownDocument::DropHostStatements(std::wstring_view reason) {
  const std::vector<HeldStatement> dropped = heldHostStatements_.Take();
  for (const HeldStatement& held : dropped) LogHeldDropped(reason, held.what);
  return dropped.size();
}

}  // namespace qh
