#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "browser/engine_fakes.h"
#include "browser/isolated_locator.h"
#include "browser/wv_browser.h"
#include "browser/wv_loader.h"
#include "browser/wv_window_parent.h"
#include "common/co_task_string.h"
#include "common/json.h"
#include "common/text.h"
#include "standin/engine/composition_controller.h"
#include "standin/standin_control.h"
#include "support/fake_runtime.h"
#include "support/pump.h"
#include "support/scratch.h"
#include "ui/form.h"

namespace qh {
namespace {

// A form with a host window and a browser, the engine found through the
// runtime's registry layout by the process's loader, as the main form has them.
class BrowserWithEngine : public testing::Test {
protected:
  void SetUp() override {
    GlobalLoaderInstance = new TWVLoader();
    GlobalLoaderInstance->UseInternalLoader = true;
    // The user data lives in a scratch folder, so each run starts with none.
    GlobalLoaderInstance->UserDataFolder = (scratch_.path() / L"EdgeCache").wstring();
    ASSERT_TRUE(GlobalLoaderInstance->StartWebView2());
    // Starting the loader completes through the message loop, so it is pumped until it reports
    // Initialized.
    ASSERT_TRUE(test::PumpUntil([] { return GlobalLoaderInstance->Initialized(); }));
    // The loader has already loaded the engine, so looking it up by path finds that module.
    engine_ = GetModuleHandleW(runtime_.libraryPath().c_str());
    ASSERT_NE(engine_, nullptr);
    auto getControl = LookUpExport<GetStandinControlFunction>(engine_, kStandinControlExportName);
    ASSERT_TRUE(getControl);
    ASSERT_EQ(getControl(control.put()), S_OK);
    // Clears any cap, failure, scripted result or log left by an earlier test in the same library.
    control->Reset();

    form = std::make_unique<ui::Form>(nullptr);
    form->SetBounds(100, 100, 800, 600);
    // The host and the browser are created with the form as owner and are torn down with it.
    host = new TWVWindowParent(form.get());
    host->SetParent(form.get());
    host->SetAlign(ui::Align::Client);
    browser = new TWVBrowser(form.get());
    host->SetBrowser(browser);
    // Each handler records what it saw in the shared lists. Later tests copy these handlers onto
    // fresh browsers.
    browser->OnInitializationError = [this](TWVBrowserBase*, HRESULT code, const wvstring& message) {
      errorCode = code;
      errors.push_back(message);
      order.push_back(L"InitializationError");
    };
    browser->OnEnvironmentCompleted = [this](TWVBrowserBase*) { order.push_back(L"EnvironmentCompleted"); };
    browser->OnControllerCompleted = [this](TWVBrowserBase*) { order.push_back(L"ControllerCompleted"); };
    browser->OnAfterCreated = [this](TWVBrowserBase*) { order.push_back(L"AfterCreated"); };
    form->Show();
  }

  void TearDown() override {
    // The form goes first, taking the host and browser with it while the engine is still loaded.
    form.reset();
    // The control may be null when SetUp stopped before obtaining it.
    if (control) control->Reset();
    control = nullptr;
    DestroyGlobalLoaderInstance();
    // With no engine module found there is nothing to wait for or free.
    if (!engine_) return;
    // Everything the browser made is gone once the engine may be unloaded.
    auto canUnload = LookUpExport<DllCanUnloadNowFunction>(engine_, kCanUnloadExportName);
    // The engine says it can unload only once none of its objects live, so pumping lets pending
    // releases finish.
    EXPECT_TRUE(test::PumpUntil([&] { return canUnload() == S_OK; }));
    FreeLibrary(engine_);
  }

  bool CreateAndWait() {
    // A refused creation returns false at once. Otherwise messages are pumped until the browser is
    // initialized or an error arrives.
    if (!browser->CreateBrowser(host->Handle(), true)) return false;
    // The result is true only when the browser became initialized, so a reported error yields
    // false.
    return test::PumpUntil([&] { return browser->Initialized() || !errors.empty(); }) && browser->Initialized();
  }

