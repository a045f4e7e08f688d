/*
 * Tests drive SystemNotifications against the real shell tray, with a ManualClock that moves time
 * only when told, so each icon's removal timer fires at an exact millisecond. Show(appTitle, name,
 * title, body) puts up one tray icon and balloon per call and returns whether the shell took both.
 * Icons() lists live icons oldest first, and ShellHasIcon asks the shell itself whether a window's
 * icon still exists. Where a ShellTrayRecorder is present, it records each Shell_NotifyIcon call
 * and can make the shell refuse an add or a balloon.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "shell/services/system_notifications.h"
#include "support/manual_clock.h"
#include "support/shell_tray_recorder.h"
#include "ui/tray_icon.h"

namespace qh {
namespace {

using test::ShellHasIcon;

// Two icons come 4000 ms apart. The first must outlive 5999 ms and be gone at 6000, while the
// second, shown at 4000, lasts until 10000, so each icon keeps its own timer.
TEST(SystemNotificationsTest, EachIconGoesSixSecondsAfterItCame) {
  test::ManualClock clock;
  SystemNotifications notifications(nullptr);
  ASSERT_TRUE(notifications.Show(L"Sample", L"first", L"Title", L"Body"));
  ASSERT_EQ(notifications.Icons().size(), 1u);
  ui::TrayIcon& icon = *notifications.Icons()[0];
  // The hint is the app title followed by " Notification".
  EXPECT_EQ(icon.Hint(), L"Sample Notification");
  EXPECT_EQ(icon.balloonIcon, ui::BalloonIcon::Info);
  const HWND first = icon.Window();
  EXPECT_TRUE(ShellHasIcon(first));

  clock.Advance(4000);
  ASSERT_TRUE(notifications.Show(L"Sample", L"second", L"Title", L"Body"));
  const HWND second = notifications.Icons()[1]->Window();
  EXPECT_NE(first, second);

  // The clock now stands at 5999 ms, one short of the first icon's end.
  clock.Advance(1999);
  EXPECT_TRUE(ShellHasIcon(first));
  clock.Advance(1);  // the first one's six seconds
  EXPECT_FALSE(ShellHasIcon(first));
  EXPECT_TRUE(ShellHasIcon(second)) << "the older removal took the newer icon";
  // 6000 + 3999 = 9999 ms, one short of the second icon's 4000 + 6000.
  clock.Advance(3999);
  EXPECT_TRUE(ShellHasIcon(second));
  clock.Advance(1);
  EXPECT_FALSE(ShellHasIcon(second));
  EXPECT_TRUE(notifications.Icons().empty());
  // Expired icons leave no timer behind.
  EXPECT_EQ(clock.RunningTimers(), 0u);
}

// Each icon reports the name given to Show, so two icons under one app title still tell apart
// which balloon was clicked.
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
  // Only NIN_BALLOONUSERCLICK reaches OnClick; the two messages before it must add nothing to
  // clicked.
  SendMessageW(older, ui::TrayIcon::kCallbackMessage, ui::TrayIcon::kIconId, NIN_BALLOONUSERCLICK);
  SendMessageW(newer, ui::TrayIcon::kCallbackMessage, ui::TrayIcon::kIconId, NIN_BALLOONUSERCLICK);
  EXPECT_EQ(clicked, (std::vector<std::wstring>{L"older", L"newer"}));
}

// Destroying SystemNotifications with icons still up must remove every one from the shell and stop
// their timers; the long texts also pass through the cutting code.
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
  for (HWND window : windows) EXPECT_FALSE(ShellHasIcon(window));
  EXPECT_EQ(clock.RunningTimers(), 0u);
}

// The shell's text fields have fixed sizes: the hint keeps 127 units, the
// balloon's title 63 and its text 255, and a cut never keeps half of a pair.
TEST(SystemNotificationsTest, TextsAreCutToTheShellsFields) {
  // One character made of two UTF-16 units (a surrogate pair); a cut falling between them must
  // drop both.
  const std::wstring pair = L"\U0001F600";
  struct Case {
    const char* what;
    std::wstring appTitle, title, body;
    std::wstring tip, infoTitle, info;
  };
  // " Notification" is 13 units, so a 114-unit app title makes exactly 127. In the last case 126 +
  // 2 = 128, 62 + 2 = 64 and 254 + 2 = 256 each pass the limit by one, so the whole pair goes, and
  // in the tip the suffix goes too.
  const Case cases[] = {
      {"short", L"App", L"Title", L"Body", L"App Notification", L"Title", L"Body"},
      {"long", std::wstring(200, L'a'), std::wstring(100, L't'), std::wstring(400, L'b'), std::wstring(127, L'a'),
       std::wstring(63, L't'), std::wstring(255, L'b')},
      {"just fitting", std::wstring(114, L'a'), std::wstring(63, L't'), std::wstring(255, L'b'),
       std::wstring(114, L'a') + L" Notification", std::wstring(63, L't'), std::wstring(255, L'b')},
      {"a pair that fits", L"App", std::wstring(61, L't') + pair, std::wstring(253, L'b') + pair,
       L"App Notification", std::wstring(61, L't') + pair, std::wstring(253, L'b') + pair},
      {"a pair across the cut", std::wstring(126, L'a') + pair, std::wstring(62, L't') + pair,
       std::wstring(254, L'b') + pair, std::wstring(126, L'a'), std::wstring(62, L't'), std::wstring(254, L'b')},
  };
  test::ManualClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh recorder per case, so Last finds only this case's calls.
    test::ShellTrayRecorder shell;
    SystemNotifications notifications(nullptr);
    ASSERT_TRUE(notifications.Show(c.appTitle, L"n", c.title, c.body));
    const HWND window = notifications.Icons()[0]->Window();
    // The hint travels with NIM_ADD, and the balloon with the later NIM_MODIFY that carries
    // NIF_INFO.
    const NOTIFYICONDATAW* added = shell.Last(NIM_ADD, window);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(std::wstring(added->szTip), c.tip);
    const NOTIFYICONDATAW* balloon = shell.Last(NIM_MODIFY, window);
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->uFlags & NIF_INFO);
    EXPECT_EQ(balloon->dwInfoFlags, static_cast<DWORD>(NIIF_INFO));
    EXPECT_EQ(std::wstring(balloon->szInfoTitle), c.infoTitle);
    EXPECT_EQ(std::wstring(balloon->szInfo), c.info);
  }
}

// An icon the shell refuses is no notification: nothing is kept or timed, no
// balloon is asked for, and the next one is shown as usual.
TEST(SystemNotificationsTest, AnIconTheShellRefusesLeavesNothing) {
  test::ManualClock clock;
  test::ShellTrayRecorder shell;
  SystemNotifications notifications(nullptr);
  shell.refuseAdd = true;
  EXPECT_FALSE(notifications.Show(L"App", L"refused", L"Title", L"Body"));
  EXPECT_TRUE(notifications.Icons().empty());
  EXPECT_EQ(clock.RunningTimers(), 0u);
  ASSERT_FALSE(shell.calls.empty());
  // The refused add is the first recorded call, and it gives the icon's window. That window must
  // be destroyed and must get no balloon.
  const HWND refused = shell.calls[0].data.hWnd;
  EXPECT_EQ(shell.Last(NIM_MODIFY, refused), nullptr);
  EXPECT_FALSE(IsWindow(refused));

  shell.refuseAdd = false;
  ASSERT_TRUE(notifications.Show(L"App", L"next", L"Title", L"Body"));
  ASSERT_EQ(notifications.Icons().size(), 1u);
  EXPECT_TRUE(ShellHasIcon(notifications.Icons()[0]->Window()));
  // One timer, for the icon that came after the refusal.
  EXPECT_EQ(clock.RunningTimers(), 1u);
}

// A balloon the shell refuses shows the user nothing: the notification fails
// and its icon goes at once.
TEST(SystemNotificationsTest, ABalloonTheShellRefusesFailsTheNotification) {
  test::ManualClock clock;
  test::ShellTrayRecorder shell;
  SystemNotifications notifications(nullptr);
  shell.refuseBalloon = true;
  // Show returns false even though the icon was added, and the window from that first call must be
  // gone as well.
  EXPECT_FALSE(notifications.Show(L"App", L"quiet", L"Title", L"Body"));
  EXPECT_TRUE(notifications.Icons().empty());
  EXPECT_EQ(clock.RunningTimers(), 0u);
  ASSERT_FALSE(shell.calls.empty());
  EXPECT_FALSE(IsWindow(shell.calls[0].data.hWnd));
}

// A page that notifies in a loop fills the notification area no further than
// the cap: each one past it takes the oldest one's place.
TEST(SystemNotificationsTest, TheOldestGoesPastTheCap) {
  test::ManualClock clock;
  SystemNotifications notifications(nullptr);
  std::vector<HWND> windows;
  // Icons come 100 ms apart, kMostAlive + 2 in all, so the first two are pushed out. The oldest
  // survivor is windows[2], and only windows from index 2 on still have a shell icon.
  for (size_t i = 0; i < SystemNotifications::kMostAlive + 2; ++i) {
    ASSERT_TRUE(notifications.Show(L"App", L"n" + std::to_wstring(i), L"Title", L"Body"));
    windows.push_back(notifications.Icons().back()->Window());
    clock.Advance(100);
  }
  ASSERT_EQ(notifications.Icons().size(), SystemNotifications::kMostAlive);
  EXPECT_EQ(notifications.Icons().front()->Window(), windows[2]);
  for (size_t i = 0; i < windows.size(); ++i) EXPECT_EQ(ShellHasIcon(windows[i]), i >= 2) << i;
  // The rest still go six seconds after each came.
  clock.Advance(SystemNotifications::kLifetime);
  EXPECT_TRUE(notifications.Icons().empty());
  EXPECT_EQ(clock.RunningTimers(), 0u);
}

}  // namespace
}  // namespace qh
