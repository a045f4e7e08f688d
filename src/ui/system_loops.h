#pragma once
#include <string>

namespace qh::ui {

// The modal loops of the system that the window's thread may be inside: a
// menu's (the window menu, the menu bar after Alt, a pop-up menu) and the move
// or size of a window by the user. Each takes the messages of the thread from
// its own queue while it runs.

// The loop the thread is in, named for the log; empty when it is in none that
// the system reports.
std::wstring SystemLoopOfThisThread();

// Asks the loop the thread is in to end: it returns once its caller's message
// has been handled.
void EndSystemLoops();

}  // namespace qh::ui
