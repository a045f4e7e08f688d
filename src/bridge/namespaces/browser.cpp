// window.web.browser: the main window's own browser; the page's close hook.
#include <charconv>
#include <cmath>
#include <optional>

#include "bridge/member_text.h"
#include "bridge/namespaces/namespace_files.h"
#include "browser/component/browser.h"
#include "browser/component/editing_commands.h"
#include "browser/component/window_parent.h"
#include "common/json.h"
#include "common/text.h"
#include "shell/main_form.h"
#include "shell/shell_routines.h"

namespace qh::bridge {
namespace {

TWVBrowser& Browser(const BridgeCall& call) { return *call.form()->WVBrowser1; }

std::wstring_view TrueOrFalse(bool value) { return value ? L"true" : L"false"; }

// A zoom factor the engine can show: the text of one JSON number (a full stop
// as separator, whatever the user's locale), finite and above zero. Zero,
// negatives, NaN and numbers beyond the double range would leave the page
// unreadable, so they are refused rather than passed on.
std::optional<double> ZoomFactorOf(const std::wstring& text) {
  const std::optional<json::Value> number = json::Parse(WideToUtf8(text));
  if (!number || !number->IsNumber()) return std::nullopt;
  const std::string_view digits = number->Text();
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value) || value <= 0)
    return std::nullopt;
  return value;
}

// The engine's own answer: an address it refuses is false, not a navigation
// reported as started.
void Navigate(BridgeCall& call) {
  const std::wstring url = TextWithoutNul(call, "url");
  if (url.empty()) return call.Reply(L"false");
  call.Reply(TrueOrFalse(Browser(call).Navigate(url)));
}

void Back(BridgeCall& call) {
  Browser(call).GoBack();
  call.Reply(L"true");
}

void Forward(BridgeCall& call) {
  Browser(call).GoForward();
  call.Reply(L"true");
}

void Home(BridgeCall& call) {
  TWVBrowser& browser = Browser(call);
  call.Reply(TrueOrFalse(browser.Navigate(browser.DefaultURL)));
}

void Reload(BridgeCall& call) {
  Browser(call).Refresh();
  call.Reply(L"true");
}

void ReloadNoCache(BridgeCall& call) {
  Browser(call).RefreshIgnoreCache();
  call.Reply(L"true");
}

void GetCurrentUrl(BridgeCall& call) { call.Reply(Quoted(Browser(call).Source())); }

void GetPageTitle(BridgeCall& call) { call.Reply(Quoted(Browser(call).DocumentTitle())); }

void CanGoBack(BridgeCall& call) { call.Reply(TrueOrFalse(Browser(call).CanGoBack())); }

void CanGoForward(BridgeCall& call) { call.Reply(TrueOrFalse(Browser(call).CanGoForward())); }

void Stop(BridgeCall& call) {
  Browser(call).Stop();
  call.Reply(L"true");
}

void GetUserAgent(BridgeCall& call) { call.Reply(Quoted(Browser(call).UserAgent())); }

// A request without the member answers false: the page's promise settles.
void SetUserAgent(BridgeCall& call) {
  if (!call.Has("userAgent")) return call.Reply(L"false");
  Browser(call).SetUserAgent(TextWithoutNul(call, "userAgent"));
  call.Reply(L"true");
}

// Always with a full stop, so the page reads it back with parseFloat whatever
// the user's locale.
void GetZoom(BridgeCall& call) { call.Reply(Quoted(ZoomFactorToStr(Browser(call).ZoomFactor()))); }

void SetZoom(BridgeCall& call) {
  const std::optional<double> factor = ZoomFactorOf(call.Text("zoomFactor"));
  if (!factor) return call.Reply(L"false");
  Browser(call).SetZoomFactor(*factor);
  call.Reply(L"true");
}

// The engine prints what has the focus; the command's own result is not awaited.
void Print(BridgeCall& call) {
  call.form()->WVWindowParent1->SetFocus();
  Browser(call).SimulateEditingCommand(ecPrint);
  call.Reply(L"true");
}

