/*
 * Drives the UI timer with a manual clock and with the real message loop, and the tray icon
 * through a recorder of shell notification calls and messages sent straight to its window,
 * checking when ticks happen and what the shell is told.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include "support/manual_clock.h"
#include "support/pump.h"
#include "support/shell_tray_recorder.h"
#include "ui/menu.h"
#include "ui/timer.h"
#include "ui/tray_icon.h"

namespace qh::ui {
namespace {

using namespace std::chrono_literals;

TEST(TimerTest, RunsOnlyWhileEnabledWithAHandler) {
  test::ManualClock clock;
  Timer timer(nullptr, 300);
  int ticks = 0;
  timer.SetEnabled(true);
  clock.Advance(1000);  // no handler yet
  timer.SetOnTimer([&](Timer&) { ++ticks; });
  // Counting starts when the handler arrives at 1000: ticks fall at 1300 and 1600 by 1899, and the
  // third lands exactly at 1900.
  clock.Advance(899);
  EXPECT_EQ(ticks, 2);
  clock.Advance(1);
  EXPECT_EQ(ticks, 3);
  timer.SetEnabled(false);
  clock.Advance(1000);
  EXPECT_EQ(ticks, 3);
}

TEST(TimerTest, HandlerMayStopOrRetimeItsOwnTimer) {
  test::ManualClock clock;
  Timer timer(nullptr, 1000);
  std::vector<uint32_t> ticks;
  timer.SetOnTimer([&](Timer& self) {
    ticks.push_back(clock.TickCount());
    // After the first tick the next two come 16 apart; the third disables the timer, so nothing
    // more ticks or stays running.
    if (ticks.size() == 1) self.SetInterval(16);
    if (ticks.size() == 3) self.SetEnabled(false);
  });
  timer.SetEnabled(true);
  clock.Advance(5000);
  EXPECT_EQ(ticks, (std::vector<uint32_t>{2000, 2016, 2032}));
  EXPECT_EQ(clock.RunningTimers(), 0u);
}

TEST(TimerTest, DestroyedTimerStopsAndSystemClockFires) {
  auto timer = std::make_unique<Timer>(nullptr, 10);
  int ticks = 0;
  timer->SetOnTimer([&](Timer&) { ++ticks; });
  timer->SetEnabled(true);
  // A real system timer: pump until two ticks arrive, destroy the timer, and 100 ms more pumping
  // must add none.
  EXPECT_TRUE(test::PumpUntil([&] { return ticks >= 2; }, 3s));
  timer.reset();
  int seen = ticks;
  test::PumpFor(100ms);
  EXPECT_EQ(ticks, seen);
}

bool ShellHasIcon(const TrayIcon& tray) { return test::ShellHasIcon(tray.Window()); }

TEST(TrayIconTest, AddedChangedAndRemoved) {
  test::ShellTrayRecorder shell;
  TrayIcon tray(nullptr);
  tray.SetHint(L"Sample");
  EXPECT_FALSE(ShellHasIcon(tray));
  tray.SetVisible(true);
  ASSERT_TRUE(tray.Added());
  EXPECT_TRUE(ShellHasIcon(tray));
  tray.SetHint(std::wstring(500, L'x'));  // longer than the shell's field
  // The last modify call for this window shows the 500 characters cut to the tip field's size less
  // one, leaving room for the ending null.
  const NOTIFYICONDATAW* hint = shell.Last(NIM_MODIFY, tray.Window());
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->uFlags & NIF_TIP);
  const size_t field = std::size(hint->szTip);
  EXPECT_EQ(std::wstring(hint->szTip), std::wstring(field - 1, L'x'));  // cut to the field, ended
  tray.SetIcon(LoadIconW(nullptr, IDI_WARNING));
  tray.balloonTitle = L"Restoring the window.";
  tray.balloonHint = L"Double click the system tray icon to restore the window.";
  tray.balloonIcon = BalloonIcon::Info;
  EXPECT_TRUE(tray.ShowBalloonHint());
  const NOTIFYICONDATAW* balloon = shell.Last(NIM_MODIFY, tray.Window());
  ASSERT_NE(balloon, nullptr);
  EXPECT_TRUE(balloon->uFlags & NIF_INFO);
  EXPECT_EQ(std::wstring(balloon->szInfoTitle), tray.balloonTitle);
  EXPECT_EQ(std::wstring(balloon->szInfo), tray.balloonHint);
  EXPECT_EQ(balloon->dwInfoFlags, DWORD{NIIF_INFO});
  EXPECT_TRUE(ShellHasIcon(tray));
  tray.SetVisible(false);
  EXPECT_FALSE(tray.Added());
  EXPECT_FALSE(ShellHasIcon(tray));
}

TEST(TrayIconTest, ComesBackWhenTheShellRestarts) {
  TrayIcon tray(nullptr);
  tray.SetVisible(true);
  ASSERT_TRUE(ShellHasIcon(tray));
  // Deleting the icon directly, then sending the registered TaskbarCreated message, mimics a shell
  // restart; the tray must add its icon again.
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = tray.Window();
  data.uID = TrayIcon::kIconId;
  Shell_NotifyIconW(NIM_DELETE, &data);  // what a restarting shell forgets
  SendMessageW(tray.Window(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(ShellHasIcon(tray));
  EXPECT_TRUE(tray.Added());
}

TEST(TrayIconTest, ClicksReachTheHandlers) {
  TrayIcon tray(nullptr);
  std::vector<std::wstring> events;
  tray.OnClick = [&](TrayIcon&) { events.push_back(L"click"); };
  tray.OnDblClick = [&](TrayIcon&) { events.push_back(L"double"); };
  tray.OnBalloonClick = [&](TrayIcon&) { events.push_back(L"balloon"); };
  // Each event arrives as the callback message, icon id in wParam and notification in lParam, and
  // must reach its own handler in that order.
  for (LPARAM event : {LPARAM{WM_LBUTTONUP}, LPARAM{WM_LBUTTONDBLCLK}, LPARAM{NIN_BALLOONUSERCLICK}})
    SendMessageW(tray.Window(), TrayIcon::kCallbackMessage, TrayIcon::kIconId, event);
  EXPECT_EQ(events, (std::vector<std::wstring>{L"click", L"double", L"balloon"}));
}

}  // namespace
}  // namespace qh::ui
