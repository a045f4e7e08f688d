#include "shell/form/shown_document.h"

#include <algorithm>
#include <utility>

namespace qh {

// A redirect starts its navigation again under the same number.
void ShownDocument::NavigationStarted(uint64_t navigation) {
  if (std::find(pending_.begin(), pending_.end(), navigation) == pending_.end()) pending_.push_back(navigation);
}

ShownDocument::Dropped ShownDocument::Committed(uint64_t navigation, std::wstring address, bool trusted) {
  ++serial_;
  trusted_ = trusted;
  loaded_ = false;
  committedBy_ = navigation;
  loadedFrom_ = std::move(address);
  addresses_.assign(1, loadedFrom_);
  // The navigations that started before this one can no longer bring a
  // document; one started meanwhile is still pending.
  auto committed = std::find(pending_.begin(), pending_.end(), navigation);
  if (committed != pending_.end()) pending_.erase(pending_.begin(), committed + 1);
  Dropped dropped{std::exchange(heldReplies_, {}).size(), 0};
  if (!trusted) dropped.hostStatements = std::exchange(heldHostStatements_, {}).size();
  return dropped;
}

void ShownDocument::AddressChanged(std::wstring address) {
  if (Shows(address)) return;
  if (addresses_.size() >= kAddressesKept) addresses_.erase(addresses_.begin() + 1);
  addresses_.push_back(std::move(address));
}

ShownDocument::Released ShownDocument::NavigationEnded(uint64_t navigation) {
  std::erase(pending_, navigation);
  if (committedBy_ == navigation) loaded_ = true;
  Released released;
  // A link to a part of the page or a 204 that ends while an earlier
  // navigation is still pending releases nothing held for that one.
  if (!pending_.empty()) return released;
  released.replies = std::exchange(heldReplies_, {});
  if (!loaded_) return released;
  if (trusted_)
    released.hostStatements = std::exchange(heldHostStatements_, {});
  else
    released.hostStatementsDropped = std::exchange(heldHostStatements_, {}).size();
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
ShownDocument::ReplyRoute ShownDocument::RouteHostStatement(const std::wstring& statement) {
  if (pending_.empty() && !trusted_) return ReplyRoute::Dropped;
  if (pending_.empty() && loaded_) return ReplyRoute::Run;
  heldHostStatements_.push_back(statement);
  return ReplyRoute::Held;
}

}  // namespace qh
