#pragma once
#include <windows.h>

#include <functional>
#include <initializer_list>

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

}  // namespace qh::test
