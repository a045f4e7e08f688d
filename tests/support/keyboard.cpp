#include "support/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "support/exclusive_resource.h"
#include "support/pump.h"

namespace qh::test {
namespace {

void Send(WORD key, DWORD flags) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = flags;
  SendInput(1, &input, sizeof(INPUT));
}

bool Down(WORD key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

// A press spoiled by a reset can be made again; one that keeps being spoiled
// is left to the test's own wait to report.
constexpr int kPresses = 20;

// The tries are few, and a try starts only within the first wait for the
// act's effect: an act takes at most twice that wait (and the time to the
// front and the grace below), so that a test making a handful of acts holds
// the input lock well within the others' wait for it.
constexpr int kActTries = 5;
constexpr std::chrono::seconds kToFront(2);
// An act that reached the window just before it lost the front still has its
// effect on the way.
constexpr std::chrono::seconds kGraceAfterLoss(2);

}  // namespace

InFrontOutcome ActInFront(HWND window, const std::string& what, const std::function<void()>& act,
                          const std::function<bool()>& done, std::chrono::milliseconds wait,
                          const std::function<void()>& undo) {
  std::string test = "(no test)";
  if (const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info())
    test = std::string(info->test_suite_name()) + "." + info->name();
  InFrontOutcome outcome;
  const HWND top = GetAncestor(window, GA_ROOT);
  const auto lastStart = std::chrono::steady_clock::now() + wait;
  for (int attempt = 1; attempt <= kActTries; ++attempt) {
    bool lost = !PumpUntil([&] { return BringToFront(top); }, kToFront);
    if (!lost) {
      act();
      ++outcome.acts;
      lost = GetForegroundWindow() != top;
      if (PumpUntil([&] { return done() || (lost = lost || GetForegroundWindow() != top); }, wait) && !lost) {
        outcome.done = true;
        return outcome;
      }
      if (done() || (lost && PumpUntil(done, kGraceAfterLoss))) {
        outcome.done = true;
        return outcome;
      }
      if (!lost) return outcome;
      if (undo) undo();
    }
    const bool again = attempt < kActTries && std::chrono::steady_clock::now() < lastStart;
    if (again)
      std::printf("[retry] %s, %s: another program's window took the front %s; made again (try %d of %d)\n",
                  test.c_str(), what.c_str(), outcome.acts ? "before it had its effect" : "and kept it",
                  attempt + 1, kActTries);
    else
      std::printf("[retry] %s, %s: another program's window took the front on each of %d tries\n", test.c_str(),
                  what.c_str(), attempt);
    std::fflush(stdout);
    if (!again) break;
  }
  return outcome;
}

void EndStrayMenuLoops(DWORD keep) {
  EnumWindows(
      [](HWND window, LPARAM kept) -> BOOL {
        DWORD process = 0;
        const DWORD thread = GetWindowThreadProcessId(window, &process);
        GUITHREADINFO info{sizeof(info)};
        // The loop of a key's menu only: a pop-up menu another test opened
        // on purpose stays.
        if (process == static_cast<DWORD>(kept) || !GetGUIThreadInfo(thread, &info) ||
            !(info.flags & GUI_INMENUMODE) || (info.flags & GUI_POPUPMENUMODE))
          return TRUE;
        // Posted, as EndMenu does: the loop takes it from its queue and ends.
        PostMessageW(info.hwndMenuOwner ? info.hwndMenuOwner : window, WM_CANCELMODE, 0, 0);
        return TRUE;
      },
      static_cast<LPARAM>(keep));
}

// Keys sent here reach Wine's server and never the X server. Whenever a window
// of any program on the display gets the pointer or the focus, X tells that
// program which keys it holds down, none, and Wine makes the desktop's key
// state so: keys held here are let go under the press. A combination whose
// first keys were let go before its last went down reaches no hotkey and no
// menu; such a press is let go and made again.
//
// After the last key went down, each key still down proves the press whole:
// nothing but that reset changes them while the input lock is held, and it lets
// go of every key at once. The last key down with a first key up means the
// reset came before the last key, so the combination never reached anyone;
// every key up means it came after, and the press counted: made again, it
// would count twice.
void PressKeys(std::initializer_list<WORD> keys) { PressKeys(keys, {}); }

void PressKeys(std::initializer_list<WORD> keys, const std::function<void()>& beforeLastKey) {
  const WORD last = *std::prev(keys.end());
  const auto firstHeld = [&] { return std::all_of(keys.begin(), std::prev(keys.end()), Down); };
  for (int press = 0; press < kPresses; ++press) {
    for (auto key = keys.begin(); key != std::prev(keys.end()); ++key) Send(*key, 0);
    if (press == 0 && beforeLastKey) beforeLastKey();
    bool spoiled = !firstHeld();
    if (!spoiled) {
      Send(last, 0);
      spoiled = Down(last) && !firstHeld();
    }
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) Send(*key, KEYEVENTF_KEYUP);
    if (!spoiled) return;
  }
}

}  // namespace qh::test
