/*
 * Declares the search options and the running search behind page find. An options object is filled
 * through its setters and then handed, with a completion handler, to TCoreWebView2Find::Start.
 * From then on, the match index and count are read from the engine on demand. Their changes arrive
 * through the two events once AddAllBrowserEvents has subscribed them, and the destructor removes
 * the subscriptions.
 */
#pragma once
#include <cstdint>

#include "browser/events.h"
#include "browser/handlers.h"
#include "browser/wrappers/wrapper.h"

namespace qh {

// What a search in the page looks for and how.
class TCoreWebView2FindOptions : public TWVWrapper<ICoreWebView2FindOptions> {
public:
  explicit TCoreWebView2FindOptions(ICoreWebView2FindOptions* aBaseIntf);

  wvstring FindTerm() const;
  void SetFindTerm(const wvstring& aValue);
  bool IsCaseSensitive() const;
  void SetIsCaseSensitive(bool aValue);
  bool ShouldHighlightAllMatches() const;
  void SetShouldHighlightAllMatches(bool aValue);
  bool ShouldMatchWord() const;
  void SetShouldMatchWord(bool aValue);
  // When true, the engine's own find bar stays hidden and the host drives the search through the
  // calls below.
  bool SuppressDefaultFindDialog() const;
  void SetSuppressDefaultFindDialog(bool aValue);
};

// One running search in the page, with its match events.
class TCoreWebView2Find : public TWVWrapper<ICoreWebView2Find> {
public:
  explicit TCoreWebView2Find(ICoreWebView2Find* aBaseIntf);
  ~TCoreWebView2Find();

  // -1 while there is no active match.
  int32_t ActiveMatchIndex() const;
  int32_t MatchCount() const;

  bool AddAllBrowserEvents(IWVBrowserEvents* aBrowserComponent);
  // The result of the search start arrives on handler, not in the return value.
  bool Start(ICoreWebView2FindOptions* options, ICoreWebView2FindStartCompletedHandler* handler);
  bool FindNext();
  bool FindPrevious();
  bool Stop();

private:
  using TEvents = TWVEventTable<QH_WV_EVENT(TWVWrapper<ICoreWebView2Find>, 1,
                                            TCoreWebView2FindActiveMatchIndexChangedEventHandler,
                                            ActiveMatchIndexChanged),
                                QH_WV_EVENT(TWVWrapper<ICoreWebView2Find>, 1,
                                            TCoreWebView2FindMatchCountChangedEventHandler, MatchCountChanged)>;

  TEvents FEvents;
};

}  // namespace qh
