#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "browser/component/browser_standin_fixture.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"

namespace qh {
namespace {

TEST_F(BrowserWithEngine, IsCreatedInItsHostWindowNavigatesRunsAScriptAndHearsItsEvents) {
  browser->DefaultURL = L"about:blank";
  bool navigated = false;
  browser->OnNavigationStarting = [&](TWVBrowserBase* sender, ICoreWebView2* webView,
                                      ICoreWebView2NavigationStartingEventArgs* args) {
    EXPECT_EQ(sender, browser);
    EXPECT_TRUE(webView && args);
    EXPECT_TRUE(browser->IsNavigating());
    order.push_back(L"NavigationStarting");
  };
  browser->OnNavigationCompleted = [&](TWVBrowserBase*, ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
    BOOL success = FALSE;
    args->get_IsSuccess(&success);
    EXPECT_TRUE(success);
    navigated = true;
  };
  ASSERT_TRUE(CreateAndWait()) << (errors.empty() ? L"" : errors[0]);
  ASSERT_TRUE(test::PumpUntil([&] { return navigated; }));
  EXPECT_FALSE(browser->IsNavigating());
  // The loader's environment: no environment stage of the browser's own.
  EXPECT_EQ(order, (std::vector<std::wstring>{L"ControllerCompleted", L"AfterCreated", L"NavigationStarting"}));
  EXPECT_EQ(browser->Source(), L"about:blank");

  // A second creation on a living browser is refused.
  EXPECT_FALSE(browser->CreateBrowser(host->Handle(), true));

  control->SetScriptResult(L"answer", L"42");
  wvstring result;
  int32_t id = -1;
  browser->OnExecuteScriptCompleted = [&](TWVBrowserBase*, HRESULT code, const wvstring& json, int32_t executionID) {
    EXPECT_EQ(code, S_OK);
    result = json;
    id = executionID;
  };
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
  control->PostWebMessageFromPage(-1, L"hello", FALSE);
  ASSERT_TRUE(test::PumpUntil([&] { return !message.empty(); }));
  EXPECT_EQ(message, L"\"hello\"");

  // The page follows the host window's client area.
  form->SetBounds(100, 100, 640, 480);
  RECT client{};
  GetClientRect(host->Handle(), &client);
  RECT bounds = browser->Bounds();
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

// Each stage's failure reaches OnInitializationError with its own message, and
// the browser is never announced as created.
TEST_F(BrowserWithEngine, EachCreationStageReportsItsOwnFailure) {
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
    ASSERT_TRUE(PumpUntilDelivered());  // whatever else was on its way raises no second error
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errorCode, c.code);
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
    fresh->SetProfileName(L"Other");
    fresh->SetIsInPrivateModeEnabled(true);
    EXPECT_TRUE(fresh->IsInPrivateModeEnabled());
    EXPECT_EQ(fresh->ProfileName(), L"") << "read from the profile, which does not exist yet";
    ASSERT_TRUE(fresh->CreateBrowser(host->Handle(), true));
    ASSERT_TRUE(test::PumpUntil([&] { return fresh->Initialized() || !errors.empty(); }));
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_FALSE(fresh->IsInPrivateModeEnabled());
    EXPECT_EQ(fresh->ProfileName(), L"Default") << "the engine's default profile, not the one asked for";
    delete fresh;
  }
}

TEST_F(BrowserWithEngine, CreationIsRefusedWithoutAWindowOrAReadyLoader) {
  EXPECT_FALSE(browser->CreateBrowser(nullptr, true));
  EXPECT_FALSE(browser->Navigate(L"about:blank"));
  EXPECT_EQ(browser->ZoomFactor(), 0);
  DestroyGlobalLoaderInstance();
  EXPECT_FALSE(browser->CreateBrowser(host->Handle(), true));
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(BrowserWithEngine, ACompletionArrivingAfterTheBrowserIsGoneDoesNothing) {
  ASSERT_TRUE(browser->CreateBrowser(host->Handle(), true));
  // The controller's completion is still on its way: it must arrive, and find nobody.
  ASSERT_GT(DeliveryCounts().pending, 0);
  delete browser;
  browser = nullptr;
  ASSERT_TRUE(PumpUntilDelivered());
  EXPECT_EQ(host->Browser(), nullptr) << "the host window lets go of a freed browser";
  EXPECT_TRUE(order.empty());
}

// The engine completes a document script's registration later, and a document
// created before that does not run it: the first page waits for the scripts
// registered as the browser is set up.
class BrowserWithSlowScriptRegistration : public BrowserWithEngine {
protected:
  // Read by the engine library as it loads, in SetUp.
  test::ScopedEnvironment limits_{L"QUILLHAVEN_STANDIN_LIMITS",
                                  LR"({"completionDelayMs": {"AddScriptToExecuteOnDocumentCreated": 500}})"};

  // Has the browser register a script once made, `beforeRegistering` run just
  // before; what happens is kept in `order`.
  void RegisterADocumentScriptWhenMade(std::function<void()> beforeRegistering = {}) {
    browser->DefaultURL = L"about:blank";
    browser->OnAfterCreated = [this, beforeRegistering](TWVBrowserBase*) {
      order.push_back(L"AfterCreated");
      if (beforeRegistering) beforeRegistering();
      registered = browser->AddScriptToExecuteOnDocumentCreated(L"window.web = {};");
    };
    browser->OnAddScriptToExecuteOnDocumentCreatedCompleted = [this](TWVBrowserBase*, HRESULT code, const wvstring&) {
      order.push_back(SUCCEEDED(code) ? L"ScriptRegistered" : L"ScriptRefused");
    };
    browser->OnNavigationStarting = [this](TWVBrowserBase*, ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*) {
      order.push_back(L"NavigationStarting");
    };
  }

  // Creates the browser, which registers a script once made; what happened, in order.
  std::vector<std::wstring> CreateWithADocumentScript(std::function<void()> beforeRegistering = {}) {
    RegisterADocumentScriptWhenMade(std::move(beforeRegistering));
    EXPECT_TRUE(CreateAndWait());
    EXPECT_TRUE(test::PumpUntil([&] { return order.back() == L"NavigationStarting"; }));
    return order;
  }

  bool registered = false;
};

TEST_F(BrowserWithSlowScriptRegistration, NavigatesToTheStartAddressOnlyOnceItsDocumentScriptIsRegistered) {
  EXPECT_EQ(CreateWithADocumentScript(), (std::vector<std::wstring>{L"ControllerCompleted", L"AfterCreated",
                                                                   L"ScriptRegistered", L"NavigationStarting"}));
}

TEST_F(BrowserWithSlowScriptRegistration, NavigatesAllTheSameWhenTheRegistrationFails) {
  control->FailCompletion(L"AddScriptToExecuteOnDocumentCreated", E_ACCESSDENIED);
  test::LogCapture log;
  EXPECT_EQ(CreateWithADocumentScript(), (std::vector<std::wstring>{L"ControllerCompleted", L"AfterCreated",
                                                                   L"ScriptRefused", L"NavigationStarting"}));
  EXPECT_TRUE(log.Contains(L"a document script was not registered. Error code : 0x80070005"));
}

// A registration the engine refuses at the call holds nothing.
TEST_F(BrowserWithSlowScriptRegistration, NavigatesAtOnceWhenTheRegistrationIsRefused) {
  control->FailCall(L"ICoreWebView2::AddScriptToExecuteOnDocumentCreated", E_ACCESSDENIED);
  EXPECT_EQ(CreateWithADocumentScript(),
            (std::vector<std::wstring>{L"ControllerCompleted", L"AfterCreated", L"NavigationStarting"}));
  EXPECT_FALSE(registered);
}

// A navigation asked for while the start one is held replaces it: neither the
// registration's completion nor the deadline takes the page to the start address.
struct NavigationWhileHeld {
  const char* name;
  std::function<bool(TWVBrowser&)> navigate;
  const wchar_t* source;
};
void PrintTo(const NavigationWhileHeld& navigation, std::ostream* out) { *out << navigation.name; }

class BrowserNavigatedWhileItsStartIsHeld : public BrowserWithSlowScriptRegistration,
                                            public testing::WithParamInterface<NavigationWhileHeld> {};

TEST_P(BrowserNavigatedWhileItsStartIsHeld, StaysWhereItWasSent) {
  test::ManualClock clock;
  test::LogCapture log;
  RegisterADocumentScriptWhenMade();
  browser->DefaultURL = L"about:start";
  ASSERT_TRUE(CreateAndWait());
  ASSERT_TRUE(GetParam().navigate(*browser));
  ASSERT_TRUE(test::PumpUntil([&] { return std::ranges::count(order, L"ScriptRegistered") == 1; }));
  clock.Advance(30000);
  ASSERT_TRUE(PumpUntilDelivered());
  EXPECT_EQ(order, (std::vector<std::wstring>{L"ControllerCompleted", L"AfterCreated", L"NavigationStarting",
                                              L"ScriptRegistered"}));
  EXPECT_EQ(browser->Source(), GetParam().source);
  CoTaskString calls;
  control->GetCalls(calls.put());
  EXPECT_EQ(calls.str().find(L"about:start"), std::wstring::npos) << calls.str();
  EXPECT_FALSE(log.Contains(L"the start navigation goes ahead"));
}

INSTANTIATE_TEST_SUITE_P(
    , BrowserNavigatedWhileItsStartIsHeld,
    testing::Values(
        NavigationWhileHeld{"Navigate", [](TWVBrowser& b) { return b.Navigate(L"about:user"); }, L"about:user"},
        NavigationWhileHeld{"NavigateToString",
                            [](TWVBrowser& b) { return b.NavigateToString(L"<p>user</p>"); }, L"about:blank"}),
    [](const testing::TestParamInfo<NavigationWhileHeld>& info) { return std::string(info.param.name); });

// Points one slot of an engine object's interface table elsewhere while it
// lives: the slot of `member`, an interface's own virtual member.
class ScopedInterfaceSlot {
public:
  template <class Interface, class Member>
  ScopedInterfaceSlot(Interface* object, Member Interface::*member, void* replacement) {
    // A pointer to a virtual member holds one more than its slot's offset.
    struct VirtualMember {
      uintptr_t offsetPlusOne;
      ptrdiff_t adjustment;
    } raw{};
    static_assert(sizeof(member) == sizeof(raw));
    std::memcpy(&raw, &member, sizeof(raw));
    slot_ = reinterpret_cast<void**>(*reinterpret_cast<char**>(object) + raw.offsetPlusOne - 1);
    original_ = Put(replacement);
  }
  ~ScopedInterfaceSlot() { Put(original_); }
  ScopedInterfaceSlot(const ScopedInterfaceSlot&) = delete;
  ScopedInterfaceSlot& operator=(const ScopedInterfaceSlot&) = delete;

private:
  void* Put(void* value) {
    DWORD old = 0;
    VirtualProtect(slot_, sizeof(void*), PAGE_READWRITE, &old);
    void* previous = *slot_;
    *slot_ = value;
    VirtualProtect(slot_, sizeof(void*), old, &old);
    return previous;
  }
  void** slot_;
  void* original_;
};

// An engine that completes the registration inside the call.
HRESULT STDMETHODCALLTYPE RegisterInsideTheCall(
    ICoreWebView2*, LPCWSTR, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  handler->Invoke(S_OK, L"inside");
  return S_OK;
}

// Completed inside the call, the registration is counted all the same: the
// first page goes at once, not at the deadline (which this clock never reaches).
TEST_F(BrowserWithSlowScriptRegistration, NavigatesAtOnceWhenTheRegistrationCompletesInsideTheCall) {
  test::ManualClock clock;
  std::optional<ScopedInterfaceSlot> inside;
  EXPECT_EQ(CreateWithADocumentScript([&] {
              inside.emplace(browser->CoreWebView2()->BaseIntf(), &ICoreWebView2::AddScriptToExecuteOnDocumentCreated,
                             reinterpret_cast<void*>(RegisterInsideTheCall));
            }),
            (std::vector<std::wstring>{L"ControllerCompleted", L"AfterCreated", L"ScriptRegistered",
                                       L"NavigationStarting"}));
  EXPECT_TRUE(registered);
}

// A registration whose completion does not come in time (here: comes late)
// holds the first page only until the deadline, which the debug log says; its
// late completion then starts no second navigation.
class BrowserWithLateScriptRegistration : public BrowserWithSlowScriptRegistration {
protected:
  test::ScopedEnvironment lateLimits_{L"QUILLHAVEN_STANDIN_LIMITS",
                                      LR"({"completionDelayMs": {"AddScriptToExecuteOnDocumentCreated": 5000}})"};
};

TEST_F(BrowserWithLateScriptRegistration, NavigatesAtTheDeadlineWithoutTheRegistration) {
  test::ManualClock clock;
  test::LogCapture log;
  RegisterADocumentScriptWhenMade();
  ASSERT_TRUE(CreateAndWait());
  EXPECT_TRUE(registered);
  clock.Advance(29000);
  test::PumpFor(std::chrono::milliseconds(100));
  EXPECT_EQ(order, (std::vector<std::wstring>{L"ControllerCompleted", L"AfterCreated"})) << "held until the deadline";
  clock.Advance(1000);
  EXPECT_TRUE(test::PumpUntil([&] { return order.back() == L"NavigationStarting"; }));
  EXPECT_TRUE(log.Contains(L"the document scripts were not registered in time; the start navigation goes ahead"));
  ASSERT_TRUE(test::PumpUntil([&] { return order.back() == L"ScriptRegistered"; }, std::chrono::seconds(15)));
  EXPECT_EQ(order, (std::vector<std::wstring>{L"ControllerCompleted", L"AfterCreated", L"NavigationStarting",
                                              L"ScriptRegistered"}));
}

// Without a start address there is nothing to hold: a registration that is
// late lets no deadline run out.
TEST_F(BrowserWithLateScriptRegistration, HoldsNothingWithoutAStartAddress) {
  test::ManualClock clock;
  test::LogCapture log;
  RegisterADocumentScriptWhenMade();
  browser->DefaultURL.clear();
  ASSERT_TRUE(CreateAndWait());
  clock.Advance(30000);
  test::PumpFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(log.Contains(L"the start navigation goes ahead"));
  ASSERT_TRUE(test::PumpUntil([&] { return order.back() == L"ScriptRegistered"; }, std::chrono::seconds(15)));
  ASSERT_TRUE(PumpUntilDelivered());
  EXPECT_EQ(order, (std::vector<std::wstring>{L"ControllerCompleted", L"AfterCreated", L"ScriptRegistered"}));
}

}  // namespace
}  // namespace qh
