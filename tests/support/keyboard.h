#pragma once
#include <windows.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>

namespace qh::test {

// Presses the keys in order through the system's input, as a person holding
// each down in turn, then lets them go in reverse order; a combination that
// another program's window let go of before its last key is pressed again.
void PressKeys(std::initializer_list<WORD> keys);
// The same, with `beforeLastKey` run on the first press between its first keys
// and its last, where another program's window can let go of them.
void PressKeys(std::initializer_list<WORD> keys, const std::function<void()>& beforeLastKey);

// Ends the menu loop a key opened (not a pop-up menu's) in every window that
// does not belong to `keep` (a process id). Keys pressed for one program reach whichever
// window is in front, and an Alt that reached another test program's window
// left it in the menu loop the key opens, its test waiting there until the
// suite's time-out ended it.
void EndStrayMenuLoops(DWORD keep);

// Input made here reaches whichever window is in front. Makes `act` (keys
// pressed, a click) with `window`'s top-level window in front, and waits up to
// `wait` for `done`. Only when another program's window took the front before
// `done` came, where the act may have gone, is the act made again: each time
// says so on the test's output (a line starting "[retry]", which the run
// lists at its end), after `undo` tidied up what may have reached the window
// meanwhile. An act that comes to nothing with the window in front throughout
// is not made again: its miss is the test's to report.
struct InFrontOutcome {
  bool done = false;
  int acts = 0;  // how often the act was made
};
InFrontOutcome ActInFront(HWND window, const std::string& what, const std::function<void()>& act,
                          const std::function<bool()>& done, std::chrono::milliseconds wait,
                          const std::function<void()>& undo = {});

}  // namespace qh::test
