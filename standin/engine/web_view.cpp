/*
 * Implements the web view on the message loop: navigations, document scripts, ExecuteScript, web
 * messages, DevTools calls, filters and host-side flags, recording what is asked through
 * RecordLine and taking injected results or failures from ControlState. A navigation is a shared
 * Navigation held in currentNavigation_; every posted step compares its own pointer with it, so a
 * newer navigation, Stop or Close quietly ends the older one's remaining steps. StartNavigation
 * posts NavigationStarting, then answers from a string, a fragment move or Fetch; FinishNavigation
 * commits, plays the commit events one per turn, then the load steps, then CompleteNavigation.
 * While commit events are owed, other posted work waits in afterCommitEvents_, and scripts sent
 * before a commit wait in waitingScripts_.
 */
#include "standin/engine/web_view.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <string_view>
#include <utility>

#include "common/text.h"
#include "standin/engine/controller.h"
#include "standin/engine/limits.h"
#include "standin/engine/page_script.h"
#include "standin/engine/record.h"

namespace qh::standin {
namespace {

// Every live web view by creation order, so that tests and the page script can
// name one by its index.
std::map<int, WebView*>& Registry() {
  // Created on first use; keys are creation indices, so the last entry is always the newest live
  // view.
  static std::map<int, WebView*> registry;
  return registry;
}
// Only ever increases, so an index is never reused after its view is destroyed.
int nextIndex = 0;

constexpr HRESULT kClosed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
// How long a Network.clearBrowserCache call waits before its completion handler runs.
constexpr std::chrono::milliseconds kCacheClearingTime{300};

// Null arguments compare as the empty string.
std::wstring ArgumentText(LPCWSTR text) { return text ? text : L""; }

std::wstring LowerAscii(std::wstring text) {
  // Only A to Z are folded; every other character, ASCII or not, is left as it is.
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}

// Both addresses name the same document: they differ only after a "#".
bool SameDocument(const std::wstring& target, const std::wstring& shown) {
  // The target must hold a "#"; a plain address equal to the shown one is a new fetch, not a move
  // within the document.
  const size_t hash = target.find(L'#');
  if (hash == std::wstring::npos) return false;
  // Compares the target before its "#" with the shown address before its own "#", or all of it
  // when it has none (npos counts to the end). E.g. target "a.html#x" against "a.html" or
  // "a.html#y" is true; against "b.html" it is false.
  return target.compare(0, hash, shown, 0, shown.find(L'#')) == 0;
}

// What a browser shows in the page; any other type it saves.
constexpr std::wstring_view kShownTypePrefixes[] = {L"text/", L"image/", L"audio/", L"video/"};
constexpr std::wstring_view kShownTypes[] = {L"application/json", L"application/javascript", L"application/xml",
                                             L"application/xhtml+xml", L"application/pdf", L"application/wasm"};

bool SavedNotShown(const HeaderList& headers) {
  // An attachment disposition is saved whatever the type.
  if (LowerAscii(HeaderValue(headers, L"Content-Disposition")).starts_with(L"attachment")) return true;
  std::wstring type = LowerAscii(HeaderValue(headers, L"Content-Type"));
  // Parameters after ";" and trailing spaces are dropped, e.g. "Application/Octet-Stream;
  // charset=x" becomes "application/octet-stream", which matches nothing below and so is saved.
  type = type.substr(0, type.find(L';'));
  while (!type.empty() && type.back() == L' ') type.pop_back();
  // A missing type counts as shown, as do structured XML and JSON types such as "image/svg+xml" or
  // "application/ld+json".
  if (type.empty() || type.ends_with(L"+xml") || type.ends_with(L"+json")) return false;
  for (std::wstring_view prefix : kShownTypePrefixes)
    if (type.starts_with(prefix)) return false;
  for (std::wstring_view shown : kShownTypes)
    if (type == shown) return false;
  return true;
}

}  // namespace

// Shared by every step posted for one navigation; the pointer itself identifies it, so a step
// compares currentNavigation_ against its copy to learn whether it still runs.
struct WebView::Navigation {
  UINT64 id;
  std::wstring uri;
  COREWEBVIEW2_NAVIGATION_KIND kind;
  std::optional<std::string> content;  // set for NavigateToString
  std::chrono::milliseconds delay{0};   // how long the answer takes (a page's slow link)
  bool committed = false;               // its document is shown
  // Set only when ControlState asks for the cancelled completion of the replaced navigation to
  // follow this one's NavigationStarting.
  std::optional<UINT64> cancels;        // the one it ended, told after its start
};

// A DevTools event source: the host can subscribe; a test raises its events.
class DevToolsReceiver : public ComObject<EngineStub<ICoreWebView2DevToolsProtocolEventReceiver>> {
public:
  HRESULT STDMETHODCALLTYPE add_DevToolsProtocolEventReceived(ICoreWebView2DevToolsProtocolEventReceivedEventHandler* handler,
                                                              EventRegistrationToken* token) override {
    return received_.Add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_DevToolsProtocolEventReceived(EventRegistrationToken token) override {
    return received_.Remove(token);
  }
  // Passes the raw parameters JSON to every handler currently registered on this receiver.
  void Raise(ICoreWebView2* sender, const std::wstring& parametersJson) {
    received_.Raise(sender, Make<DevToolsEventArgs>(parametersJson).get());
  }

private:
  EventList<ICoreWebView2DevToolsProtocolEventReceivedEventHandler> received_;
};

// A find session that never matches: ActiveMatchIndex stays -1, MatchCount 0, and neither change
// event is ever raised.
class FindSession : public ComObject<EngineStub<ICoreWebView2Find>> {
public:
  QH_STANDIN_GET(ActiveMatchIndex, INT32, -1)
  QH_STANDIN_GET(MatchCount, INT32, 0)
  HRESULT STDMETHODCALLTYPE add_ActiveMatchIndexChanged(ICoreWebView2FindActiveMatchIndexChangedEventHandler* handler,
                                                        EventRegistrationToken* token) override {
    return activeChanged_.Add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_ActiveMatchIndexChanged(EventRegistrationToken token) override {
    return activeChanged_.Remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_MatchCountChanged(ICoreWebView2FindMatchCountChangedEventHandler* handler,
                                                  EventRegistrationToken* token) override {
    return countChanged_.Add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_MatchCountChanged(EventRegistrationToken token) override {
    return countChanged_.Remove(token);
  }
  // The stand-in's page holds no text to search: a search finds nothing.
  HRESULT STDMETHODCALLTYPE Start(ICoreWebView2FindOptions*, ICoreWebView2FindStartCompletedHandler* handler) override {
    if (handler) {
      // The ComPtr keeps the handler alive until the posted call runs, after Start has already
      // returned.
      ComPtr<ICoreWebView2FindStartCompletedHandler> keep(handler);
      Dispatcher::Post([keep] { keep->Invoke(S_OK); });
    }
    return S_OK;
  }
  // With nothing found there is nothing to move to or stop.
  HRESULT STDMETHODCALLTYPE FindNext() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE FindPrevious() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }

private:
  EventList<ICoreWebView2FindActiveMatchIndexChangedEventHandler> activeChanged_;
  EventList<ICoreWebView2FindMatchCountChangedEventHandler> countChanged_;
};

// script_ is built from index_, so index_ must be declared before script_ for this initializer
// list to read it already set.
WebView::WebView(ComPtr<Environment> environment, Controller* controller, HWND parent, ComPtr<Profile> profile)
    : environment_(std::move(environment)),
      controller_(controller),
      profile_(std::move(profile)),
      settings_(Make<Settings>(std::wstring(L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) QuillhavenStandin/") +
                               kStandinVersion)),
      page_(parent),
      index_(nextIndex++),
      script_(PageScript::FromEnvironment(index_)) {
  // Registered before the first paint so FromIndex and FromInterface can find the view at once.
  Registry()[index_] = this;
  Repaint();
}

// After this, FromIndex with a negative index falls back to the next newest view.
WebView::~WebView() { Registry().erase(index_); }

WebView* WebView::FromIndex(int index) {
  auto& registry = Registry();
  // A negative index names the newest live view, or null when none is alive.
  if (index < 0) return registry.empty() ? nullptr : registry.rbegin()->second;
  auto found = registry.find(index);
  return found == registry.end() ? nullptr : found->second;
}

// Linear search by interface pointer identity; an interface that no live view has yields null.
WebView* WebView::FromInterface(ICoreWebView2* webView) {
  for (auto& [index, candidate] : Registry()) {
    if (static_cast<ICoreWebView2*>(candidate) == webView) return candidate;
  }
  return nullptr;
}

HRESULT WebView::Enter(const wchar_t* member, CallArguments arguments) {
  // ControlState's answer comes first, so an injected failure wins over kClosed; only when it
  // succeeds does a closed view report kClosed.
  HRESULT result = ControlState::Get().Enter(member, arguments);
  if (FAILED(result)) return result;
  return closed_ ? kClosed : S_OK;
}

void WebView::Close() {
  // Close runs once; later calls do nothing.
  if (closed_) return;
  closed_ = true;
  // Dropping the navigation makes every step already posted for it see a mismatch and stop.
  currentNavigation_.reset();
  commitEventsOwed_ = false;
  afterCommitEvents_.clear();
  // Waiting scripts are dropped without running, so their completion handlers are never called.
  waitingScripts_.clear();
  page_.Destroy();
  controller_ = nullptr;
  devToolsReceivers_.clear();
  // Emptying every event list means no handler is called by anything still in flight.
  for (EventListBase* list : eventLists_) list->clear();
}

void WebView::Repaint() {
  PageText text{source_, title_, L"none"};
  // Without an answer the last-resource line reads "none"; with one it reads e.g. "200 OK (string)
  // about:blank".
  if (lastAnswer_) {
    text.lastResource = std::to_wstring(lastAnswer_->status) + L" " + lastAnswer_->reason + L" (" +
                        lastAnswer_->source + L") " + lastAnswer_->uri;
  }
  page_.Show(text);
}

HRESULT WebView::get_Settings(ICoreWebView2Settings** settings) {
  if (!settings) return E_POINTER;
  *settings = nullptr;
  // Checks closed_ itself rather than going through Enter, so ControlState never sees this getter.
  if (closed_) return kClosed;
  return CopyOut(settings_, settings);
}

// Answers even after Close, returning the last shown address.
HRESULT WebView::get_Source(LPWSTR* uri) { return CopyOut(source_, uri); }

HRESULT WebView::Navigate(LPCWSTR uri) {
  // Enter comes before the argument check, so ControlState sees and may fail even a null or empty
  // address.
  HRESULT entered = Enter(L"ICoreWebView2::Navigate", {CallArgument(uri)});
  if (FAILED(entered)) return entered;
  if (!uri || !*uri) return E_INVALIDARG;
  RecordLine("navigate").Add("webView", int64_t{index_}).Add("uri", uri).Write();
  StartNavigation(uri, COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT, std::nullopt);
  return S_OK;
}

// Comes from the page script, so it skips Enter and ControlState; delay postpones only the fetch,
// not NavigationStarting.
void WebView::NavigateFromPage(const std::wstring& uri, std::chrono::milliseconds delay) {
  if (closed_) return;
  RecordLine("pageNavigate").Add("webView", int64_t{index_}).Add("uri", uri).Write();
  StartNavigation(uri, COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT, std::nullopt, delay);
}

void WebView::ReplaceStateFromPage(const std::wstring& uri) {
  if (closed_) return;
  RecordLine("pageReplaceState").Add("webView", int64_t{index_}).Add("uri", uri).Write();
  // Address and current history entry change without any navigation, document creation or
  // completion event.
  source_ = uri;
  if (historyIndex_ < history_.size()) history_[historyIndex_] = uri;
  Repaint();
  // false tells the host the document stayed the same.
  SourceChanged_.Raise(static_cast<ICoreWebView2*>(this), Make<SourceChangedArgs>(false).get());
  HistoryChanged_.Raise(static_cast<ICoreWebView2*>(this), Make<EmptyArgs>().get());
}

HRESULT WebView::NavigateToString(LPCWSTR htmlContent) {
  HRESULT entered = Enter(L"ICoreWebView2::NavigateToString", {CallArgument(htmlContent)});
  if (FAILED(entered)) return entered;
  // Only null is refused; an empty string navigates to an empty document.
  if (!htmlContent) return E_INVALIDARG;
  std::string content = WideToUtf8(htmlContent);
  // Only the length and a SHA-256 hash of the UTF-8 content are recorded, not the content.
  RecordLine("navigateToString")
      .Add("webView", int64_t{index_})
      .Add("length", static_cast<int64_t>(content.size()))
      .Add("sha256", Utf8ToWide(Sha256Hex(content)))
      .Write();
  // The content rides on the navigation, so it is answered as a 200 text/html page without a
  // fetch.
  StartNavigation(L"about:blank", COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT, std::move(content));
  return S_OK;
}

HRESULT WebView::NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) {
  HRESULT entered = Enter(L"ICoreWebView2_2::NavigateWithWebResourceRequest", {CallArgument(request)});
  if (FAILED(entered)) return entered;
  if (!request) return E_INVALIDARG;
  CoTaskString uri;
  // Only the request's address is read here; the navigation is then a plain new-document one.
  request->get_Uri(uri.put());
  RecordLine("navigate").Add("webView", int64_t{index_}).Add("uri", uri.str()).Write();
  StartNavigation(uri.str(), COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT, std::nullopt);
  return S_OK;
}

HRESULT WebView::Reload() {
  HRESULT entered = Enter(L"ICoreWebView2::Reload", {});
  if (FAILED(entered)) return entered;
  // Reload kind: FinishNavigation leaves history as it is for anything but a new document.
  StartNavigation(source_, COREWEBVIEW2_NAVIGATION_KIND_RELOAD, std::nullopt);
  return S_OK;
}

HRESULT WebView::GoBack() {
  HRESULT entered = Enter(L"ICoreWebView2::GoBack", {});
  // At the first entry or with no history, the result of Enter is returned and nothing moves.
  if (FAILED(entered) || historyIndex_ == 0 || history_.empty()) return entered;
  // The index moves at once, before the navigation has started or committed.
  --historyIndex_;
  StartNavigation(history_[historyIndex_], COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD, std::nullopt);
  return S_OK;
}

HRESULT WebView::GoForward() {
  HRESULT entered = Enter(L"ICoreWebView2::GoForward", {});
  // With empty history 0 + 1 >= 0 holds, so this also covers that case.
  if (FAILED(entered) || historyIndex_ + 1 >= history_.size()) return entered;
  ++historyIndex_;
  StartNavigation(history_[historyIndex_], COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD, std::nullopt);
  return S_OK;
}

HRESULT WebView::get_CanGoBack(BOOL* canGoBack) { return CopyOut(!history_.empty() && historyIndex_ > 0, canGoBack); }

HRESULT WebView::get_CanGoForward(BOOL* canGoForward) {
  return CopyOut(historyIndex_ + 1 < history_.size(), canGoForward);
}

HRESULT WebView::Stop() {
  HRESULT entered = Enter(L"ICoreWebView2::Stop", {});
  if (FAILED(entered)) return entered;
  // Without a running navigation Stop does nothing but succeed.
  if (currentNavigation_) {
    UINT64 id = currentNavigation_->id;
    // Resetting first makes the navigation's own posted steps stop before the cancelled completion
    // arrives.
    currentNavigation_.reset();
    ComPtr<WebView> self(this);
    // Queued behind any commit events still owed, so a document that already committed reports
    // them first.
    PostAfterCommitEvents(
        [self, id] { self->CompleteNavigation(id, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, 0); });
  }
  return S_OK;
}

void WebView::StartNavigation(std::wstring uri, COREWEBVIEW2_NAVIGATION_KIND kind, std::optional<std::string> content,
                              std::chrono::milliseconds delay) {
  // Ids start at 1 and never repeat within a view.
  auto navigation =
      std::make_shared<Navigation>(Navigation{++navigationCounter_, std::move(uri), kind, std::move(content), delay});
  ComPtr<WebView> self(this);
  // A navigation that starts while another runs ends the earlier one as
  // cancelled: that end comes before its start, or, under the limit, after.
  if (currentNavigation_) {
    UINT64 previous = currentNavigation_->id;
    // ControlState decides which of the two orders the cancelled completion of the earlier
    // navigation takes.
    if (ControlState::Get().CancelledCompletionAfterStart())
      navigation->cancels = previous;
    else
      PostAfterCommitEvents([self, previous] {
        self->CompleteNavigation(previous, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, 0);
      });
  }
  currentNavigation_ = navigation;
  // The whole start runs in a later turn, or after the commit events still owed, never inside the
  // caller's call.
  PostAfterCommitEvents([self, navigation] {
    auto tellCancelled = [self, navigation] {
      if (!navigation->cancels) return;
      // The cancelled completion gets a turn of its own, after this NavigationStarting.
      Dispatcher::Post([self, previous = *navigation->cancels] {
        self->CompleteNavigation(previous, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, 0);
      });
    };
    // Superseded before it started: no NavigationStarting is raised for it, but the cancellation
    // it carries is still sent.
    if (self->currentNavigation_ != navigation) return tellCancelled();
    auto args = Make<NavigationStartingArgs>(navigation->uri, navigation->id, navigation->kind, false);
    self->NavigationStarting_.Raise(static_cast<ICoreWebView2*>(self.get()), args.get());
    tellCancelled();
    // A NavigationStarting handler may itself navigate or call Stop; then this navigation goes no
    // further.
    if (self->currentNavigation_ != navigation) return;
    if (args->cancelled()) {
      self->currentNavigation_.reset();
      // Cancelled by the host: completes at once, in this same turn, as an operation cancelled
      // with status 0.
      self->CompleteNavigation(navigation->id, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, 0);
      return;
    }
    if (navigation->content) {
      // Source "string" counts as served, so this page always succeeds and commits.
      ResourceAnswer answer{navigation->uri, L"string", 200, L"OK", {{L"Content-Type", L"text/html"}}, *navigation->content};
      self->FinishNavigation(navigation, std::move(answer));
      return;
    }
    // Only a new-document navigation can be a fragment move; a reload or history step to such an
    // address is fetched.
    if (navigation->kind == COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT && SameDocument(navigation->uri, self->source_)) {
      self->MoveWithinDocument(navigation);
      return;
    }
    auto fetch = [self, navigation] {
      // Checked again because the fetch may run after a delay, when another navigation or Stop has
      // ended this one.
      if (self->currentNavigation_ != navigation) return;
      self->Fetch(navigation->uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT,
                  [self, navigation](ResourceAnswer answer) { self->FinishNavigation(navigation, std::move(answer)); });
    };
    if (navigation->delay.count() > 0)
      Dispatcher::PostDelayed(navigation->delay, fetch);
    else
      fetch();
  });
}

// A link to a part of the document shown: the address changes, the document stays.
void WebView::MoveWithinDocument(const std::shared_ptr<Navigation>& navigation) {
  // No fetch, no document creation and no ContentLoading or DOMContentLoaded; the address and
  // history change in place.
  source_ = navigation->uri;
  // Entries after the current one are dropped, e.g. [a, b, c] at index 0 becomes [a] before the
  // new address is added.
  if (!history_.empty()) history_.resize(historyIndex_ + 1);
  history_.push_back(source_);
  historyIndex_ = history_.size() - 1;
  // Each step runs only while the navigation is still current, so a navigation started meanwhile
  // stops the rest, completion included.
  PlayInTurns({[this] { SourceChanged_.Raise(this, Make<SourceChangedArgs>(false).get()); },
               [this] { HistoryChanged_.Raise(this, Make<EmptyArgs>().get()); },
               [this, navigation] {
                 currentNavigation_.reset();
                 CompleteNavigation(navigation->id, true, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, 0);
                 if (script_) script_->OnNavigationCompleted(*this, source_);
               }},
              [this, navigation] { return currentNavigation_ == navigation; });
}

// As the engine delivers them: each event of a navigation in a message-loop
// turn of its own, so that the host's work and the page's messages can come
// between them.
void WebView::PlayInTurns(std::deque<std::function<void()>> steps, std::function<bool()> goesOn) {
  // One deque shared by the chain of posted closures: each turn takes the front step, runs it, and
  // posts the next turn while steps remain.
  auto left = std::make_shared<std::deque<std::function<void()>>>(std::move(steps));
  struct Player {
    static void Next(ComPtr<WebView> self, std::shared_ptr<std::deque<std::function<void()>>> left,
                     std::function<bool()> goesOn) {
      Dispatcher::Post([self, left, goesOn] {
        // A closed view, a false goesOn or an empty queue ends the chain; goesOn is asked before
        // every step, so a step can stop those after it.
        if (self->closed_ || !goesOn() || left->empty()) return;
        std::function<void()> step = std::move(left->front());
        left->pop_front();
        step();
        if (!left->empty()) Next(self, left, goesOn);
      });
    }
  };
  // The ComPtr in each posted closure keeps the view alive until the chain ends.
  Player::Next(ComPtr<WebView>(this), left, std::move(goesOn));
}

void WebView::PostAfterCommitEvents(std::function<void()> task) {
  // While a commit's events are still playing, work waits here and is posted, in order, once that
  // commit's HistoryChanged is raised.
  if (commitEventsOwed_)
    afterCommitEvents_.push_back(std::move(task));
  else
    Dispatcher::Post(std::move(task));
}

// An answer the browser saves instead of showing, or one with nothing to show:
// the document stays as it was.
void WebView::KeepDocument(const std::shared_ptr<Navigation>& navigation, const ResourceAnswer& answer) {
  currentNavigation_.reset();
  // A 204 carries nothing to save, so it raises no download.
  if (answer.status != 204) {
    std::wstring name = navigation->uri.substr(0, navigation->uri.find_first_of(L"?#"));
    name = name.substr(name.find_last_of(L"/\\") + 1);
    RaiseDownload(navigation->uri, HeaderValue(answer.headers, L"Content-Type"),
                  static_cast<INT64>(answer.body.size()), name);
  }
  // Reported as failed with the answer's own status, while source_, history and title stay as they
  // were.
  CompleteNavigation(navigation->id, false, COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED, answer.status);
}

void WebView::FinishNavigation(const std::shared_ptr<Navigation>& navigation, ResourceAnswer answer) {
  // An answer for a navigation that was replaced or stopped is dropped.
  if (currentNavigation_ != navigation) return;
  // "none" means nothing answered; any other source, the string case included, counts as served.
  bool served = answer.source != L"none";
  bool success = served && answer.status >= 200 && answer.status < 400;
  bool aboutPage = navigation->uri.rfind(L"about:", 0) == 0;
  // An about: address with no answer is shown as a blank page, not an error.
  if (aboutPage && !served) success = true;
  // Only a successful answer can be kept out of the document; failed answers commit as an error
  // page below.
  if (success && (answer.status == 204 || SavedNotShown(answer.headers))) {
    KeepDocument(navigation, answer);
    return;
  }

  source_ = navigation->uri;
  navigation->committed = true;
  // Reloads and history steps keep the list; a new document drops forward entries and becomes the
  // last one.
  if (navigation->kind == COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT) {
    if (!history_.empty()) history_.resize(historyIndex_ + 1);
    history_.push_back(source_);
    historyIndex_ = history_.size() - 1;
  }
  // The waiting scripts run in the new document, after its document scripts.
  CreateDocument();
  RunWaitingScripts();

  // The address is the title unless the body holds "<title>" followed later by "</title>" (case
  // sensitive).
  std::wstring title = source_;
  const std::string& body = answer.body;
  size_t open = body.find("<title>");
  size_t close = open == std::string::npos ? std::string::npos : body.find("</title>", open);
  // E.g. body "<title>Hi</title>": open 0, close 9, so the text from 7 of length 9 - 0 - 7 = 2 is
  // "Hi".
  if (close != std::string::npos) title = Utf8ToWide(body.substr(open + 7, close - open - 7));

  // A page whose pictures come slowly: the load ends later, and a navigation
  // that starts meanwhile ends it as cancelled.
  const COREWEBVIEW2_WEB_ERROR_STATUS error =
      success || served ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN : COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT;
  auto complete = [self = ComPtr<WebView>(this), navigation, success, error, status = answer.status] {
    // A navigation ended meanwhile gets no successful completion from here; its end comes from
    // whatever replaced it.
    if (self->currentNavigation_ != navigation) return;
    self->currentNavigation_.reset();
    self->CompleteNavigation(navigation->id, success, error, status);
    if (self->script_) self->script_->OnNavigationCompleted(*self, self->source_);
  };
  // Load steps: the title change, then DOMContentLoaded with the page script's hook while still
  // current.
  std::deque<std::function<void()>> steps{
      [this, title] { SetDocumentTitle(title); },
      [this, navigation] {
        DOMContentLoaded_.Raise(this, Make<DomContentLoadedArgs>(navigation->id).get());
        if (currentNavigation_ == navigation && script_) script_->OnContentLoaded(*this, source_);
      }};
  const std::chrono::milliseconds loadDelay = LoadDelay();
  if (loadDelay.count() > 0)
    steps.back() = [this, navigation, loadDelay, complete, contentLoaded = std::move(steps.back())] {
      contentLoaded();
      if (currentNavigation_ != navigation) return;
      // Held until its delay passes or the page script ends it; a later
      // navigation's delay must not end this one's load early, nor the other way.
      heldLoad_ = complete;
      Dispatcher::PostDelayed(loadDelay, [self = ComPtr<WebView>(this), navigation] {
        // Only ends the held load if this same navigation is still running, so an older timer
        // cannot end a newer load.
        if (self->currentNavigation_ == navigation) self->EndHeldLoad();
      });
    };
  else
    steps.push_back(complete);

  // The commit's own events: the engine sends them as the document commits,
  // so they come for every document committed, before anything of a
  // navigation started (or a Stop) after the commit. The load's events come
  // only while its navigation is the one running.
  commitEventsOwed_ = true;
  // Commit events always play to the end (only Close stops them), even when a newer navigation or
  // Stop came after the commit.
  PlayInTurns({[this] { SourceChanged_.Raise(this, Make<SourceChangedArgs>(true).get()); },
               [this, navigation, success] {
                 ContentLoading_.Raise(this, Make<ContentLoadingArgs>(!success, navigation->id).get());
               },
               [this, navigation, steps] {
                 HistoryChanged_.Raise(this, Make<EmptyArgs>().get());
                 commitEventsOwed_ = false;
                 // Released in the order queued, each in its own later turn, after this
                 // HistoryChanged.
                 for (std::function<void()>& task : std::exchange(afterCommitEvents_, {}))
                   Dispatcher::Post(std::move(task));
                 // The load steps, unlike the commit events, stop as soon as this navigation is no
                 // longer current.
                 PlayInTurns(steps, [this, navigation] { return currentNavigation_ == navigation; });
               }},
              [] { return true; });
}

void WebView::EndHeldLoad() {
  // The slot is cleared before the completion runs, so a second call, from the timer or the page
  // script, finds nothing.
  if (std::function<void()> complete = std::exchange(heldLoad_, nullptr)) complete();
}

void WebView::CompleteNavigation(UINT64 id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS error, int status) {
  // Posted completions arriving after Close do nothing.
  if (closed_) return;
  // A navigation that ended without committing runs the waiting scripts in the document still
  // shown.
  if (!DocumentPending()) RunWaitingScripts();
  RecordLine("navigationCompleted")
      .Add("webView", int64_t{index_})
      .Add("uri", source_)
      .Add("success", success)
      .Add("status", int64_t{status})
      .Write();
  Repaint();
  NavigationCompleted_.Raise(static_cast<ICoreWebView2*>(this),
                             Make<NavigationCompletedArgs>(success, error, id, status).get());
}

void WebView::SetDocumentTitle(const std::wstring& title) {
  // No event when the title is unchanged.
  if (title == title_) return;
  title_ = title;
  Repaint();
  DocumentTitleChanged_.Raise(static_cast<ICoreWebView2*>(this), Make<EmptyArgs>().get());
}

HRESULT WebView::get_DocumentTitle(LPWSTR* title) { return CopyOut(title_, title); }

HRESULT WebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  HRESULT entered = Enter(L"ICoreWebView2::AddScriptToExecuteOnDocumentCreated",
                          {CallArgument(javaScript), CallArgument(handler)});
  if (FAILED(entered)) return entered;
  if (!javaScript) return E_INVALIDARG;
  // Ids are decimal counts starting from nextScriptId_'s first value, handed to the host as text.
  std::wstring id = std::to_wstring(nextScriptId_++);
  documentScripts_.push_back({id, javaScript});
  RecordLine("documentScript").Add("webView", int64_t{index_}).Add("id", id).Add("text", javaScript).Write();
  ComPtr<WebView> self(this);
  ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> keep(handler);
  // The result is fixed now; the registration itself completes in the posted call.
  HRESULT result = ControlState::Get().CompletionResult(L"AddScriptToExecuteOnDocumentCreated");
  PostCompletion(L"AddScriptToExecuteOnDocumentCreated", [self, keep, result, id] {
    self->CompleteScriptRegistration(id, SUCCEEDED(result));
    // On failure the handler receives a null id, and the script has already been removed.
    if (keep) keep->Invoke(result, SUCCEEDED(result) ? id.c_str() : nullptr);
  });
  return S_OK;
}

// As in the engine, a document script is registered asynchronously: only
// documents created after its registration completed run it.
void WebView::CompleteScriptRegistration(const std::wstring& id, bool succeeded) {
  auto script = std::find_if(documentScripts_.begin(), documentScripts_.end(),
                             [&](const DocumentScript& kept) { return kept.id == id; });
  // A script removed before its registration completed is simply forgotten.
  if (script == documentScripts_.end()) return;
  if (succeeded) {
    script->registered = true;
  } else {
    documentScripts_.erase(script);
  }
}

// Records only how many registered scripts would run; scripts still being registered are not
// counted.
void WebView::CreateDocument() {
  auto scripts = std::count_if(documentScripts_.begin(), documentScripts_.end(),
                               [](const DocumentScript& script) { return script.registered; });
  RecordLine("documentCreated")
      .Add("webView", int64_t{index_})
      .Add("uri", source_)
      .Add("scripts", static_cast<int64_t>(scripts))
      .Write();
}

HRESULT WebView::RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) {
  HRESULT entered = Enter(L"ICoreWebView2::RemoveScriptToExecuteOnDocumentCreated", {CallArgument(id)});
  if (FAILED(entered)) return entered;
  // Succeeds whether or not any script had that id; a null id matches no script, as none has an
  // empty id.
  std::erase_if(documentScripts_, [&](const DocumentScript& script) { return script.id == ArgumentText(id); });
  return S_OK;
}

HRESULT WebView::ExecuteScript(LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  HRESULT entered = Enter(L"ICoreWebView2::ExecuteScript", {CallArgument(javaScript), CallArgument(handler)});
  if (FAILED(entered)) return entered;
  if (!javaScript) return E_INVALIDARG;
  // As the engine does: a script sent after a navigation has started runs in
  // the document that navigation brings, or, when it brings none, in the one
  // still shown once it has ended; later scripts keep their order behind it.
  if (DocumentPending() || !waitingScripts_.empty())
    waitingScripts_.push_back({javaScript, ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>(handler)});
  else
    RunScript(javaScript, ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>(handler));
  return S_OK;
}

// True from a navigation's start until its document commits, or until it ends without committing.
bool WebView::DocumentPending() const { return currentNavigation_ && !currentNavigation_->committed; }

void WebView::RunScript(const std::wstring& script, ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> handler) {
  executedScripts_.push_back(script);
  RecordLine("script").Add("webView", int64_t{index_}).Add("text", script).Add("document", source_).Write();
  // Both the result text and the completion code come from ControlState; a failed code gives the
  // handler "null".
  std::wstring result = ControlState::Get().ScriptResult(script);
  HRESULT code = ControlState::Get().CompletionResult(L"ExecuteScript");
  // The handler is called in a later turn, never inside RunScript.
  if (handler) Dispatcher::Post([handler, code, result] { handler->Invoke(code, SUCCEEDED(code) ? result.c_str() : L"null"); });
  if (script_) script_->OnScriptExecuted(*this, script);
}

void WebView::RunWaitingScripts() {
  // The queue is swapped out first, so it is empty while its scripts run.
  for (WaitingScript& waiting : std::exchange(waitingScripts_, {})) {
    // If the view closes while they run, the remaining scripts are dropped and their handlers
    // never called.
    if (closed_) return;
    RunScript(waiting.text, std::move(waiting.handler));
  }
}

HRESULT WebView::CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT imageFormat, IStream* imageStream,
                                ICoreWebView2CapturePreviewCompletedHandler* handler) {
  HRESULT entered = Enter(L"ICoreWebView2::CapturePreview",
                          {CallArgument(imageFormat), CallArgument(imageStream), CallArgument(handler)});
  if (FAILED(entered)) return entered;
  if (!imageStream) return E_INVALIDARG;
  ComPtr<WebView> self(this);
  ComPtr<IStream> stream(imageStream);
  ComPtr<ICoreWebView2CapturePreviewCompletedHandler> keep(handler);
  bool jpeg = imageFormat == COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_JPEG;
  // An injected failure replaces the capture; otherwise the page is drawn in the posted turn, as
  // it is then.
  HRESULT failure = ControlState::Get().CompletionResult(L"CapturePreview");
  Dispatcher::Post([self, stream, keep, jpeg, failure] {
    HRESULT result = FAILED(failure) ? failure : self->page_.Capture(jpeg, stream.get());
    if (keep) keep->Invoke(result);
  });
  return S_OK;
}

