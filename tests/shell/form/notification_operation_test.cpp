/*
 * Drives web.system.notification through the bridge on a main form. A subclassed window procedure
 * records each balloon click message together with the form's last notification name at that
 * moment. A request without both a name and a title answers a single false. A shell that refuses
 * the icon or its balloon gets two falses and leaves no icon. Shown notifications become tray
 * icons with the app title in the hint, and each goes after its time on the test clock or when the
 * form goes.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "bridge/dispatcher.h"
#include "shell/form/namespaces/namespace_list.h"
#include "shell/form/main_form_fixture.h"
#include "shell/services/system_notifications.h"
#include "support/shell_tray_recorder.h"
#include "ui/tray_icon.h"

namespace qh {
namespace {

using test::ShellHasIcon;

// What the form's window is told about a balloon click, and the name it reads then.
std::vector<std::wstring> gClicks;
TfrmMain* gForm = nullptr;
WNDPROC gFormProcedure = nullptr;
// Records WM_USER + 1 with its lParam, which the click test expects to be the tray's notification
// code, then passes every message on to the form's own procedure.
LRESULT CALLBACK WatchForm(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 1) gClicks.push_back(std::to_wstring(lParam) + L" " + gForm->FLastNotificationName);
  return CallWindowProcW(gFormProcedure, window, message, wParam, lParam);
}

// The page's notifications on the main form, whose window hears their clicks.
class NotificationOperationTest : public test::MainFormTest {
protected:
  void SetUp() override {
    record().FAppTitle = L"Sample";
    Create();
    gClicks.clear();
    gForm = form.get();
    // This must come after Create so the handle exists; the old procedure is kept to chain to and
    // to restore.
    gFormProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(form->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchForm)));
  }
  void TearDown() override {
    // The form may already be gone when a test has called TearDown itself before resetting it.
    if (form) SetWindowLongPtrW(form->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gFormProcedure));
    gForm = nullptr;
  }

  std::vector<std::wstring> Post(const std::wstring& message) {
    std::vector<std::wstring> statements;
    bridge::DispatchWebMessage(message, bridge::MainBridgeTables(), form.get(),
                               [&](const std::wstring& statement) { statements.push_back(statement); });
    return statements;
  }
  // The default member names "cb" as the callback; an empty one sends the reply to
  // window.webSystemNotificationCallback instead.
  std::vector<std::wstring> Notify(const std::wstring& members, const std::wstring& callback = L",\"callbackId\":\"cb\"") {
    return Post(L"{\"type\":\"web.system.notification\"" + callback + members + L"}");
  }
};

TEST_F(NotificationOperationTest, ShownRemovedAndClickedByItsOwnName) {
  using V = std::vector<std::wstring>;
  EXPECT_EQ(Notify(L",\"name\":\"n\""), V{L"window.cb(false);"});
  EXPECT_EQ(Notify(L",\"title\":\"t\""), V{L"window.cb(false);"});
  {
    test::ShellTrayRecorder shell;
    shell.refuseAdd = true;
    // When the icon is refused, the reply carries two falses rather than the single false of a
    // missing member.
    EXPECT_EQ(Notify(L",\"name\":\"n\",\"title\":\"t\""), V{L"window.cb(false, false);"});
    EXPECT_EQ(Notify(L",\"name\":\"n\",\"title\":\"t\"", L""),
              V{L"window.webSystemNotificationCallback(false, false);"});
    // An icon the shell takes but whose balloon it refuses shows nothing either.
    shell.refuseAdd = false;
    shell.refuseBalloon = true;
    EXPECT_EQ(Notify(L",\"name\":\"n\",\"title\":\"t\""), V{L"window.cb(false, false);"});
  }
  EXPECT_TRUE(form->FNotifications->Icons().empty());

  EXPECT_EQ(Notify(L",\"name\":\"older\",\"title\":\"T\",\"body\":\"B\""), V{L"window.cb(true, true);"});
  clock.Advance(3000);
  // Three seconds on, the older icon is still shown, so both are listed in the order they were
  // shown.
  EXPECT_EQ(Notify(L",\"name\":\"newer\",\"title\":\"T\"", L""), V{L"window.webSystemNotificationCallback(true, true);"});
  EXPECT_EQ(form->FLastNotificationName, L"newer");
  std::vector<ui::TrayIcon*> icons = form->FNotifications->Icons();
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0]->Hint(), L"Sample Notification");
  const HWND older = icons[0]->Window();
  const HWND newer = icons[1]->Window();

  // A move over the icon is no click and adds nothing. The click reaches the form carrying the
  // older name, though the newer one was shown last.
  SendMessageW(older, ui::TrayIcon::kCallbackMessage, ui::TrayIcon::kIconId, WM_MOUSEMOVE);  // hovering
  SendMessageW(older, ui::TrayIcon::kCallbackMessage, ui::TrayIcon::kIconId, NIN_BALLOONUSERCLICK);
  EXPECT_EQ(gClicks, V{std::to_wstring(NIN_BALLOONUSERCLICK) + L" older"});

  clock.Advance(3000);  // the older one's six seconds
  EXPECT_FALSE(ShellHasIcon(older));
  EXPECT_TRUE(ShellHasIcon(newer));
  TearDown();
  form.reset();  // closing takes the rest
  EXPECT_FALSE(ShellHasIcon(newer));
}

}  // namespace
}  // namespace qh
