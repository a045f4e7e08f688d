#include <utility>

#include "shell/form/namespaces/web_api_script.h"
#include "browser/component/browser.h"
#include "browser/wrappers/event_args.h"
#include "common/log.h"
#include "shell/form/main_form.h"
#include "shell/form/main_form_internal.h"
#include "shell/form/request_queue.h"
#include "startup/project_record.h"
#include "ui/timer.h"

namespace qh {
namespace {

// Each line ended by CR LF, as the engine runs it at every document's creation.
std::wstring EndLinesWithCrLf(const std::wstring& text) {
  std::wstring joined;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    joined.append(text, start, end - start).append(L"\r\n");
    if (end + 1 < text.size() && text[end] == L'\r' && text[end + 1] == L'\n') ++end;
    start = end + 1;
  }
  return joined;
}

}  // namespace

// The bridge's script first, so the project's own script finds `window.web`.
std::wstring TfrmMain::DocumentScript() const {
  std::wstring script = EndLinesWithCrLf(bridge::GenerateWebAPIJavaScript());
  if (!Project().FJavaScript.empty()) script += Project().FJavaScript + L"\r\n";
  return script;
}

PageTrust TfrmMain::OwnPages() const { return PageTrust(FContentStore.get(), Project().FHomePage); }

bool TfrmMain::RunHostStatement(const std::wstring& statement, std::wstring_view what) {
  // Before the first page, what comes waits for it while the engine starts.
  if (!BrowserAvailable() && FDocument.Serial() != 0) {
    LogBrowserGone(1);
    return false;
  }
  // Decided when the document came, from where it came: an address the page
  // rewrote since says nothing.
  switch (FDocument.RouteHostStatement(statement, what)) {
    case ShownDocument::ReplyRoute::Run: WVBrowser1->ExecuteScript(statement, 0); break;
    case ShownDocument::ReplyRoute::Held: break;
    case ShownDocument::ReplyRoute::Dropped: LogHostStatementsDropped(); return false;
  }
  return true;
}

void TfrmMain::LogHostStatementsDropped() const {
  DebugLog(L"Host statement not run: the document is not one of the application's pages: " +
           PageTextForLog(FDocument.LoadedFrom()));
}

void TfrmMain::LogBrowserGone(size_t statements) const {
  if (statements)
    DebugLog(L"Statements not run: the browser has gone (" + std::to_wstring(statements) + L")");
}

// Whatever the host sends between the call and the engine's start (replies
// to the page's next requests, a hand-over, a hotkey, a menu click) would run
// in whatever document comes next.
bool TfrmMain::NavigateOwn(const std::function<bool()>& navigate) {
  ExpectNavigation();
  if (navigate()) return true;
  RunNavigationEndReleased(FDocument.NavigationRefused());
  return false;
}

// Each request starts its own bound; the engine may start nothing for a call
// it accepted (the address already shown, a history step with no history).
void TfrmMain::ExpectNavigation() {
  FBoundedRequest = FDocument.NavigationRequested();
  FNavigationStartBound->SetEnabled(false);
  FNavigationStartBound->SetEnabled(true);
}

void TfrmMain::NavigationStartBoundPassed() {
  FNavigationStartBound->SetEnabled(false);
  if (!FDocument.StartAwaited()) return;
  DebugLog(L"Navigation: the engine started none within " + std::to_wstring(kNavigationStartBoundMs) +
           L" ms of the call; what waited for it goes to the page shown");
  RunNavigationEndReleased(FDocument.RequestLapsed(FBoundedRequest));
}

// The project's scripts belong to the document whose load they follow: the
// next document runs its own.
void TfrmMain::RunDocumentStatement(const std::wstring& statement) {
  if (!BrowserAvailable()) return LogBrowserGone(1);
  if (!FDocument.Trusted()) return LogHostStatementsDropped();
  RunReplyInPage(FDocument.Serial(), statement);
}

void TfrmMain::RunReplyInPage(uint64_t document, const std::wstring& statement) {
  if (!BrowserAvailable()) return LogBrowserGone(1);
  switch (FDocument.Route(document, statement)) {
    case ShownDocument::ReplyRoute::Run: WVBrowser1->ExecuteScript(statement, 0); break;
    case ShownDocument::ReplyRoute::Held: break;
    case ShownDocument::ReplyRoute::Dropped: DebugLog(L"Reply dropped: the page that asked has been left"); break;
  }
}

bool TfrmMain::RequestDocumentGone() const { return FRequestDocument && *FRequestDocument != FDocument.Serial(); }

std::wstring TfrmMain::RequestPageAddress() const {
  if (RequestDocumentGone()) return FRequestSource;
  return WVBrowser1 ? std::wstring(WVBrowser1->Source()) : std::wstring();
}

void TfrmMain::WVBrowser1WebMessageReceived(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
  if (!args) return;
  // Nothing the page asks now would ever start; a page that keeps posting
  // gets one line for the whole close.
  if (CloseUnderway()) {
    if (!std::exchange(FCloseDroppedMessages, true))
      DebugLog(L"Bridge: the window is closing; page messages are dropped");
    return;
  }
  std::wstring message;
  std::wstring source;
  try {
    TCoreWebView2WebMessageReceivedEventArgs received(args);
    message = received.WebMessageAsString();
    source = received.Source();
  } catch (...) {
    return;
  }
  // Judged as it comes, so nothing is kept of a message that is not heard.
  if (!FDocument.Shows(source)) {
    DebugLog(L"Bridge: message dropped, it came from a document no longer shown: " + PageTextForLog(source));
    return;
  }
  if (!FDocument.Trusted()) {
    DebugLog(L"Bridge: message dropped, its document is not one of the application's pages: " +
             PageTextForLog(source));
    return;
  }
  // Only copied here, with the document that asked: the request runs from the
  // window's own queue once the ones before it have replied, never inside the
  // engine's event.
  try {
    FRequests->Push({std::move(message), std::move(source), FDocument.Serial()});
  } catch (...) {
    // Nothing crosses the engine's event.
  }
}

}  // namespace qh