HRESULT WebView::PostToPage(const wchar_t* member, const std::wstring& json, std::optional<std::wstring> text) {
  // ControlState sees the string for string messages, the JSON otherwise.
  HRESULT entered = Enter(member, {CallArgument(text ? text->c_str() : json.c_str())});
  if (FAILED(entered)) return entered;
  // Kept as sent, so a test can read the messages in order.
  messagesToPage_.push_back(text ? *text : json);
  RecordLine line("message");
  line.Add("webView", int64_t{index_});
  if (text) {
    line.Add("string", *text);
  } else {
    line.Add("json", json);
  }
  line.Write();
  return S_OK;
}

HRESULT WebView::PostWebMessageAsJson(LPCWSTR webMessageAsJson) {
  // Null is refused before Enter here, so ControlState never sees it.
  if (!webMessageAsJson) return E_INVALIDARG;
  return PostToPage(L"ICoreWebView2::PostWebMessageAsJson", webMessageAsJson, std::nullopt);
}

HRESULT WebView::PostWebMessageAsString(LPCWSTR webMessageAsString) {
  if (!webMessageAsString) return E_INVALIDARG;
  // A string message passes empty JSON; only the text is kept and recorded.
  return PostToPage(L"ICoreWebView2::PostWebMessageAsString", L"", std::wstring(webMessageAsString));
}