  // What the page was sent through DevTools, "method parameters" each.
  std::vector<std::wstring> DevToolsCalls() {
    // The engine's state comes back as JSON text in a task-allocated string.
    CoTaskString text;
    control->GetState(-1, text.put());
    std::vector<std::wstring> calls;
    auto state = json::Parse(WideToUtf8(text.str()));
    // A state that fails to parse, or has no devToolsCalls list, gives an empty result.
    if (const json::Value* list = state ? state->Find("devToolsCalls") : nullptr)
      for (const json::Value& item : list->Items()) calls.push_back(item.WideText());
    return calls;
  }

  test::NoLocatorOverrides noOverrides_;
  test::ScratchFolder scratch_;
  test::RecordingDialogs dialogs_;
  test::FakeRuntime runtime_;
  HMODULE engine_ = nullptr;

public:
  ComPtr<IQuillhavenStandinControl> control;
  std::unique_ptr<ui::Form> form;
  TWVWindowParent* host = nullptr;
  TWVBrowser* browser = nullptr;
  std::vector<std::wstring> order;
  std::vector<std::wstring> errors;
  HRESULT errorCode = S_OK;
};

TEST_F(BrowserWithEngine, IsCreatedInItsHostWindowNavigatesRunsAScriptAndHearsItsEvents) {
  // The default URL is navigated to by itself once creation completes.
  browser->DefaultURL = L"about:blank";
  bool navigated = false;
  browser->OnNavigationStarting = [&](TWVBrowserBase* sender, ICoreWebView2* webView,
                                      ICoreWebView2NavigationStartingEventArgs* args) {
    EXPECT_EQ(sender, browser);
    EXPECT_TRUE(webView && args);
    // Inside NavigationStarting the browser already counts itself as navigating.
    EXPECT_TRUE(browser->IsNavigating());
    order.push_back(L"NavigationStarting");
  };
  browser->OnNavigationCompleted = [&](TWVBrowserBase*, ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
    BOOL success = FALSE;
    args->get_IsSuccess(&success);
    EXPECT_TRUE(success);
    navigated = true;
  };
  // On failure the first error message is shown.
  ASSERT_TRUE(CreateAndWait()) << (errors.empty() ? L"" : errors[0]);
  ASSERT_TRUE(test::PumpUntil([&] { return navigated; }));
  // After completion the browser no longer counts itself as navigating.
  EXPECT_FALSE(browser->IsNavigating());
  // The loader's environment: no environment stage of the browser's own.
  EXPECT_EQ(order, (std::vector<std::wstring>{L"ControllerCompleted", L"AfterCreated", L"NavigationStarting"}));
  EXPECT_EQ(browser->Source(), L"about:blank");

  // A second creation on a living browser is refused.
  EXPECT_FALSE(browser->CreateBrowser(host->Handle(), true));

  // Sets the result the engine returns for the script named "answer".
  control->SetScriptResult(L"answer", L"42");
  wvstring result;
  int32_t id = -1;
  browser->OnExecuteScriptCompleted = [&](TWVBrowserBase*, HRESULT code, const wvstring& json, int32_t executionID) {
    EXPECT_EQ(code, S_OK);
    result = json;
    id = executionID;
  };
  // Execution id 0 comes back in the completion; id started at -1 so the pump can wait for it.
  ASSERT_TRUE(browser->ExecuteScript(L"answer()", 0));
  ASSERT_TRUE(test::PumpUntil([&] { return id == 0; }));
  EXPECT_EQ(result, L"42");

  // A page message reaches its event with the engine's arguments.
  wvstring message;
  browser->OnWebMessageReceived = [&](TWVBrowserBase*, ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
    CoTaskString text;
    args->get_WebMessageAsJson(text.put());
    message = text.str();
  };
  // The page's text arrives JSON-encoded, hence the quotes in the check below.
  control->PostWebMessageFromPage(-1, L"hello", FALSE);
  ASSERT_TRUE(test::PumpUntil([&] { return !message.empty(); }));
  EXPECT_EQ(message, L"\"hello\"");

  // The page follows the host window's client area.
  form->SetBounds(100, 100, 640, 480);
  RECT client{};
  GetClientRect(host->Handle(), &client);
  RECT bounds = browser->Bounds();
  // The browser's bounds match the host window's client size after the resize.
  EXPECT_EQ(bounds.right - bounds.left, client.right);
  EXPECT_EQ(bounds.bottom - bounds.top, client.bottom);
  EXPECT_EQ(client.right, host->ClientWidth());

  // Focus given to the host window goes on into the page.
  control->Reset();
  host->SetFocus();
  CoTaskString calls;
  control->GetCalls(calls.put());
  EXPECT_NE(calls.str().find(L"ICoreWebView2Controller::MoveFocus(0)"), std::wstring::npos) << calls.str();
}

TEST_F(BrowserWithEngine, ItsOwnScriptsAndDevToolsCallsAnswerThroughTheirOwnEvents) {
  ASSERT_TRUE(CreateAndWait());
  // The HTML result is a URL-encoded JSON string; the browser decodes it to "<p>hi</p>" before
  // raising its event.
  control->SetScriptResult(L"outerHTML", L"\"%3Cp%3Ehi%3C%2Fp%3E\"");
  // An empty text result is reported as a failure: "text 0 " below.
  control->SetScriptResult(L"textContent", L"\"\"");
  control->SetDevToolsResult(L"Page.captureSnapshot", L"{\"data\": \"MHTML\"}");
  std::vector<std::wstring> heard;
  browser->OnRetrieveHTMLCompleted = [&](TWVBrowserBase*, bool ok, const wvstring& html) {
    heard.push_back(L"html " + std::to_wstring(ok) + L" " + html);
  };
  browser->OnRetrieveTextCompleted = [&](TWVBrowserBase*, bool ok, const wvstring& text) {
    heard.push_back(L"text " + std::to_wstring(ok) + L" " + text);
  };
  browser->OnRetrieveMHTMLCompleted = [&](TWVBrowserBase*, bool ok, const wvstring& mhtml) {
    heard.push_back(L"mhtml " + std::to_wstring(ok) + L" " + mhtml);
  };
  browser->OnExecuteScriptCompleted = [&](TWVBrowserBase*, HRESULT, const wvstring&, int32_t id) {
    heard.push_back(L"script " + std::to_wstring(id));
  };
  browser->OnOfflineCompleted = [&](TWVBrowserBase*, bool ok) { heard.push_back(L"offline " + std::to_wstring(ok)); };
  browser->OnCallDevToolsProtocolMethodCompleted = [&](TWVBrowserBase*, HRESULT, const wvstring&, int32_t id) {
    heard.push_back(L"devtools " + std::to_wstring(id));
  };

  EXPECT_TRUE(browser->RetrieveHTML());
  EXPECT_TRUE(browser->RetrieveText());
  EXPECT_TRUE(browser->RetrieveMHTML());
  // An application script with a reserved id is taken for the component's own.
  EXPECT_TRUE(browser->ExecuteScript(L"document.documentElement.outerHTML", 10000));
  EXPECT_TRUE(browser->ExecuteScript(L"other()", 7));
  EXPECT_TRUE(browser->CallDevToolsProtocolMethod(L"Page.enable", L"{}", 9));
  browser->SetOffline(true);
  // Seven results arrive: three retrievals, the reserved-id script, the application script, the
  // DevTools call and the offline switch.
  ASSERT_TRUE(test::PumpUntil([&] { return heard.size() == 7; }));
  EXPECT_EQ(heard, (std::vector<std::wstring>{L"html 1 <p>hi</p>", L"text 0 ", L"mhtml 1 MHTML", L"html 1 <p>hi</p>",
                                              L"script 7", L"devtools 9", L"offline 1"}));

  // Failed calls still answer, with failure.
  heard.clear();
  control->FailCompletion(L"CallDevToolsProtocolMethod", E_FAIL);
  control->FailCompletion(L"ExecuteScript", E_FAIL);
  // The offline switch and the MHTML retrieval go through DevTools and the HTML retrieval through
  // a script. All three now fail, yet each still raises its event.
  browser->SetOffline(false);
  EXPECT_TRUE(browser->RetrieveHTML());
  EXPECT_TRUE(browser->RetrieveMHTML());
  ASSERT_TRUE(test::PumpUntil([&] { return heard.size() == 3; }));
  EXPECT_EQ(heard, (std::vector<std::wstring>{L"offline 0", L"html 0 ", L"mhtml 0 "}));
}

TEST_F(BrowserWithEngine, SendsItsDevToolsCallsWithTheirExactParameters) {
  ASSERT_TRUE(CreateAndWait());
  browser->RefreshIgnoreCache();
  browser->ClearCache();
  browser->ClearDataForOrigin(L"https://a.example", cdstCookies);
  browser->SetOffline(true);
  // The second identical offline request sends nothing, so only one emulateNetworkConditions call
  // is logged.
  browser->SetOffline(true);
  browser->SetIgnoreCertificateErrors(true);
  browser->SimulateEditingCommand(ecSelectAll);
  // Each keyboard shortcut is sent as key-down and key-up events. The second one holds a modifier
  // down around its key and releases it last.
  browser->KeyboardShortcutSearch();
  browser->KeyboardShortcutRefreshIgnoreCache();
  EXPECT_EQ(DevToolsCalls(),
            (std::vector<std::wstring>{
                L"Page.reload {\"ignoreCache\": true}",
                L"Network.clearBrowserCache {}",
                L"Storage.clearDataForOrigin {\"origin\": \"https://a.example\", \"storageTypes\": \"cookies\"}",
                L"Network.emulateNetworkConditions {\"offline\": true, \"latency\": 0, \"downloadThroughput\": 0, "
                L"\"uploadThroughput\": 0}",
                L"Security.setIgnoreCertificateErrors {\"ignore\": true}",
                L"Input.dispatchKeyEvent {\"type\": \"char\", \"commands\": [\"SelectAll\"]}",
                L"Input.dispatchKeyEvent {\"type\": \"rawKeyDown\", \"modifiers\": 256, \"windowsVirtualKeyCode\": 114, "
                L"\"nativeVirtualKeyCode\": 3997697}",
                L"Input.dispatchKeyEvent {\"type\": \"keyUp\", \"modifiers\": 256, \"windowsVirtualKeyCode\": 114, "
                L"\"nativeVirtualKeyCode\": -1069744127}",
                L"Input.dispatchKeyEvent {\"type\": \"rawKeyDown\", \"modifiers\": 1282, \"windowsVirtualKeyCode\": 16, "
                L"\"nativeVirtualKeyCode\": 2752513}",
                L"Input.dispatchKeyEvent {\"type\": \"rawKeyDown\", \"modifiers\": 258, \"windowsVirtualKeyCode\": 116, "
                L"\"nativeVirtualKeyCode\": 4128769}",
                L"Input.dispatchKeyEvent {\"type\": \"keyUp\", \"modifiers\": 258, \"windowsVirtualKeyCode\": 116, "
                L"\"nativeVirtualKeyCode\": -1069613055}",
                L"Input.dispatchKeyEvent {\"type\": \"keyUp\", \"modifiers\": 256, \"windowsVirtualKeyCode\": 16, "
                L"\"nativeVirtualKeyCode\": -1070989311}",
            }));
}

TEST_F(BrowserWithEngine, ZoomStepsFollowTheEngineAndBadFactorsAreNeverSent) {
  ASSERT_TRUE(CreateAndWait());
  int changes = 0;
  browser->OnZoomFactorChanged = [&](TWVBrowserBase*) { ++changes; };
  browser->IncZoomStep();
  // The factor is applied at once; the engine's change event follows through the message loop.
  EXPECT_DOUBLE_EQ(browser->ZoomFactor(), 1.1);
  ASSERT_TRUE(test::PumpUntil([&] { return changes == 1; }));
  EXPECT_EQ(browser->ZoomStep(), 7) << "110 % read back with rounding is still its own step";
  // Resetting and then stepping down goes from 1.0 to 0.9.
  browser->ResetZoom();
  browser->DecZoomStep();
  EXPECT_DOUBLE_EQ(browser->ZoomFactor(), 0.9);

  browser->SetZoomPct(120);
  EXPECT_DOUBLE_EQ(browser->ZoomFactor(), 1.2);
  // Until the engine's change event arrives the step reads 16; once it is pumped it reads 8.
  EXPECT_EQ(browser->ZoomStep(), 16);
  // Four changes so far: the step up, the reset, the step down and the 120 % setting.
  ASSERT_TRUE(test::PumpUntil([&] { return changes == 4; }));
  EXPECT_EQ(browser->ZoomStep(), 8);
  browser->IncZoomStep();
  EXPECT_DOUBLE_EQ(browser->ZoomFactor(), 1.5);

  // Percentages of 20 and 600 and factors of 0, -1 and NaN are all dropped, so the factor stays
  // 1.5.
  for (double bad : {20.0, 600.0}) browser->SetZoomPct(bad);
  for (double bad : {0.0, -1.0, std::nan("")}) browser->SetZoomFactor(bad);
  EXPECT_DOUBLE_EQ(browser->ZoomFactor(), 1.5);
  browser->SetZoomStep(15);
  browser->IncZoomStep();
  EXPECT_DOUBLE_EQ(browser->ZoomFactor(), 5.0);
}

// Each stage's failure reaches OnInitializationError with its own message, and
// the browser is never announced as created.
TEST_F(BrowserWithEngine, EachCreationStageReportsItsOwnFailure) {
  // ownEnvironment makes the browser create its own environment instead of the loader's. accepted
  // is what the create call returns. Stages that fail synchronously return false but still report
  // through OnInitializationError.
  struct Case {
    const wchar_t* name;
    void (*configure)(IQuillhavenStandinControl*);
    bool ownEnvironment;
    bool windowless;
    bool accepted;
    HRESULT code;
    const wchar_t* message;
  } cases[] = {
      {L"failed controller completion",
       [](IQuillhavenStandinControl* c) { c->FailCompletion(L"CreateCoreWebView2Controller", 0x80070005); }, false,
       false, true, HRESULT(0x80070005),
       L"There was an error creating the controller. (2)\r\nError code : 0x80070005\r\nUnexpected error result."},
      {L"controller options refused",
       [](IQuillhavenStandinControl* c) {
         c->FailCall(L"ICoreWebView2Environment10::CreateCoreWebView2ControllerOptions", E_ACCESSDENIED);
       },
       false, false, false, E_ACCESSDENIED, L"There was an error creating the controller options. (2)\r\nError code : 0x80070005"},
      {L"controller request refused",
       [](IQuillhavenStandinControl* c) {
         c->FailCall(L"ICoreWebView2Environment10::CreateCoreWebView2ControllerWithOptions", E_INVALIDARG);
       },
       false, false, false, E_INVALIDARG, L"There was an error creating the controller. (4)\r\nError code : 0x80070057"},
      {L"no web view",
       [](IQuillhavenStandinControl* c) { c->FailCall(L"ICoreWebView2Controller::get_CoreWebView2", E_FAIL); }, false,
       false, true, E_FAIL, L"There was an error getting the browser webview."},
      {L"failed environment completion",
       [](IQuillhavenStandinControl* c) { c->FailCompletion(L"CreateCoreWebView2Environment", E_FAIL); }, true, false, true,
       E_FAIL, L"There was an error creating the browser environment. (3)\r\nError code : 0x80004005"},
      {L"composition controller refused",
       [](IQuillhavenStandinControl* c) {
         c->FailCall(L"ICoreWebView2Environment10::CreateCoreWebView2CompositionControllerWithOptions", E_NOTIMPL);
       },
       false, true, false, E_NOTIMPL,
       L"There was an error creating the composition controller. (3)\r\nError code : 0x80004001"},
      {L"composition controller options refused",
       [](IQuillhavenStandinControl* c) {
         c->FailCall(L"ICoreWebView2Environment10::CreateCoreWebView2ControllerOptions", E_ACCESSDENIED);
       },
       false, true, false, E_ACCESSDENIED, L"There was an error creating the controller options. (1)\r\nError code : 0x80070005"},
  };
  // Each case uses a fresh browser with the fixture's handlers copied over, so its reports land in
  // the shared lists.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control->Reset();
    c.configure(control.get());
    errors.clear();
    order.clear();
    auto* fresh = new TWVBrowser(form.get());
    fresh->OnInitializationError = browser->OnInitializationError;
    fresh->OnAfterCreated = browser->OnAfterCreated;
    EXPECT_EQ(c.windowless ? fresh->CreateWindowlessBrowser(host->Handle(), !c.ownEnvironment)
                           : fresh->CreateBrowser(host->Handle(), !c.ownEnvironment),
              c.accepted);
    EXPECT_TRUE(test::PumpUntil([&] { return !errors.empty(); }));
    // Pumping a little longer catches any second report for the same failure.
    test::PumpFor(std::chrono::milliseconds(50));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errorCode, c.code);
    // Only the start is compared, since some messages carry more text after it.
    EXPECT_TRUE(errors[0].starts_with(c.message)) << errors[0];
    EXPECT_FALSE(fresh->Initialized());
    EXPECT_EQ(std::count(order.begin(), order.end(), L"AfterCreated"), 0);
    delete fresh;
  }
}

