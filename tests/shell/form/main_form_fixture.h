#pragma once
// A main form in this process on the stand-in engine, with a manual clock and
// answered dialogs; what the shell's in-process tests share.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "browser/component/browser.h"
#include "browser/isolated_locator.h"
#include "browser/loader/loader.h"
#include "common/co_task_string.h"
#include "common/json.h"
#include "common/text.h"
#include "content/content_store.h"
#include "engine_api/entry.h"
#include "shell/form/main_form.h"
#include "shell/form/main_form_globals.h"
#include "standin/standin_control.h"
#include "startup/data_folder.h"
#include "startup/project_ids.h"
#include "startup/project_manager.h"
#include "support/answering_dialogs.h"
#include "support/app_user_state.h"
#include "support/exclusive_resource.h"
#include "support/fake_runtime.h"
#include "support/manual_clock.h"
#include "support/pump.h"
#include "support/scratch.h"
#include "ui/application.h"
#include "ui/clock.h"

namespace qh::test {

class MainFormTest : public testing::Test {
protected:
  // Without a runtime the engine is not installed at all.
  explicit MainFormTest(bool withRuntime = true) {
    if (withRuntime) runtime_.emplace(RuntimeReach::ThisProcess);
    auto record = std::make_unique<TProjectItem>(L"Form test", L"1.0", NewGuidString());
    record->FWinTitle = L"Form test";
    record->FHomePage = L"index.html";
    record->FTargetLanguage = L"English";
    record->FStyle = L"Harbour Mist";
    record->FRequireInternet = false;
    manager_.FCurrent = std::move(record);
    userState_ = std::make_unique<ScopedAppUserState>(manager_.FCurrent->FGUID);
  }

  ~MainFormTest() override {
    form.reset();
    if (control) control->Reset();
    control = nullptr;
    DestroyGlobalLoaderInstance();
    std::error_code error;
    if (!TempWorkFolder.empty()) std::filesystem::remove_all(TempWorkFolder, error);
    // A start-up that ended asked the application to stop: nothing here runs its loop.
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  TProjectItem& record() { return *manager_.FCurrent; }

  // Does `step` with the form in front, and again while another program's
  // window took the front (and this thread's focus with it) during the step;
  // true once the form stayed in front through one. The step calls
  // NoteTheFront() where it looks at the focus: the front may come back by
  // the step's end.
  bool InFrontThroughout(const std::function<void()>& step) {
    using namespace std::chrono_literals;
    for (int tries = 0; tries < 20; ++tries) {
      if (!test::PumpUntil([&] { return test::BringToFront(form->Handle()); }, 2s)) continue;
      frontLost_ = false;
      step();
      NoteTheFront();
      if (!frontLost_) return true;
      const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
      std::printf("[retry] %s.%s: another program's window took the front during the step; done again\n",
                  test->test_suite_name(), test->name());
    }
    return false;
  }
  void NoteTheFront() {
    frontLost_ = frontLost_ || GetForegroundWindow() != form->Handle() || GetActiveWindow() != form->Handle();
  }

  // The constructor and FormCreate, as the program runs them.
  // The test program has no archive of its own, which the store reports: what
  // start-up asks is counted from after that.
  void Create(std::vector<std::wstring> arguments = {}) {
    form = std::make_unique<TfrmMain>(nullptr, manager_);
    form->FArguments = std::move(arguments);
    form->OnShow = [this](ui::Form&) { form->FormShow(); };
    form->FormCreate();
  }

  std::vector<std::wstring> AskedAbout(std::wstring_view fragment) const {
    std::vector<std::wstring> found;
    for (const std::wstring& asked : dialogs.asked)
      if (asked.find(fragment) != std::wstring::npos) found.push_back(asked);
    return found;
  }

  // The stand-in's control, once the loader has the engine loaded.
  bool ConnectControl() {
    if (!PumpUntil([] { return GlobalLoaderInstance && GlobalLoaderInstance->Initialized(); })) return false;
    // The library of this test's runtime folder: an earlier test's may still be loaded.
    HMODULE engine = runtime_ ? GetModuleHandleW(runtime_->libraryPath().c_str()) : nullptr;
    auto getControl = LookUpExport<GetStandinControlFunction>(engine, kStandinControlExportName);
    return getControl && getControl(control.put()) == S_OK;
  }

  // Shows the form and lets the engine-start polling find the started engine.
  bool ShowAndCreateBrowser() {
    form->Show();
    if (!ConnectControl()) return false;
    clock.Advance(300);
    return PumpUntil([&] { return form->FBrowserExpanded; });
  }

  json::Value State() {
    CoTaskString text;
    HRESULT result = control->GetState(-1, text.put());
    auto state = json::Parse(WideToUtf8(text.str()));
    if (!state || !state->Find("source")) ADD_FAILURE() << "engine state (" << result << "): " << WideToUtf8(text.str());
    return state ? *state : json::Value();
  }

  std::optional<FakeRuntime> runtime_;
  NoLocatorOverrides noOverrides_;
  ScratchFolder scratch_;
  ScopedEnvironment localAppData_{L"LOCALAPPDATA", scratch_.str().c_str()};
  ScopedPortableModeSource notPortable_{scratch_.str() + L"\\", [](const std::wstring&) { return false; }};
  TProjectManager manager_;
  // The per-user settings and log-on entry the form writes for the record.
  std::unique_ptr<ScopedAppUserState> userState_;
  bool frontLost_ = false;  // during InFrontThroughout's step

public:
  ManualClock clock;
  ui::ScopedClock clockInstalled{clock};
  AnsweringDialogs dialogs;
  ComPtr<IQuillhavenStandinControl> control;
  std::unique_ptr<TfrmMain> form;
};

}  // namespace qh::test