HRESULT WebView::PostWebMessageAsJsonWithAdditionalObjects(LPCWSTR webMessageAsJson, ICoreWebView2ObjectCollectionView*) {
  if (!webMessageAsJson) return E_INVALIDARG;
  return PostToPage(L"ICoreWebView2_23::PostWebMessageAsJsonWithAdditionalObjects", webMessageAsJson, std::nullopt);
}

HRESULT WebView::CallDevTools(const wchar_t* member, LPCWSTR sessionId, LPCWSTR methodName, LPCWSTR parametersAsJson,
                              ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) {
  HRESULT entered = Enter(member, {CallArgument(sessionId), CallArgument(methodName), CallArgument(parametersAsJson),
                                   CallArgument(handler)});
  if (FAILED(entered)) return entered;
  // Null method or parameters are refused after Enter has been told of the call.
  if (!methodName || !parametersAsJson) return E_INVALIDARG;
  // Each call is kept as "method parameters", e.g. "Page.reload {}".
  devToolsCalls_.push_back(std::wstring(methodName) + L" " + parametersAsJson);
  RecordLine("devtools")
      .Add("webView", int64_t{index_})
      .Add("method", methodName)
      .Add("params", parametersAsJson)
      .Write();
  // Without a handler no result is computed and nothing is posted.
  if (handler) {
    std::wstring result = ControlState::Get().DevToolsResult(methodName);
    HRESULT code = ControlState::Get().CompletionResult(L"CallDevToolsProtocolMethod");
    ComPtr<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler> keep(handler);
    // The exact method name, compared case sensitively, is the only one answered late.
    if (std::wstring_view(methodName) == L"Network.clearBrowserCache") {
      // Clearing a cache takes the engine a while; its completion says when it is done.
      Dispatcher::PostDelayed(kCacheClearingTime, [keep, code, result, index = index_] {
        // The record is written when the completion is sent, marking when the cache counts as
        // cleared.
        RecordLine("cacheCleared").Add("webView", int64_t{index}).Write();
        keep->Invoke(code, SUCCEEDED(code) ? result.c_str() : L"null");
      });
    } else {
      Dispatcher::Post([keep, code, result] { keep->Invoke(code, SUCCEEDED(code) ? result.c_str() : L"null"); });
    }
  }
  return S_OK;
}