TEST_F(BrowserWithEngine, ARuntimeWithoutControllerOptionsStillYieldsABrowserOnTheDefaultProfile) {
  struct Case {
    const wchar_t* name;
    void (*configure)(IQuillhavenStandinControl*);
  } cases[] = {
      {L"older environment", [](IQuillhavenStandinControl* c) { c->SetVersionCap(L"ICoreWebView2Environment", 9); }},
      {L"options not implemented",
       [](IQuillhavenStandinControl* c) {
         c->FailCall(L"ICoreWebView2Environment10::CreateCoreWebView2ControllerOptions", E_NOTIMPL);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control->Reset();
    c.configure(control.get());
    errors.clear();
    auto* fresh = new TWVBrowser(form.get());
    fresh->OnInitializationError = browser->OnInitializationError;
    // Both are set before creation, on a browser whose profile does not yet exist.
    fresh->SetProfileName(L"Other");
    fresh->SetIsInPrivateModeEnabled(true);
    EXPECT_TRUE(fresh->IsInPrivateModeEnabled());
    EXPECT_EQ(fresh->ProfileName(), L"") << "read from the profile, which does not exist yet";
    // Creation is accepted although controller options cannot be made.
    ASSERT_TRUE(fresh->CreateBrowser(host->Handle(), true));
    ASSERT_TRUE(test::PumpUntil([&] { return fresh->Initialized() || !errors.empty(); }));
    EXPECT_TRUE(errors.empty()) << errors[0];
    // Neither the private mode nor the profile name reached the engine, so the browser runs on the
    // default profile.
    EXPECT_FALSE(fresh->IsInPrivateModeEnabled());
    EXPECT_NE(fresh->ProfileName(), L"Other");
    delete fresh;
  }
}

TEST_F(BrowserWithEngine, CreationIsRefusedWithoutAWindowOrAReadyLoader) {
  // Without a window, creation is refused.
  EXPECT_FALSE(browser->CreateBrowser(nullptr, true));
  // Before creation there is no web view, so navigation fails and the zoom factor reads 0.
  EXPECT_FALSE(browser->Navigate(L"about:blank"));
  EXPECT_EQ(browser->ZoomFactor(), 0);
  DestroyGlobalLoaderInstance();
  // With the loader gone, creation is refused as well.
  EXPECT_FALSE(browser->CreateBrowser(host->Handle(), true));
  // Both refusals are silent: no event ran and no error was reported.
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(BrowserWithEngine, ACompletionArrivingAfterTheBrowserIsGoneDoesNothing) {
  ASSERT_TRUE(browser->CreateBrowser(host->Handle(), true));
  // The browser is freed while its creation is still pending in the engine.
  delete browser;
  browser = nullptr;
  // Pumping lets the pending completion arrive after the browser is gone.
  test::PumpFor(std::chrono::milliseconds(200));
  EXPECT_EQ(host->Browser(), nullptr) << "the host window lets go of a freed browser";
  EXPECT_TRUE(order.empty());
}

}  // namespace
}  // namespace qh

namespace qh {
namespace {

HWND MakeWindow(const wchar_t* className, const wchar_t* title, HWND parent) {
  WNDCLASSW windowClass{};
  // DefWindowProcW is the procedure these windows start with. The tests below treat it as the
  // engine's own.
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className;
  // Registering a class that is already registered fails, and the result is ignored.
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, className, title, WS_CHILD, 0, 0, 10, 10, parent, nullptr, windowClass.hInstance, nullptr);
}

TEST_F(BrowserWithEngine, EventsReachTheirHandlersWithTheEnginesArguments) {
  ASSERT_TRUE(CreateAndWait());
  uint32_t key = 0;
  ICoreWebView2Controller* sender = nullptr;
  browser->OnAcceleratorKeyPressed = [&](TWVBrowserBase*, ICoreWebView2Controller* controller,
                                         ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
    sender = controller;
    args->get_VirtualKey(&key);
  };
  int titles = 0;
  browser->OnDocumentTitleChanged = [&](TWVBrowserBase* s) {
    EXPECT_EQ(s, browser);
    ++titles;
  };
  // Raises the event with JSON arguments; the handlers run on a later pumped message.
  control->RaiseEvent(-1, L"AcceleratorKeyPressed", L"{\"kind\": 0, \"virtualKey\": 114}");
  control->RaiseEvent(-1, L"DocumentTitleChanged", L"{\"title\": \"New\"}");
  ASSERT_TRUE(test::PumpUntil([&] { return key != 0 && titles == 1; }));
  EXPECT_EQ(key, 114u);
  // The controller handed to the handler is the interface the browser's controller wrapper holds.
  EXPECT_EQ(sender, browser->CoreWebView2Controller()->BaseIntf());
  // The title is read from the engine after the title event.
  EXPECT_EQ(browser->DocumentTitle(), L"New");
}

TEST_F(BrowserWithEngine, TheEnginesChildWindowsAreSubclassedOnlyWhileTheirEventIsAssigned) {
  ASSERT_TRUE(CreateAndWait());
  // Builds the engine's window chain under the host using the class names the browser looks for.
  HWND widget0 = MakeWindow(L"Chrome_WidgetWin_0", L"", host->Handle());
  HWND widget1 = MakeWindow(L"Chrome_WidgetWin_1", L"any", widget0);
  HWND render = MakeWindow(L"Chrome_RenderWidgetHostHWND", L"Chrome Legacy Window", widget1);
  ASSERT_TRUE(widget0 && widget1 && render);
  // The render window's procedure is recorded before the browser can replace it.
  WNDPROC engineProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(render, GWLP_WNDPROC));
  UINT seen = 0;
  browser->OnRenderCompMsg = [&](TWVBrowserBase*, MSG& message, LRESULT& result, bool& handled) {
    if (message.message != WM_USER + 7) return;
    seen = message.message;
    result = 99;
    handled = true;
  };
  bool started = false;
  browser->OnNavigationStarting = [&](TWVBrowserBase*, ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*) {
    started = true;
  };
  ASSERT_TRUE(browser->Navigate(L"about:blank"));
  ASSERT_TRUE(test::PumpUntil([&] { return started; }));
  // By the time NavigationStarting has run, the browser has found all three windows.
  EXPECT_EQ(browser->Widget0CompHWND(), widget0);
  EXPECT_EQ(browser->Widget1CompHWND(), widget1);
  EXPECT_EQ(browser->RenderCompHWND(), render);
  // No D3D window was made, so none is found.
  EXPECT_EQ(browser->D3DWindowCompHWND(), nullptr);
  // Widget0 has no event assigned, so its procedure is the engine's own.
  EXPECT_EQ(GetWindowLongPtrW(widget0, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(DefWindowProcW));
  // Because OnRenderCompMsg is assigned, the render window's procedure has been replaced.
  EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(render, GWLP_WNDPROC)), engineProcedure);
  // The handler marks the message handled with result 99, which SendMessageW returns.
  EXPECT_EQ(SendMessageW(render, WM_USER + 7, 0, 0), 99);
  EXPECT_EQ(seen, WM_USER + 7u);

  // A destroyed window is let go of.
  DestroyWindow(render);
  // Once the render window is destroyed, the browser no longer reports it.
  EXPECT_EQ(browser->RenderCompHWND(), nullptr);
  // Destroying widget0 also destroys widget1, its child.
  DestroyWindow(widget0);
}

}  // namespace
}  // namespace qh

