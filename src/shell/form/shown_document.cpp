#include "shell/form/shown_document.h"

#include <algorithm>
#include <utility>

namespace qh {

void ShownDocument::NavigationStarted(uint64_t navigation) { pending_ = navigation; }

size_t ShownDocument::Committed(uint64_t navigation, std::wstring address, bool trusted) {
  ++serial_;
  trusted_ = trusted;
  loadedFrom_ = std::move(address);
  addresses_.assign(1, loadedFrom_);
  // Another navigation started meanwhile is still pending.
  if (pending_ == navigation) pending_.reset();
  const size_t dropped = held_.size();
  held_.clear();
  return dropped;
}

void ShownDocument::AddressChanged(std::wstring address) {
  if (Shows(address)) return;
  if (addresses_.size() >= kAddressesKept) addresses_.erase(addresses_.begin() + 1);
  addresses_.push_back(std::move(address));
}

std::vector<std::wstring> ShownDocument::NavigationEnded(uint64_t navigation) {
  if (pending_ != navigation) return {};
  pending_.reset();
  return std::exchange(held_, {});
}

bool ShownDocument::Shows(std::wstring_view source) const {
  return std::find(addresses_.begin(), addresses_.end(), source) != addresses_.end();
}

ShownDocument::ReplyRoute ShownDocument::Route(uint64_t document, const std::wstring& statement) {
  if (document != serial_) return ReplyRoute::Dropped;
  if (!pending_) return ReplyRoute::Run;
  held_.push_back(statement);
  return ReplyRoute::Held;
}

}  // namespace qh