HRESULT WebView::CallDevToolsProtocolMethod(LPCWSTR methodName, LPCWSTR parametersAsJson,
                                            ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) {
  return CallDevTools(L"ICoreWebView2::CallDevToolsProtocolMethod", nullptr, methodName, parametersAsJson, handler);
}

HRESULT WebView::CallDevToolsProtocolMethodForSession(LPCWSTR sessionId, LPCWSTR methodName, LPCWSTR parametersAsJson,
                                                      ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) {
  return CallDevTools(L"ICoreWebView2_11::CallDevToolsProtocolMethodForSession", sessionId, methodName,
                      parametersAsJson, handler);
}

HRESULT WebView::GetDevToolsProtocolEventReceiver(LPCWSTR eventName, ICoreWebView2DevToolsProtocolEventReceiver** receiver) {
  HRESULT entered = Enter(L"ICoreWebView2::GetDevToolsProtocolEventReceiver", {CallArgument(eventName)});
  if (FAILED(entered)) return entered;
  // Both the out pointer and the event name are checked after Enter.
  if (!receiver || !eventName) return E_POINTER;
  // One receiver per event name, so that every subscription to it hears it.
  ComPtr<DevToolsReceiver>& kept = devToolsReceivers_[eventName];
  if (!kept) kept = Make<DevToolsReceiver>();
  return CopyOut(kept, receiver);
}

