#pragma once
#include <cstdint>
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
  // pages (they run once it has loaded) and are dropped otherwise.
  Dropped Committed(uint64_t navigation, std::wstring address, bool trusted);
  // The document shown has a new address (a link to a part of it, pushState,
  // replaceState): its messages carry that one from now on.
  void AddressChanged(std::wstring address);

  struct Released {
    std::vector<std::wstring> replies;         // to run now
    std::vector<std::wstring> hostStatements;  // to run once the document's own load scripts have run
    size_t hostStatementsDropped = 0;          // the page shown is not the application's
  };
  // A navigation ended, whatever its outcome. Once no navigation is pending
  // any more, what was held for the document shown is released.
  Released NavigationEnded(uint64_t navigation);

  // A message that says it came from `source` came from the document shown:
  // the address it was loaded from or one it moved to since. Two documents
  // loaded from one address cannot be told apart this way.
  bool Shows(std::wstring_view source) const;

  enum class ReplyRoute { Run, Held, Dropped };
  // Where a reply to a request of document `document` goes: it runs when that
  // document is shown and no navigation is pending; it is held while one is
  // pending (this keeps it); it is dropped when another document is shown.
  ReplyRoute Route(uint64_t document, const std::wstring& statement);
  // Where a statement the host sends on its own goes: it runs in one of the
  // application's pages once that has loaded and no navigation is pending;
  // it is held while a navigation is pending or the page is still loading
  // (this keeps it); it is dropped when the page shown is another's.
  ReplyRoute RouteHostStatement(const std::wstring& statement);

private:
  // Enough for a page that moves between a few addresses of its own; one that
  // moves on and on keeps its latest.
  static constexpr size_t kAddressesKept = 16;

  uint64_t serial_ = 0;
  bool trusted_ = false;
  bool loaded_ = false;
  std::optional<uint64_t> committedBy_;
  std::wstring loadedFrom_;
  std::vector<std::wstring> addresses_;
  // In the order they started: a commit ends those that started before it.
  std::vector<uint64_t> pending_;
  std::vector<std::wstring> heldReplies_;
  std::vector<std::wstring> heldHostStatements_;
};

}  // namespace qh
