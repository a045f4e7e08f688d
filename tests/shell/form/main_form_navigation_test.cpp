// The main form's navigations on the stand-in: what the host holds while one
// is pending goes to no document but the one that asked or is shown, however
// the engine orders its events and whatever else the window's loop runs.
#include <gtest/gtest.h>

#include <string>

#include "shell/form/main_form_fixture.h"
#include "shell/form/main_form_internal.h"
#include "ui/ui_thread.h"

namespace qh {
namespace {

constexpr const wchar_t* kEndOfLoad = L"window.endOfLoad = 1;";

class MainFormNavigationTest : public test::MainFormTest {
protected:
  void Start() {
    Create();
    form->FContentStore->Store(L"index.html", "<title>Start</title>");
    ASSERT_TRUE(ShowAndCreateBrowser());
  }

  std::wstring Calls() {
    CoTaskString calls;
    control->GetCalls(calls.put());
    return calls.str();
  }
  bool Ran(std::wstring_view statement) { return Calls().find(statement) != std::wstring::npos; }
};

// The page's load is cut by a stop and another site's navigation follows, the
// cancelled end first; a task of the window's queue (a worker's reply) has its
// wake-up between the two. The wait after the cancelled end lasts until the
// start has been heard: the end-of-load script of the load that was cut would
// run in the other site's page.
TEST_F(MainFormNavigationTest, TheWaitAfterACancelledEndOutlastsATaskOfTheWindowsQueue) {
  test::ScopedEnvironment slowLoad(L"QUILLHAVEN_STANDIN_LIMITS", LR"({"loadDelayMs": 120000})");
  record().FJavaScript3 = kEndOfLoad;
  Start();
  const std::wstring other = L"https://site.example/other";
  ASSERT_TRUE(form->WVBrowser1->Stop());
  ui::PostToUiThread([] {});
  ASSERT_TRUE(form->WVBrowser1->Navigate(other));
  ASSERT_TRUE(test::PumpUntil([&] { return form->FDocument.LoadedFrom() == other; }));
  EXPECT_FALSE(form->FDocument.Trusted());
  const std::wstring calls = Calls();
  EXPECT_EQ(calls.find(kEndOfLoad), std::wstring::npos) << WideToUtf8(calls.substr(calls.rfind(L"ICoreWebView2::Stop")));
}

// A call the engine accepted and never started (the address already shown, a
// history step with no history) holds the host's statements and the page's
// replies only until its bound; a later call starts its own.
TEST_F(MainFormNavigationTest, ANavigationTheEngineNeverStartsHoldsNothingPastItsBound) {
  Start();
  const auto acceptedNeverStarted = [] { return true; };
  ASSERT_TRUE(form->NavigateOwn(acceptedNeverStarted));
  EXPECT_TRUE(form->RunHostStatement(L"window.hostStatement = 1;"));
  form->RunReplyInPage(form->FDocument.Serial(), L"window.reply = 1;");
  clock.Advance(kNavigationStartBoundMs / 2);
  ASSERT_TRUE(form->NavigateOwn(acceptedNeverStarted));
  clock.Advance(kNavigationStartBoundMs / 2);
  EXPECT_FALSE(Ran(L"window.hostStatement = 1;"));
  EXPECT_FALSE(Ran(L"window.reply = 1;"));
  clock.Advance(kNavigationStartBoundMs / 2);
  EXPECT_TRUE(Ran(L"window.hostStatement = 1;"));
  EXPECT_TRUE(Ran(L"window.reply = 1;"));
  EXPECT_FALSE(form->FDocument.StartAwaited());
}

}  // namespace
}  // namespace qh