void WebView::RaiseDevToolsEvent(const std::wstring& eventName, const std::wstring& parametersJson) {
  auto found = devToolsReceivers_.find(eventName);
  // Events for a name no one ever asked a receiver for go nowhere.
  if (found != devToolsReceivers_.end()) found->second->Raise(this, parametersJson);
}

// The browser is this process.
HRESULT WebView::get_BrowserProcessId(UINT32* value) { return CopyOut(GetCurrentProcessId(), value); }

HRESULT WebView::AddHostObjectToScript(LPCWSTR name, VARIANT* object) {
  HRESULT entered = Enter(L"ICoreWebView2::AddHostObjectToScript", {CallArgument(name), CallArgument(object)});
  if (FAILED(entered)) return entered;
  if (!name || !object) return E_INVALIDARG;
  // Names are kept in order with repeats; removing a name erases every copy of it.
  hostObjects_.push_back(name);
  return S_OK;
}

HRESULT WebView::RemoveHostObjectFromScript(LPCWSTR name) {
  HRESULT entered = Enter(L"ICoreWebView2::RemoveHostObjectFromScript", {CallArgument(name)});
  if (FAILED(entered)) return entered;
  std::erase(hostObjects_, ArgumentText(name));
  return S_OK;
}

HRESULT WebView::OpenDevToolsWindow() {
  HRESULT entered = Enter(L"ICoreWebView2::OpenDevToolsWindow", {});
  if (SUCCEEDED(entered)) RecordLine("devToolsWindow").Add("webView", int64_t{index_}).Write();
  return entered;
}

