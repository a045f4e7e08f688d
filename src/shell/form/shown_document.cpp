#include "shell/form/shown_document.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "common/log.h"

namespace qh {

// A redirect starts its navigation again under the same number.
void ShownDocument::NavigationStarted(uint64_t navigation) {
  if (std::find(pending_.begin(), pending_.end(), navigation) == pending_.end()) pending_.push_back(navigation);
}

ShownDocument::Dropped ShownDocument::Committed(uint64_t navigation, std::wstring address, bool trusted) {
  // The navigation that brought the document before may not have ended yet:
  // its late end belongs to no document shown.
  if (committedBy_ && *committedBy_ != navigation && !committedEnded_) superseded_.push_back(*committedBy_);
  ++serial_;
  trusted_ = trusted;
  ready_ = false;
  heldOverflowLogged_ = false;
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
  Dropped dropped{std::exchange(heldReplies_, {}).size(), 0};
  if (!trusted) dropped.hostStatements = TakeHostStatements().size();
  return dropped;
}

void ShownDocument::AddressChanged(std::wstring address) {
  if (Shows(address)) return;
  if (addresses_.size() >= kAddressesKept) addresses_.erase(addresses_.begin() + 1);
  addresses_.push_back(std::move(address));
}

// DOMContentLoaded of an earlier document can come late; only the one shown
// counts.
ShownDocument::Released ShownDocument::ContentLoaded(uint64_t navigation) {
  if (committedBy_ != navigation) return {};
  ready_ = true;
  Released released = Release();
  released.contentLoaded = true;
  return released;
}

ShownDocument::Released ShownDocument::NavigationEnded(uint64_t navigation) {
  std::erase(pending_, navigation);
  const bool broughtShown = committedBy_ == navigation;
  const bool superseded = std::erase(superseded_, navigation) > 0;
  if (broughtShown) ready_ = committedEnded_ = true;
  Released released = Release();
  // A superseded navigation's late end says nothing of the document shown:
  // its end-of-load script would run there mid-load, and again at its own end.
  released.endOfLoad = broughtShown || !superseded;
  return released;
}

// A link to a part of the page or a 204 that ends while an earlier navigation
// is still pending releases nothing held for that one.
ShownDocument::Released ShownDocument::Release() {
  Released released;
  if (!pending_.empty()) return released;
  released.replies = std::exchange(heldReplies_, {});
  if (!ready_) return released;
  if (trusted_)
    released.hostStatements = TakeHostStatements();
  else
    released.hostStatementsDropped = TakeHostStatements().size();
  return released;
}

bool ShownDocument::Shows(std::wstring_view source) const {
  return std::find(addresses_.begin(), addresses_.end(), source) != addresses_.end();
}

ShownDocument::ReplyRoute ShownDocument::Route(uint64_t document, const std::wstring& statement) {
  if (document != serial_) return ReplyRoute::Dropped;
  if (pending_.empty()) return ReplyRoute::Run;
  heldReplies_.push_back(statement);
  return ReplyRoute::Held;
}

// Sent while a navigation is pending, the engine would run it in whatever
// document comes next, which may be another site's: it waits to see which.
// Before the first page it waits for that one.
ShownDocument::ReplyRoute ShownDocument::RouteHostStatement(const std::wstring& statement) {
  if (serial_ != 0 && pending_.empty() && !trusted_) return ReplyRoute::Dropped;
  if (serial_ != 0 && pending_.empty() && ready_) return ReplyRoute::Run;
  HoldHostStatement(statement);
  return ReplyRoute::Held;
}

// The newest always stays, however long: it is one statement, not a growing list.
void ShownDocument::HoldHostStatement(const std::wstring& statement) {
  heldHostStatements_.push_back(statement);
  heldHostCharacters_ += statement.size();
  size_t dropped = 0;
  while (heldHostStatements_.size() > 1 &&
         (heldHostStatements_.size() > kHeldHostStatements || heldHostCharacters_ > kHeldHostCharacters)) {
    heldHostCharacters_ -= heldHostStatements_.front().size();
    heldHostStatements_.pop_front();
    ++dropped;
  }
  if (dropped && !std::exchange(heldOverflowLogged_, true))
    DebugLog(L"Host statements held for a page not yet ready passed the bound (" +
             std::to_wstring(kHeldHostStatements) + L" statements or " + std::to_wstring(kHeldHostCharacters) +
             L" characters): the oldest are dropped");
}

std::vector<std::wstring> ShownDocument::TakeHostStatements() {
  std::vector<std::wstring> taken(std::make_move_iterator(heldHostStatements_.begin()),
                                  std::make_move_iterator(heldHostStatements_.end()));
  heldHostStatements_.clear();
  heldHostCharacters_ = 0;
  return taken;
}

}  // namespace qh
