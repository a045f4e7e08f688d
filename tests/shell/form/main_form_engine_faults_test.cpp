// The main form when the engine's processes fail: the page that failed is
// loaded again, a browser process that is gone ends the program after telling
// the user, and what the user can still click without a browser does nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/form/main_form_fixture.h"
#include "startup/instance_messages.h"
#include "ui/range_controls.h"
#include "ui/timer.h"
#include "ui/ui_thread.h"

namespace qh {
namespace {

using namespace std::chrono_literals;

constexpr std::wstring_view kGoneText = L"The browser engine has stopped unexpectedly. The application will close.";

class EngineFaultsTest : public test::MainFormTest {
protected:
  EngineFaultsTest() { record().FUseTrayIcon = L"false"; }
  ~EngineFaultsTest() override { ReallyCloseFlag = false; }

  void Start() {
    Create();
    form->FContentStore->Store(L"index.html", "<title>Start</title>");
    ASSERT_TRUE(ShowAndCreateBrowser());
    dialogs.asked.clear();  // what start-up asked
  }

  std::wstring Calls() {
    CoTaskString calls;
    control->GetCalls(calls.put());
    return calls.str();
  }

  size_t Reloads() {
    const std::wstring calls = Calls();
    size_t count = 0;
    for (size_t at = calls.find(L"ICoreWebView2::Reload"); at != std::wstring::npos;
         at = calls.find(L"ICoreWebView2::Reload", at + 1))
      ++count;
    return count;
  }