HRESULT WebView::OpenTaskManagerWindow() { return Enter(L"ICoreWebView2_6::OpenTaskManagerWindow", {}); }

HRESULT WebView::get_ContainsFullScreenElement(BOOL* value) { return CopyOut(false, value); }

HRESULT WebView::get_CookieManager(ICoreWebView2CookieManager** cookieManager) {
  // Forwards to the profile, so every view of one profile shares its cookie manager.
  return profile_->get_CookieManager(cookieManager);
}

HRESULT WebView::get_Environment(ICoreWebView2Environment** environment) { return CopyOut(environment_, environment); }

HRESULT WebView::TrySuspend(ICoreWebView2TrySuspendCompletedHandler* handler) {
  HRESULT entered = Enter(L"ICoreWebView2_3::TrySuspend", {CallArgument(handler)});
  if (FAILED(entered)) return entered;
  // Suspension always succeeds, and the handler is told so in a later turn.
  suspended_ = TRUE;
  if (handler) {
    ComPtr<ICoreWebView2TrySuspendCompletedHandler> keep(handler);
    Dispatcher::Post([keep] { keep->Invoke(S_OK, TRUE); });
  }
  return S_OK;
}

HRESULT WebView::Resume() {
  HRESULT entered = Enter(L"ICoreWebView2_3::Resume", {});
  // A failed Enter leaves the suspended state as it was.
  if (SUCCEEDED(entered)) suspended_ = FALSE;
  return entered;
}

