/*
 * Reads and writes the search options and drives a running search through the engine's find
 * object. Start passes the options together with a completion handler; FindNext, FindPrevious and
 * Stop then move through the matches or end the search. The match index and match count are read
 * on demand, and their change events are wired through the event table.
 */
#include "browser/wrappers/find.h"

namespace qh {

TCoreWebView2FindOptions::TCoreWebView2FindOptions(ICoreWebView2FindOptions* aBaseIntf) : TWVWrapper(aBaseIntf) {}

// The trailing 1 names the interface version the member goes through, as Intf<1>() does in the
// calls below.
QH_WV_PROPERTY(TCoreWebView2FindOptions, wvstring, FindTerm, 1)
QH_WV_PROPERTY(TCoreWebView2FindOptions, bool, IsCaseSensitive, 1)
QH_WV_PROPERTY(TCoreWebView2FindOptions, bool, ShouldHighlightAllMatches, 1)
QH_WV_PROPERTY(TCoreWebView2FindOptions, bool, ShouldMatchWord, 1)
QH_WV_PROPERTY(TCoreWebView2FindOptions, bool, SuppressDefaultFindDialog, 1)

TCoreWebView2Find::TCoreWebView2Find(ICoreWebView2Find* aBaseIntf) : TWVWrapper(aBaseIntf) {}

TCoreWebView2Find::~TCoreWebView2Find() {
  // Empties the event table before the wrapper goes, with the operation's name passed to
  // RemoveEventsGuarded.
  RemoveEventsGuarded(L"TCoreWebView2Find.RemoveAllEvents", [this] { FEvents.RemoveAll(*this); });
}

// -1 is what the read yields when the engine gives no index, matching the header's no-active-match
// value.
QH_WV_READ(TCoreWebView2Find, int32_t, ActiveMatchIndex, 1, -1)
QH_WV_READ(TCoreWebView2Find, int32_t, MatchCount, 1)

bool TCoreWebView2Find::AddAllBrowserEvents(IWVBrowserEvents* aBrowserComponent) {
  // Subscribes both match events for aBrowserComponent; the result is whatever FEvents.AddAll
  // reports.
  return FEvents.AddAll(*this, aBrowserComponent);
}

// The options and the handler go to the engine as the caller gave them.
bool TCoreWebView2Find::Start(ICoreWebView2FindOptions* options, ICoreWebView2FindStartCompletedHandler* handler) {
  return EngineCall(Intf<1>(), &ICoreWebView2Find::Start, options, handler);
}

bool TCoreWebView2Find::FindNext() { return EngineCall(Intf<1>(), &ICoreWebView2Find::FindNext); }

bool TCoreWebView2Find::FindPrevious() { return EngineCall(Intf<1>(), &ICoreWebView2Find::FindPrevious); }

bool TCoreWebView2Find::Stop() { return EngineCall(Intf<1>(), &ICoreWebView2Find::Stop); }

}  // namespace qh