namespace qh {
namespace {

TEST_F(BrowserWithEngine, ProfileOperationsAnswerThroughTheirPersistentHandlers) {
  // Before creation there is no profile to clear.
  EXPECT_FALSE(browser->ClearBrowsingDataAll()) << "no profile before creation";
  ASSERT_TRUE(CreateAndWait());
  std::vector<HRESULT> codes;
  // Every clear reports through this same event, which stays assigned between calls.
  browser->OnClearBrowsingDataCompleted = [&](TWVBrowserBase*, HRESULT code) { codes.push_back(code); };
  EXPECT_TRUE(browser->ClearBrowsingDataAll());
  ASSERT_TRUE(test::PumpUntil([&] { return codes.size() == 1; }));
  // The next clear completes with E_ABORT, which reaches the event unchanged.
  control->FailCompletion(L"ClearBrowsingData", E_ABORT);
  EXPECT_TRUE(browser->ClearBrowsingData(COREWEBVIEW2_BROWSING_DATA_KINDS_COOKIES));
  ASSERT_TRUE(test::PumpUntil([&] { return codes.size() == 2; }));
  EXPECT_EQ(codes, (std::vector<HRESULT>{S_OK, E_ABORT}));

  EXPECT_FALSE(browser->IsMuted());
  browser->ToggleMuteState();
  // Toggling the mute state is seen at once, without pumping.
  EXPECT_TRUE(browser->IsMuted());
}

}  // namespace
}  // namespace qh

