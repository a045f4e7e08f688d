#include "standin/engine/control.h"

#include "common/text.h"
#include "standin/engine/limits.h"
#include "standin/engine/web_view.h"

namespace qh::standin {
namespace {

// Null strings become empty, so ControlState never receives a null, and a null name behaves like
// an empty one.
std::wstring Text(LPCWSTR text) { return text ? text : L""; }

class Control : public ComObject<EngineStub<IQuillhavenStandinControl>> {
public:
  // A maxVersion of 0 removes the cap for that family rather than setting one.
  HRESULT STDMETHODCALLTYPE SetVersionCap(LPCWSTR family, UINT32 maxVersion) override {
    ControlState::Get().SetVersionCap(Text(family), maxVersion);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RefuseInterface(LPCWSTR name) override {
    ControlState::Get().RefuseInterface(Text(name));
    return S_OK;
  }
  // Passing S_OK as the result clears a failure instead of setting one.
  HRESULT STDMETHODCALLTYPE FailCall(LPCWSTR member, HRESULT result) override {
    ControlState::Get().FailCall(Text(member), result);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FailCompletion(LPCWSTR operation, HRESULT result) override {
    ControlState::Get().FailCompletion(Text(operation), result);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetScriptResult(LPCWSTR fragment, LPCWSTR resultJson) override {
    ControlState::Get().SetScriptResult(Text(fragment), Text(resultJson));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetDevToolsResult(LPCWSTR methodName, LPCWSTR resultJson) override {
    ControlState::Get().SetDevToolsResult(Text(methodName), Text(resultJson));
    return S_OK;
  }
  // Like a real page, the stand-in's page acts from the message loop, never
  // inside the test's call.
  HRESULT STDMETHODCALLTYPE PostWebMessageFromPage(INT32 webView, LPCWSTR message, BOOL asJson) override {
    WebView* view = WebView::FromIndex(webView);
    if (!view) return E_INVALIDARG;
    // The lambda owns this reference, so the view is still reachable when the posted work runs
    // from the message loop.
    ComPtr<WebView> keep(view);
    std::wstring text = Text(message);
    Dispatcher::Post([keep, text, asJson] { keep->PostMessageFromPage(text, asJson != FALSE); });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RaiseEvent(INT32 webView, LPCWSTR eventName, LPCWSTR argumentsJson) override {
    WebView* view = WebView::FromIndex(webView);
    if (!view) return E_INVALIDARG;
    ComPtr<WebView> keep(view);
    std::wstring name = Text(eventName);
    // The arguments are converted to UTF-8 now, on the calling thread, so the posted work carries
    // its own copy and no pointer into the caller's string.
    std::string arguments = WideToUtf8(Text(argumentsJson));
    Dispatcher::Post([keep, name, arguments] { keep->RaiseNamedEvent(name, arguments); });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCalls(LPWSTR* lines) override {
    std::wstring text;
    // One line for each recorded call, each ending in a newline; with no calls the result is an
    // empty string.
    for (const std::wstring& call : ControlState::Get().Calls()) text += call + L"\n";
    return CopyOut(text, lines);
  }
  HRESULT STDMETHODCALLTYPE GetState(INT32 webView, LPWSTR* json) override {
    WebView* view = WebView::FromIndex(webView);
    if (!view) return E_INVALIDARG;
    return CopyOut(Utf8ToWide(view->StateJson()), json);
  }
  HRESULT STDMETHODCALLTYPE GetLiveObjectCount(LONG* count) override {
    // The control object itself is not counted.
    return CopyOut(LiveObjectCount() - 1, count);
  }
  HRESULT STDMETHODCALLTYPE GetLiveSubscriptionCount(LONG* count) override {
    return CopyOut(LiveSubscriptionCount().load(), count);
  }
  // Clears every test setting and the call log, then puts back the limits read when the library
  // loaded, so a reset does not drop them.
  HRESULT STDMETHODCALLTYPE Reset() override {
    ControlState::Get().Reset();
    ReapplyLoadedLimits();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeliveryCounts(LONG* delivered, LONG* pending) override {
    // Both outputs are checked before either is written.
    if (!delivered || !pending) return E_POINTER;
    *delivered = DeliveredCount();
    *pending = PendingCount();
    return S_OK;
  }
};

}  // namespace

HRESULT GetControl(IQuillhavenStandinControl** control) {
  if (!control) return E_POINTER;
  *control = Make<Control>().detach();
  return S_OK;
}

// Returns S_FALSE while any object is alive, including a control the test still holds, or while
// the dispatcher is active.
HRESULT CanUnloadNow() { return LiveObjectCount() == 0 && !Dispatcher::Active() ? S_OK : S_FALSE; }

}  // namespace qh::standin