HRESULT WebView::get_IsSuspended(BOOL* isSuspended) { return CopyOut(suspended_, isSuspended); }

HRESULT WebView::SetVirtualHostNameToFolderMapping(LPCWSTR hostName, LPCWSTR folderPath,
                                                   COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND accessKind) {
  HRESULT entered = Enter(L"ICoreWebView2_3::SetVirtualHostNameToFolderMapping",
                          {CallArgument(hostName), CallArgument(folderPath), CallArgument(accessKind)});
  if (FAILED(entered)) return entered;
  if (!hostName || !*hostName || !folderPath) return E_INVALIDARG;
  // One mapping per host name, compared ignoring ASCII case: a new mapping replaces the old one.
  std::erase_if(mappings_, [&](const VirtualHostMapping& m) { return EqualsIgnoreAsciiCase(m.host, hostName); });
  mappings_.push_back({hostName, folderPath, accessKind});
  RecordLine("virtualHost")
      .Add("webView", int64_t{index_})
      .Add("host", hostName)
      .Add("folder", folderPath)
      .Add("access", int64_t{accessKind})
      .Write();
  return S_OK;
}

HRESULT WebView::ClearVirtualHostNameToFolderMapping(LPCWSTR hostName) {
  HRESULT entered = Enter(L"ICoreWebView2_3::ClearVirtualHostNameToFolderMapping", {CallArgument(hostName)});
  if (FAILED(entered)) return entered;
  // Clearing a host that has no mapping still succeeds.
  std::erase_if(mappings_, [&](const VirtualHostMapping& m) { return EqualsIgnoreAsciiCase(m.host, ArgumentText(hostName)); });
  return S_OK;
}