  void Raise(const wchar_t* event, const wchar_t* arguments) {
    ASSERT_EQ(control->RaiseEvent(-1, event, arguments), S_OK);
  }
};

TEST_F(EngineFaultsTest, AFailedPageProcessReloadsThePageOtherProcessesAreLeftToTheEngine) {
  struct Case {
    int kind;
    bool reloads;
  };
  const Case cases[] = {
      {1, true},   // the page's renderer ended
      {2, true},   // the page's renderer hangs
      {3, false},  // a frame's renderer: the engine shows its error in the frame
      {4, false},  // a utility process
      {6, false},  // the graphics process
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const size_t before = Reloads();
    Raise(L"ProcessFailed", (L"{\"kind\": " + std::to_wstring(c.kind) + L"}").c_str());
    if (c.reloads) {
      EXPECT_TRUE(test::PumpUntil([&] { return Reloads() == before + 1; }));
      // The reload is an ordinary navigation: the page comes back.
      EXPECT_TRUE(test::PumpUntil([&] { return State().Find("source")->WideText() == L"file:///index.html"; }));
    } else {
      test::PumpFor(300ms);
      EXPECT_EQ(Reloads(), before);
    }
  }
  EXPECT_TRUE(dialogs.asked.empty());
  EXPECT_TRUE(form->BrowserAvailable());
  EXPECT_TRUE(form->Visible());
}

// Between the failure and the reload posted for it, a statement of the host's
// (here a second instance's file, answered "taken") would run into the
// renderer that failed: it waits for the reloaded page.
TEST_F(EngineFaultsTest, WhatTheHostSendsBeforeAFailedPagesReloadReachesTheReloadedPage) {
  Start();
  const std::wstring statement = L"openFileByPath(\"handed.txt\");";
  Raise(L"ProcessFailed", L"{\"kind\": 1}");
  // Queued behind the failure: it runs after the failure's handler, before the reload it posted.
  std::optional<bool> taken;
  ui::PostToUiThread([&] { taken = form->RunHostStatement(statement); });
  ASSERT_TRUE(test::PumpUntil([&] { return Calls().find(statement) != std::wstring::npos; }));
  EXPECT_EQ(taken, std::optional<bool>(true));
  const std::wstring calls = Calls();
  EXPECT_LT(calls.find(L"ICoreWebView2::Reload"), calls.find(statement)) << "the statement ran before the reload";
}

TEST_F(EngineFaultsTest, AGoneBrowserProcessIsToldOnceAndTheWindowCloses) {
  struct Case {
    const char* name;
    const wchar_t* event;
    const wchar_t* arguments;
  };
  const Case cases[] = {
      {"the environment's notice", L"BrowserProcessExited", L"{\"kind\": 1}"},
      {"the page's process failure", L"ProcessFailed", L"{\"kind\": 0}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Raise(c.event, c.arguments);
    // Both notices come when the browser process ends: one message.
    Raise(L"BrowserProcessExited", L"{\"kind\": 1}");
    ASSERT_TRUE(test::PumpUntil([&] { return !form->Visible(); }));
    test::PumpFor(200ms);
    EXPECT_EQ(AskedAbout(kGoneText).size(), 1u);
    EXPECT_EQ(dialogs.asked.size(), 1u);
    EXPECT_TRUE(ReallyCloseFlag);
    EXPECT_FALSE(form->BrowserAvailable());
    // Nothing is used of the browser once its process is gone.
    const size_t reloads = Reloads();
    form->mnuHomeClick();
    Raise(L"ProcessFailed", L"{\"kind\": 1}");
    test::PumpFor(200ms);
    EXPECT_EQ(Reloads(), reloads);
    form.reset();
    control->Reset();
    control = nullptr;
    DestroyGlobalLoaderInstance();
    ReallyCloseFlag = false;
  }
}

// The browser's own end while the window closes is no fault.
TEST_F(EngineFaultsTest, TheBrowserEndingAtCloseIsNoFault) {
  Start();
  ReallyCloseFlag = true;
  form->Close();
  Raise(L"BrowserProcessExited", L"{\"kind\": 0}");
  test::PumpFor(300ms);
  EXPECT_TRUE(AskedAbout(kGoneText).empty());
}

TEST_F(EngineFaultsTest, TheProgressAnimationStopsWithTheFirstPageOrAFailure) {
  Create();
  form->FContentStore->Store(L"index.html", "<title>Start</title>");
  EXPECT_TRUE(form->Timer2->Enabled());
  ASSERT_TRUE(ShowAndCreateBrowser());
  EXPECT_FALSE(form->Timer2->Enabled());
  EXPECT_FALSE(form->ProgressBar1->Visible());
  form.reset();
  control->Reset();
  control = nullptr;
  DestroyGlobalLoaderInstance();

  // The browser's creation fails.
  Create();
  ASSERT_TRUE(ConnectControl());
  control->FailCompletion(L"CreateCoreWebView2Controller", E_FAIL);
  form->Show();
  ASSERT_TRUE(test::PumpUntil([&] { return !dialogs.asked.empty(); }));
  EXPECT_FALSE(form->Timer2->Enabled());
  EXPECT_FALSE(form->ProgressBar1->Visible());
}

// What the user can click, and what reaches the window from outside, once
// the browser is gone (a close that frees it) or before it exists.
TEST_F(EngineFaultsTest, MenusAndMessagesWithoutABrowserDoNothing) {
  record().FDeveloper = L"true";
  record().FWebsite = L"https://example.org/help";
  record().FPopupAction = L"2";
  const std::filesystem::path shot = scratch_.path() / L"no-browser-shot.png";
  dialogs.onSaveFile = [&](const FileDialogRequest&) { return std::optional<std::wstring>(shot.wstring()); };
  auto useEverything = [&] {
    form->mnuHomeClick();
    form->mnuBackClick();
    form->mnuForwardClick();
    form->Cut1Click();
    form->Print1Click();
    form->DeveloperConsole1Click();
    form->Help1Click();
    form->TakeScreenshot1Click();
    form->FRegisteredHotkeys = {5};
    SendMessageW(form->Handle(), WM_HOTKEY, 5, 0);
    form->NotificationClicked(L"note");
    form->FBrowserExpanded = true;
    const std::wstring path = L"C:\\data\\a.txt";
    COPYDATASTRUCT data{kCopyDataFileTag, static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)),
                        const_cast<wchar_t*>(path.c_str())};
    SendMessageW(form->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    test::PumpFor(100ms);
  };

  // Before the browser exists.
  Create();
  useEverything();
  EXPECT_FALSE(std::filesystem::exists(shot));
  form.reset();
  DestroyGlobalLoaderInstance();

  // After a close that freed it (the project deletes its user data).
  record().FDelUserDataFolder = L"true";
  Start();
  ReallyCloseFlag = true;
  form->Close();
  ASSERT_EQ(form->WVBrowser1, nullptr);
  useEverything();
  EXPECT_FALSE(std::filesystem::exists(shot));
}

}  // namespace
}  // namespace qh
