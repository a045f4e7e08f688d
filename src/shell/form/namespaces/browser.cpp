// window.web.browser: the main window's own browser; the page's close hook.
#include <string>

#include "bridge/member_text.h"
#include "shell/form/namespaces/namespace_files.h"
#include "shell/form/namespaces/zoom_factor_text.h"
#include "browser/component/browser.h"
#include "browser/component/editing_commands.h"
#include "browser/component/window_parent.h"
#include "common/failure.h"
#include "common/text.h"
#include "shell/form/main_form.h"

namespace qh::bridge {
namespace {

// Every handler reaches the browser through here. A missing form or browser throws before any
// reply is sent, so the row's FailWith text is what the page receives instead.
TWVBrowserBase& Browser(const BridgeCall& call) {
  if (!call.form() || !call.form()->WVBrowser1) throw Failure(L"The main window has no browser");
  return *call.form()->WVBrowser1;
}

// These are bare script literals, not quoted strings, so the page receives a Boolean value.
const wchar_t* Boolean(bool value) { return value ? L"true" : L"false"; }

// Through the window's road for its navigations: pending from the call, so
// that the reply, like anything the host sends meanwhile, reaches the page
// only if the navigation brings no document.
bool Navigate(BridgeCall& call, bool (TWVBrowserBase::*navigate)()) {
  // The browser is looked up before NavigateOwn is entered, so a window without a browser throws
  // without starting a navigation.
  TWVBrowserBase& browser = Browser(call);
  return call.form()->NavigateOwn([&] { return (browser.*navigate)(); });
}

// A request without its member answers false: left unanswered, the page's
// promise would wait for ever.
void HandleBrowserNavigate(BridgeCall& call) {
  // A missing member and an empty one both give an empty URL, which is answered false without
  // touching the browser.
  const std::wstring url = call.Has("url") ? TextWithoutNul(call, "url") : std::wstring();
  if (url.empty()) return call.Reply(L"false");
  TWVBrowserBase& browser = Browser(call);
  call.Reply(Boolean(call.form()->NavigateOwn([&] { return browser.Navigate(url); })));
}

void HandleBrowserBack(BridgeCall& call) {
  // The Boolean from going back is dropped: the page gets true whether or not there was a page to
  // go back to. Forward and both reloads answer the same way.
  Navigate(call, &TWVBrowserBase::GoBack);
  call.Reply(L"true");
}

void HandleBrowserForward(BridgeCall& call) {
  Navigate(call, &TWVBrowserBase::GoForward);
  call.Reply(L"true");
}

void HandleBrowserHome(BridgeCall& call) {
  TWVBrowserBase& browser = Browser(call);
  // Home is the browser's DefaultURL, reached through the same navigation road, with the
  // navigation's own result as the answer.
  call.Reply(Boolean(call.form()->NavigateOwn([&] { return browser.Navigate(browser.DefaultURL); })));
}

void HandleBrowserReload(BridgeCall& call) {
  Navigate(call, &TWVBrowserBase::Refresh);
  call.Reply(L"true");
}

void HandleBrowserReloadNoCache(BridgeCall& call) {
  Navigate(call, &TWVBrowserBase::RefreshIgnoreCache);
  call.Reply(L"true");
}

// Quoted turns the address into a string literal for the page. The title and the user agent are
// answered the same way.
void HandleBrowserGetCurrentUrl(BridgeCall& call) { call.Reply(Quoted(Browser(call).Source())); }

void HandleBrowserGetPageTitle(BridgeCall& call) { call.Reply(Quoted(Browser(call).DocumentTitle())); }

void HandleBrowserCanGoBack(BridgeCall& call) { call.Reply(Boolean(Browser(call).CanGoBack())); }

void HandleBrowserCanGoForward(BridgeCall& call) { call.Reply(Boolean(Browser(call).CanGoForward())); }

void HandleBrowserStop(BridgeCall& call) {
  Browser(call).Stop();
  call.Reply(L"true");
}

void HandleBrowserGetUserAgent(BridgeCall& call) { call.Reply(Quoted(Browser(call).UserAgent())); }

void HandleBrowserSetUserAgent(BridgeCall& call) {
  // Only an absent member is refused. An empty user agent is passed on, with any NUL characters
  // taken out by TextWithoutNul.
  if (!call.Has("userAgent")) return call.Reply(L"false");
  Browser(call).SetUserAgent(TextWithoutNul(call, "userAgent"));
  call.Reply(L"true");
}

// The factor travels to the page as quoted text made by ZoomFactorText, not as a number.
void HandleBrowserGetZoom(BridgeCall& call) { call.Reply(Quoted(ZoomFactorText(Browser(call).ZoomFactor()))); }

// Only a factor the page can be shown at is set; anything else leaves the zoom
// as it was and answers false.
void HandleBrowserSetZoom(BridgeCall& call) {
  const std::optional<double> factor = ZoomFactorFromText(call.Text("zoomFactor"));
  if (!factor) return call.Reply(L"false");
  Browser(call).SetZoomFactor(*factor);
  call.Reply(L"true");
}

void HandleBrowserPrint(BridgeCall& call) {
  TWVBrowserBase& browser = Browser(call);
  // Focus goes to the window that hosts the browser before the print command is simulated. Without
  // that window, the command is sent as it is.
  if (call.form()->WVWindowParent1) call.form()->WVWindowParent1->SetFocus();
  browser.SimulateEditingCommand(ecPrint);
  call.Reply(L"true");
}

// Each row ties a message name to its handler and to the literal answered when the handler fails.
// That literal is false for actions and Booleans, an empty string for the URL and title, and null
// for the user agent and zoom.
constexpr OperationRow kOperations[] = {
    {L"web.browser.navigate", HandleBrowserNavigate, FailWith(L"false")},
    {L"web.browser.back", HandleBrowserBack, FailWith(L"false")},
    {L"web.browser.forward", HandleBrowserForward, FailWith(L"false")},
    {L"web.browser.home", HandleBrowserHome, FailWith(L"false")},
    {L"web.browser.reload", HandleBrowserReload, FailWith(L"false")},
    {L"web.browser.reloadNoCache", HandleBrowserReloadNoCache, FailWith(L"false")},
    {L"web.browser.getCurrentUrl", HandleBrowserGetCurrentUrl, FailWith(L"\"\"")},
    {L"web.browser.getPageTitle", HandleBrowserGetPageTitle, FailWith(L"\"\"")},
    {L"web.browser.canGoBack", HandleBrowserCanGoBack, FailWith(L"false")},
    {L"web.browser.canGoForward", HandleBrowserCanGoForward, FailWith(L"false")},
    {L"web.browser.stop", HandleBrowserStop, FailWith(L"false")},
    {L"web.browser.getUserAgent", HandleBrowserGetUserAgent, FailWith(L"null")},
    {L"web.browser.setUserAgent", HandleBrowserSetUserAgent, FailWith(L"false")},
    {L"web.browser.getZoom", HandleBrowserGetZoom, FailWith(L"null")},
    {L"web.browser.setZoom", HandleBrowserSetZoom, FailWith(L"false")},
    {L"web.browser.print", HandleBrowserPrint, FailWith(L"false")},
};

// The page's close hook, called only when the page has assigned one.
void TriggerCloseQuery(BridgeCall& call) {
  // Each level of window.web.events is tested before the hook is read, so a page that lacks the
  // bridge's script runs nothing and throws nothing.
  call.Run(
      L"if (typeof window.web !== \"undefined\" && typeof window.web.events !== \"undefined\" && "
      L"typeof window.web.events.onCloseQuery === \"function\") { window.web.events.onCloseQuery(); }");
}

// Unlike the operation rows, a command row carries no failure answer.
constexpr CommandRow kCommands[] = {
    {L"web.events.triggerCloseQuery", TriggerCloseQuery},
};

// Each pair names the request member and the page expression that fills it, here the page
// function's parameter of the same name.
constexpr ScriptMember kUrl[] = {{L"url", L"url"}};
constexpr ScriptMember kUserAgent[] = {{L"userAgent", L"userAgent"}};
constexpr ScriptMember kZoomFactor[] = {{L"zoomFactor", L"zoomFactor"}};

// Makes a page function with no parameters whose promise resolves with the host's reply, named
// result.
constexpr ScriptFunction Call(std::wstring_view name) {
  return ScriptFunction{.name = name, .parameters = L"", .members = {}, .settlement = SettleValue(L"result")};
}
// The same, with one parameter whose value the members copy into the request.
constexpr ScriptFunction Call(std::wstring_view name, std::wstring_view parameter,
                              std::span<const ScriptMember> members) {
  return ScriptFunction{.name = name, .parameters = parameter, .members = members,
                        .settlement = SettleValue(L"result")};
}

constexpr std::wstring_view kCloseQuery[] = {
    L"window.web.events.onCloseQuery = null;",
    L"",
    L"// A close question from the host goes to the page's hook, else the window closes",
    L"if (window.chrome && window.chrome.webview) {",
    L"  window.chrome.webview.addEventListener(\"message\", function(event) {",
    L"    if (event.data === \"web.events.closeQuery\") {",
    L"      if (typeof window.web.events.onCloseQuery === \"function\") {",
    L"        window.web.events.onCloseQuery();",
    L"      } else {",
    L"        window.web.app.close();",
    L"      }",
    L"    }",
    L"  });",
    L"}",
    L"",
};

// Each function's name is its row's message name in kOperations without the leading "web.". The
// close lines come last, after every function they call is defined.
constexpr ScriptItem kScript[] = {
    Call(L"browser.navigate", L"url", kUrl),
    Call(L"browser.back"),
    Call(L"browser.forward"),
    Call(L"browser.home"),
    Call(L"browser.reload"),
    Call(L"browser.reloadNoCache"),
    Call(L"browser.getCurrentUrl"),
    Call(L"browser.getPageTitle"),
    Call(L"browser.canGoBack"),
    Call(L"browser.canGoForward"),
    Call(L"browser.stop"),
    Call(L"browser.getUserAgent"),
    Call(L"browser.setUserAgent", L"userAgent", kUserAgent),
    Call(L"browser.getZoom"),
    Call(L"browser.setZoom", L"zoomFactor", kZoomFactor),
    Call(L"browser.print"),
    ScriptLines{kCloseQuery},
};
// The whole script goes into the AppControl section.
constexpr ScriptBlock kBlocks[] = {{ScriptSection::AppControl, kScript}};

}  // namespace

extern const NamespaceFile kBrowserNamespace{L"browser", kOperations, kCommands, kBlocks};

}  // namespace qh::bridge