HRESULT WebView::AddFilter(const wchar_t* member, LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                           COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) {
  HRESULT entered = Enter(member, {CallArgument(uri), CallArgument(context), CallArgument(kinds)});
  if (FAILED(entered)) return entered;
  if (!uri) return E_INVALIDARG;
  // Filters are kept in order with repeats; each identical add needs its own remove.
  filters_.push_back({uri, context, kinds});
  RecordLine("filter")
      .Add("webView", int64_t{index_})
      .Add("uri", uri)
      .Add("context", int64_t{context})
      .Add("sourceKinds", static_cast<int64_t>(static_cast<UINT32>(kinds)))
      .Write();
  return S_OK;
}

HRESULT WebView::RemoveFilter(const wchar_t* member, LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                              COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) {
  HRESULT entered = Enter(member, {CallArgument(uri), CallArgument(context), CallArgument(kinds)});
  if (FAILED(entered)) return entered;
  // All three parts must match; only the first matching filter is removed.
  auto found = std::find_if(filters_.begin(), filters_.end(), [&](const ResourceFilter& filter) {
    return filter.pattern == ArgumentText(uri) && filter.context == context && filter.sourceKinds == kinds;
  });
  if (found == filters_.end()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  filters_.erase(found);
  return S_OK;
}

HRESULT WebView::AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  // The older API counts as document-sourced, so a filter added here is removed by the matching
  // remove below, or by the newer API given that kind.
  return AddFilter(L"ICoreWebView2::AddWebResourceRequestedFilter", uri, context,
                   COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT);
}

HRESULT WebView::RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  return RemoveFilter(L"ICoreWebView2::RemoveWebResourceRequestedFilter", uri, context,
                      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT);
}

HRESULT WebView::AddWebResourceRequestedFilterWithRequestSourceKinds(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                                                                     COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) {
  return AddFilter(L"ICoreWebView2_22::AddWebResourceRequestedFilterWithRequestSourceKinds", uri, context, kinds);
}

HRESULT WebView::RemoveWebResourceRequestedFilterWithRequestSourceKinds(
    LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) {
  return RemoveFilter(L"ICoreWebView2_22::RemoveWebResourceRequestedFilterWithRequestSourceKinds", uri, context, kinds);
}

HRESULT WebView::get_IsMuted(BOOL* value) { return CopyOut(muted_, value); }

HRESULT WebView::put_IsMuted(BOOL value) {
  HRESULT entered = Enter(L"ICoreWebView2_8::put_IsMuted", {CallArgument(value)});
  if (FAILED(entered)) return entered;
  // Compares truthiness, so a value of 2 and TRUE count as equal and raise no event.
  if (!value != !muted_) {
    muted_ = value ? TRUE : FALSE;
    ComPtr<WebView> self(this);
    // IsMutedChanged is raised in a later turn, and only when the state really changed.
    Dispatcher::Post([self] { self->RaiseEmptyEvent(L"IsMutedChanged"); });
  }
  return S_OK;
}

HRESULT WebView::get_IsDocumentPlayingAudio(BOOL* value) { return CopyOut(false, value); }

HRESULT WebView::get_IsDefaultDownloadDialogOpen(BOOL* value) { return CopyOut(downloadDialogOpen_, value); }

HRESULT WebView::OpenDefaultDownloadDialog() {
  HRESULT entered = Enter(L"ICoreWebView2_9::OpenDefaultDownloadDialog", {});
  // Only the flag changes; no dialog is shown and no event raised.
  if (SUCCEEDED(entered)) downloadDialogOpen_ = TRUE;
  return entered;
}

HRESULT WebView::CloseDefaultDownloadDialog() {
  HRESULT entered = Enter(L"ICoreWebView2_9::CloseDefaultDownloadDialog", {});
  if (SUCCEEDED(entered)) downloadDialogOpen_ = FALSE;
  return entered;
}

HRESULT WebView::get_Profile(ICoreWebView2Profile** value) { return CopyOut(profile_, value); }

HRESULT WebView::ClearServerCertificateErrorActions(ICoreWebView2ClearServerCertificateErrorActionsCompletedHandler* handler) {
  HRESULT entered = Enter(L"ICoreWebView2_14::ClearServerCertificateErrorActions", {CallArgument(handler)});
  if (FAILED(entered)) return entered;
  if (handler) {
    ComPtr<ICoreWebView2ClearServerCertificateErrorActionsCompletedHandler> keep(handler);
    // Nothing is kept, so clearing always succeeds.
    Dispatcher::Post([keep] { keep->Invoke(S_OK); });
  }
  return S_OK;
}

HRESULT WebView::Print(ICoreWebView2PrintSettings* printSettings, ICoreWebView2PrintCompletedHandler* handler) {
  HRESULT entered = Enter(L"ICoreWebView2_16::Print", {CallArgument(printSettings), CallArgument(handler)});
  if (FAILED(entered)) return entered;
  RecordLine("print").Add("webView", int64_t{index_}).Write();
  if (handler) {
    ComPtr<ICoreWebView2PrintCompletedHandler> keep(handler);
    // Printing always reports success without producing any output.
    Dispatcher::Post([keep] { keep->Invoke(S_OK, COREWEBVIEW2_PRINT_STATUS_SUCCEEDED); });
  }
  return S_OK;
}

HRESULT WebView::ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND printDialogKind) {
  HRESULT entered = Enter(L"ICoreWebView2_16::ShowPrintUI", {CallArgument(printDialogKind)});
  if (SUCCEEDED(entered)) {
    RecordLine("printDialog").Add("webView", int64_t{index_}).Add("kind", int64_t{printDialogKind}).Write();
  }
  return entered;
}

HRESULT WebView::get_Find(ICoreWebView2Find** value) {
  if (!value) return E_POINTER;
  *value = Make<FindSession>().detach();
  return S_OK;
}

}  // namespace qh::standin