namespace qh {
namespace {

TEST_F(BrowserWithEngine, AWindowlessBrowserStopsAtTheStageItsEngineCannotPass) {
  // The effect starts at 7 so the test can see DragOver overwrite it.
  uint32_t effect = 7;
  // With no composition controller the drag returns S_OK and reports no effect.
  EXPECT_EQ(browser->DragOver(0, POINT{1, 1}, effect), S_OK) << "no composition controller yet";
  EXPECT_EQ(effect, 0u);

  // The stand-in's environment makes no composition controllers.
  EXPECT_FALSE(browser->CreateWindowlessBrowser(host->Handle(), true));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with(L"There was an error creating the composition controller. (3)\r\n")) << errors[0];

  // One made elsewhere, which offers no controller.
  errors.clear();
  int completed = 0;
  browser->OnCompositionControllerCompleted = [&](TWVBrowserBase*) { ++completed; };
  auto raw = standin::Make<standin::CompositionController>();
  // The completion handler is called directly, as the engine would call it. Its event runs once,
  // and then the missing controller fails with E_NOINTERFACE, reported without an error-code line.
  EXPECT_EQ(browser->HandleCompositionControllerCompleted(S_OK, raw.get()), S_OK);
  EXPECT_EQ(completed, 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], L"There was an error creating the controller. (3)");
  EXPECT_EQ(errorCode, E_NOINTERFACE);

  errors.clear();
  // A failed completion reports the composition error with its code.
  EXPECT_EQ(browser->HandleCompositionControllerCompleted(E_ABORT, nullptr), S_OK);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with(
      L"There was an error creating the composition controller. (2)\r\nError code : 0x80004004\r\n"))
      << errors[0];
  // The completed event did not run again, so it runs only on success.
  EXPECT_EQ(completed, 1);
}

}  // namespace
}  // namespace qh
