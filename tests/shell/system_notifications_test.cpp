/*
 * Checks SystemNotifications against the real shell tray: per-icon timeouts driven by a
 * ManualClock, balloon clicks routed to the notification that made them, and removal of every icon
 * when the owner is destroyed. ShellHasIcon asks the shell directly instead of relying on Icons().
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "shell/system_notifications.h"
#include "support/manual_clock.h"
#include "ui/tray_icon.h"

namespace qh {
namespace {

// NIM_MODIFY with no flags changes nothing. It succeeds only while the shell holds an icon for
// this window and kIconId, which makes it a presence probe.
bool ShellHasIcon(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = ui::TrayIcon::kIconId;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

TEST(SystemNotificationsTest, EachIconGoesSixSecondsAfterItCame) {
  test::ManualClock clock;
  SystemNotifications notifications(nullptr);
  ASSERT_TRUE(notifications.Show(L"Sample", L"first", L"Title", L"Body"));
  ASSERT_EQ(notifications.Icons().size(), 1u);
  ui::TrayIcon& icon = *notifications.Icons()[0];
  EXPECT_EQ(icon.Hint(), L"Sample Notification");
  EXPECT_EQ(icon.balloonIcon, ui::BalloonIcon::Info);
  const HWND first = icon.Window();
  EXPECT_TRUE(ShellHasIcon(first));

  clock.Advance(4000);
  // The second icon comes at 4000 ms, so it ends at 10000 ms, 4000 after the first one's end at
  // 6000.
  ASSERT_TRUE(notifications.Show(L"Sample", L"second", L"Title", L"Body"));
  const HWND second = notifications.Icons()[1]->Window();
  EXPECT_NE(first, second);

  clock.Advance(1999);
  EXPECT_TRUE(ShellHasIcon(first));
  clock.Advance(1);  // the first one's six seconds
  EXPECT_FALSE(ShellHasIcon(first));
  // Removing the first icon must not touch the second.
  EXPECT_TRUE(ShellHasIcon(second)) << "the older removal took the newer icon";
  clock.Advance(3999);
  EXPECT_TRUE(ShellHasIcon(second));
  clock.Advance(1);
  EXPECT_FALSE(ShellHasIcon(second));
  EXPECT_TRUE(notifications.Icons().empty());
  // Both timers have fired and none are left.
  EXPECT_EQ(clock.RunningTimers(), 0u);
}

TEST(SystemNotificationsTest, ABalloonClickNamesItsOwnNotification) {
  test::ManualClock clock;
  SystemNotifications notifications(nullptr);
  std::vector<std::wstring> clicked;
  notifications.OnClick = [&](const std::wstring& name) { clicked.push_back(name); };
  ASSERT_TRUE(notifications.Show(L"App", L"older", L"T", L""));
  ASSERT_TRUE(notifications.Show(L"App", L"newer", L"T", L""));
  const HWND older = notifications.Icons()[0]->Window();
  const HWND newer = notifications.Icons()[1]->Window();
  // Hovering or clicking the icon itself is no balloon click.
  SendMessageW(older, ui::TrayIcon::kCallbackMessage, ui::TrayIcon::kIconId, WM_MOUSEMOVE);
  SendMessageW(older, ui::TrayIcon::kCallbackMessage, ui::TrayIcon::kIconId, WM_LBUTTONUP);
  // The earlier mouse messages are not balloon clicks and must leave clicked empty; only these two
  // clicks count, in this order.
  SendMessageW(older, ui::TrayIcon::kCallbackMessage, ui::TrayIcon::kIconId, NIN_BALLOONUSERCLICK);
  SendMessageW(newer, ui::TrayIcon::kCallbackMessage, ui::TrayIcon::kIconId, NIN_BALLOONUSERCLICK);
  EXPECT_EQ(clicked, (std::vector<std::wstring>{L"older", L"newer"}));
}

TEST(SystemNotificationsTest, NoneLeftWhenTheOwnerGoes) {
  test::ManualClock clock;
  std::vector<HWND> windows;
  {
    SystemNotifications notifications(nullptr);
    for (const wchar_t* name : {L"a", L"b"}) {
      ASSERT_TRUE(notifications.Show(L"App", name, std::wstring(100, L't'), std::wstring(400, L'b')));
      windows.push_back(notifications.Icons().back()->Window());
    }
  }
  // The destructor must have removed both icons and stopped both timers.
  for (HWND window : windows) EXPECT_FALSE(ShellHasIcon(window));
  EXPECT_EQ(clock.RunningTimers(), 0u);
}

}  // namespace
}  // namespace qh
