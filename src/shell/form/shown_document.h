#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qh {

// The main browser's documents as the host tells them apart, so that a reply
// reaches the document that asked and no other. A document counts from the
// moment it commits (the engine's ContentLoading), never from a navigation's
// start: a navigation that ends in a download, a 204 answer or a cancel leaves
// the document shown as it was. Its trust is decided once, at the commit, from
// the address it was loaded from; history.replaceState cannot change it later.
// Used on the window's thread only.
class ShownDocument {
public:
  // The document's number, counted from 1; 0 before the first commit.
  uint64_t Serial() const { return serial_; }
  // The document shown is one of the application's own pages.
  bool Trusted() const { return trusted_; }
  // The address the document shown was loaded from.
  const std::wstring& LoadedFrom() const { return loadedFrom_; }

  void NavigationStarted(uint64_t navigation);
  // A new document is shown: the replies held for the one before are dropped;
  // returns how many that were.
  size_t Committed(uint64_t navigation, std::wstring address, bool trusted);
  // The document shown has a new address (a link to a part of it, pushState,
  // replaceState): its messages carry that one from now on.
  void AddressChanged(std::wstring address);
  // A navigation ended, whatever its outcome. When it was the pending one and
  // no document committed, the replies held for the document shown are
  // returned, in order, to be run now.
  std::vector<std::wstring> NavigationEnded(uint64_t navigation);

  // A message that says it came from `source` came from the document shown:
  // the address it was loaded from or one it moved to since. Two documents
  // loaded from one address cannot be told apart this way.
  bool Shows(std::wstring_view source) const;

  enum class ReplyRoute { Run, Held, Dropped };
  // Where a reply to a request of document `document` goes: it runs when that
  // document is shown and no navigation is pending; it is held while one is
  // pending (this keeps it); it is dropped when another document is shown.
  ReplyRoute Route(uint64_t document, const std::wstring& statement);

private:
  // Enough for a page that moves between a few addresses of its own; one that
  // moves on and on keeps its latest.
  static constexpr size_t kAddressesKept = 16;

  uint64_t serial_ = 0;
  bool trusted_ = false;
  std::wstring loadedFrom_;
  std::vector<std::wstring> addresses_;
  std::optional<uint64_t> pending_;
  std::vector<std::wstring> held_;
};

}  // namespace qh
