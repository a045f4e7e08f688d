#pragma once
#include <windows.h>

#include <initializer_list>

namespace qh::test {

// Presses the keys in order through the system's input, as a person holding
// each down in turn, then lets them go in reverse order.
void PressKeys(std::initializer_list<WORD> keys);

// Ends the menu loop a key opened (not a pop-up menu's) in every window that
// does not belong to `keep` (a process id). Keys pressed for one program reach whichever
// window is in front, and an Alt that reached another test program's window
// left it in the menu loop the key opens, its test waiting there until the
// suite's time-out ended it.
void EndStrayMenuLoops(DWORD keep);

}  // namespace qh::test
