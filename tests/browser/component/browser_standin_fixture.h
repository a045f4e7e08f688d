/*
 * BrowserWithEngine builds each test's world: a loader started with its internal loader over a
 * runtime reachable from this process, the engine's control object taken from the module's export,
 * and a shown form whose client-aligned window parent hosts the browser. Handlers record each
 * initialization error and creation event into errors and order. Tests call CreateAndWait, drive
 * the engine through control and read its state back as JSON. TearDown destroys the form, resets
 * the control and destroys the loader, then waits until the engine module allows unloading before
 * freeing it.
 */
#pragma once
// The fixture the browser component's tests against the stand-in engine share.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "browser/component/browser.h"
#include "browser/component/window_parent.h"
#include "browser/engine_fakes.h"
#include "browser/isolated_locator.h"
#include "browser/loader/loader.h"
#include "common/co_task_string.h"
#include "common/json.h"
#include "common/text.h"
#include "standin/engine/composition_controller.h"
#include "standin/standin_control.h"
#include "support/fake_runtime.h"
#include "support/pump.h"
#include "support/scratch.h"
#include "support/standin_deliveries.h"
#include "ui/form.h"

namespace qh {

// A form with a host window and a browser, the engine found through the
// runtime's registry layout by the process's loader, as the main form has them.
class BrowserWithEngine : public testing::Test {
protected:
  void SetUp() override {
    GlobalLoaderInstance = new TWVLoader();
    GlobalLoaderInstance->UseInternalLoader = true;
    // The user data sits in the test's scratch folder, so no test reuses another's data.
    GlobalLoaderInstance->UserDataFolder = (scratch_.path() / L"EdgeCache").wstring();
    ASSERT_TRUE(GlobalLoaderInstance->StartWebView2());
    // The loader starts asynchronously, so the message loop is pumped until it reports
    // initialization.
    ASSERT_TRUE(test::PumpUntil([] { return GlobalLoaderInstance->Initialized(); }));
    // The loader's start has already loaded the engine; this only looks the module up by the
    // runtime's path.
    engine_ = GetModuleHandleW(runtime_.libraryPath().c_str());
    ASSERT_NE(engine_, nullptr);
    auto getControl = LookUpExport<GetStandinControlFunction>(engine_, kStandinControlExportName);
    ASSERT_TRUE(getControl);
    ASSERT_EQ(getControl(control.put()), S_OK);
    // The control is reset before any browser exists, and again in TearDown.
    control->Reset();

    form = std::make_unique<ui::Form>(nullptr);
    form->SetBounds(100, 100, 800, 600);
    host = new TWVWindowParent(form.get());
    host->SetParent(form.get());
    host->SetAlign(ui::Align::Client);
    browser = new TWVBrowser(form.get());
    host->SetBrowser(browser);
    // errorCode keeps only the latest code, while errors keeps every message and order records
    // where each one fell among the creation events.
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
    // The form goes first, so the browser is gone before the control is reset and the loader
    // destroyed.
    form.reset();
    if (control) control->Reset();
    control = nullptr;
    DestroyGlobalLoaderInstance();
    // Reached when SetUp failed before the engine was found: there is nothing to wait on or free.
    if (!engine_) return;
    // Everything the browser made is gone once the engine may be unloaded.
    auto canUnload = LookUpExport<DllCanUnloadNowFunction>(engine_, kCanUnloadExportName);
    // Releases can still be in flight through the message loop, so the check is retried while
    // pumping.
    EXPECT_TRUE(test::PumpUntil([&] { return canUnload() == S_OK; }));
    FreeLibrary(engine_);
  }

  // False at once if CreateBrowser refuses; otherwise it pumps until the browser initializes or an
  // error arrives, and is true only if it initialized.
  bool CreateAndWait() {
    if (!browser->CreateBrowser(host->Handle(), true)) return false;
    return test::PumpUntil([&] { return browser->Initialized() || !errors.empty(); }) && browser->Initialized();
  }

  struct Deliveries {
    // -1 marks a count that GetDeliveryCounts did not fill.
    LONG delivered = -1;
    LONG pending = -1;
  };
  // The completions and events the stand-in has delivered so far, and those on their way.
  Deliveries DeliveryCounts() {
    Deliveries counts;
    control->GetDeliveryCounts(&counts.delivered, &counts.pending);
    return counts;
  }
  bool PumpUntilDelivered() { return test::PumpUntilDelivered(*control); }
  // What the page was sent through DevTools, "method parameters" each.
  std::vector<std::wstring> DevToolsCalls() {
    CoTaskString text;
    control->GetState(-1, text.put());
    std::vector<std::wstring> calls;
    auto state = json::Parse(WideToUtf8(text.str()));
    // An unparsable state or one without "devToolsCalls" gives an empty list.
    if (const json::Value* list = state ? state->Find("devToolsCalls") : nullptr)
      for (const json::Value& item : list->Items()) calls.push_back(item.WideText());
    return calls;
  }

  test::NoLocatorOverrides noOverrides_;
  test::ScratchFolder scratch_;
  test::RecordingDialogs dialogs_;
  // The runtime that the loader finds in this process; SetUp looks up its libraryPath.
  test::FakeRuntime runtime_{test::RuntimeReach::ThisProcess};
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

}  // namespace qh
