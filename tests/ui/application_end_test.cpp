// The application's end reaches its loop from inside loops that are not its
// own: a menu's, one that takes the end from the queue and goes on, and one
// that ends only on a quit.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "support/exclusive_resource.h"
#include "support/log_capture.h"
#include "ui/application.h"
#include "ui/ui_thread.h"

namespace qh::ui {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// What the timer runs, from whichever loop dispatches its tick.
std::function<void()>* tickAction = nullptr;

void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (tickAction) (*tickAction)();
}

// A loop such as a drag's: it dispatches whatever comes, the application's end
// too, until its own reason to stop.
void DispatchUntil(const bool& stop) {
  MSG message;
  while (!stop && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

TEST(ApplicationEndTest, TheEndReachesRunFromALoopThatIsNotOurs) {
  struct Case {
    const char* name;
    // Runs inside Run; asks for the end with `terminate` from its own loop.
    std::function<void(const std::function<void()>& terminate)> loop;
    const wchar_t* logged;
  };
  const Case cases[] = {
      {"a pop-up menu's",
       [](const std::function<void()>& terminate) {
         HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
         HMENU menu = CreatePopupMenu();
         AppendMenuW(menu, MF_STRING, 1, L"Item");
         bool asked = false;
         std::function<void()> action = [&] {
           asked = true;
           terminate();
         };
         // Another program's window taking the front closes the menu before
         // its tick: it is opened again, and said so. Without the end asked,
         // Run would never return: it is asked after the menu at the last.
         for (int attempt = 1; !asked && attempt <= 5; ++attempt) {
           if (attempt > 1)
             std::printf("[retry] ApplicationEndTest, the pop-up menu: it closed before the end was asked; "
                         "opened again (try %d)\n",
                         attempt);
           tickAction = &action;
           const UINT_PTR timer = SetTimer(nullptr, 0, 100, Tick);
           SetForegroundWindow(owner);
           TrackPopupMenuEx(menu, TPM_RETURNCMD, 20, 20, owner, nullptr);
           tickAction = nullptr;
           if (!asked) KillTimer(nullptr, timer);
         }
         if (!asked) terminate();
         DestroyMenu(menu);
         DestroyWindow(owner);
       },
       L"Terminate: the program ends once the menu's loop has returned"},
      {"a loop that takes the end from the queue and goes on",
       [](const std::function<void()>& terminate) {
         bool stop = false;
         std::function<void()> stopIt = [&stop] { stop = true; };
         // It stops well after the end was asked, once it has taken it.
         std::function<void()> endThenStop = [&] {
           terminate();
           tickAction = &stopIt;
           SetTimer(nullptr, 0, 400, Tick);
         };
         tickAction = &endThenStop;
         SetTimer(nullptr, 0, 50, Tick);
         DispatchUntil(stop);
         tickAction = nullptr;
       },
       L"Terminate: the program ends once the loop that took the end from the queue has returned"},
      {"a loop that ends only on a quit, as a dialog's",
       [](const std::function<void()>& terminate) {
         std::function<void()> action = terminate;
         tickAction = &action;
         SetTimer(nullptr, 0, 50, Tick);
         const bool never = false;
         DispatchUntil(never);
         tickAction = nullptr;
       },
       L"did not return in time; the end goes as a quit"},
  };
  // Another program's open menu or keys would end the menu before its tick:
  // taken before any case, so that no wait for it counts in a case's bound.
  test::ExclusiveKeyboard keyboard;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture log;
    bool loopReturned = false;
    PostToUiThread([&] {
      c.loop([] { App().Terminate(7); });
      loopReturned = true;
    });
    const SteadyClock::time_point start = SteadyClock::now();
    EXPECT_EQ(App().Run(), 7);
    EXPECT_TRUE(loopReturned);
    EXPECT_TRUE(App().Terminated());
    EXPECT_TRUE(log.Contains(c.logged));
    // Bounded: the end is posted again at a beat, a few seconds at most.
    EXPECT_LT(SteadyClock::now() - start, 20s);
  }
}

}  // namespace
}  // namespace qh::ui