// The page's close hook, called only when the page has assigned one.
void TriggerCloseQuery(BridgeCall& call) {
  call.Run(
      L"if (typeof window.web !== \"undefined\" && typeof window.web.events !== \"undefined\" && "
      L"typeof window.web.events.onCloseQuery === \"function\") { window.web.events.onCloseQuery(); }");
}

constexpr FailureReply kFalse = FailWith(L"false");
constexpr FailureReply kEmptyText = FailWith(L"\"\"");
constexpr FailureReply kNull = FailWith(L"null");

constexpr OperationRow kOperations[] = {
    {L"web.browser.navigate", Navigate, kFalse},
    {L"web.browser.back", Back, kFalse},
    {L"web.browser.forward", Forward, kFalse},
    {L"web.browser.home", Home, kFalse},
    {L"web.browser.reload", Reload, kFalse},
    {L"web.browser.reloadNoCache", ReloadNoCache, kFalse},
    {L"web.browser.getCurrentUrl", GetCurrentUrl, kEmptyText},
    {L"web.browser.getPageTitle", GetPageTitle, kEmptyText},
    {L"web.browser.canGoBack", CanGoBack, kFalse},
    {L"web.browser.canGoForward", CanGoForward, kFalse},
    {L"web.browser.stop", Stop, kFalse},
    {L"web.browser.getUserAgent", GetUserAgent, kNull},
    {L"web.browser.setUserAgent", SetUserAgent, kFalse},
    {L"web.browser.getZoom", GetZoom, kNull},
    {L"web.browser.setZoom", SetZoom, kFalse},
    {L"web.browser.print", Print, kFalse},
};

constexpr CommandRow kCommands[] = {
    {L"web.events.triggerCloseQuery", TriggerCloseQuery},
};

constexpr ScriptMember kUrl[] = {{L"url", L"url"}};
constexpr ScriptMember kUserAgent[] = {{L"userAgent", L"userAgent"}};
constexpr ScriptMember kZoomFactor[] = {{L"zoomFactor", L"zoomFactor"}};

constexpr ScriptFunction Query(std::wstring_view name) {
  return ScriptFunction{.name = name, .parameters = L"", .members = {}, .settlement = SettleValue(L"result")};
}

constexpr ScriptItem kFunctions[] = {
    ScriptFunction{.name = L"browser.navigate", .parameters = L"url", .members = kUrl,
                   .settlement = SettleValue(L"result")},
    Query(L"browser.back"),
    Query(L"browser.forward"),
    Query(L"browser.home"),
    Query(L"browser.reload"),
    Query(L"browser.reloadNoCache"),
    Query(L"browser.getCurrentUrl"),
    Query(L"browser.getPageTitle"),
    Query(L"browser.canGoBack"),
    Query(L"browser.canGoForward"),
    Query(L"browser.stop"),
    Query(L"browser.getUserAgent"),
    ScriptFunction{.name = L"browser.setUserAgent", .parameters = L"userAgent", .members = kUserAgent,
                   .settlement = SettleValue(L"result")},
    Query(L"browser.getZoom"),
    ScriptFunction{.name = L"browser.setZoom", .parameters = L"zoomFactor", .members = kZoomFactor,
                   .settlement = SettleValue(L"result")},
    Query(L"browser.print"),
};

// The close hook and a listener for a host that posts the close question to
// the page; without a host that posts it, the listener never acts.
constexpr std::wstring_view kCloseQueryLines[] = {
    L"window.web.events.onCloseQuery = null;",
    L"",
    L"// Close query: the host may ask the page before the window closes",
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

constexpr ScriptItem kCloseQuery[] = {ScriptLines{kCloseQueryLines}};

constexpr ScriptBlock kBlocks[] = {
    {ScriptSection::AppControl, kFunctions},
    {ScriptSection::AppControl, kCloseQuery},
};

}  // namespace

extern const NamespaceFile kBrowserNamespace{L"browser", kOperations, kCommands, kBlocks};

}  // namespace qh::bridge
