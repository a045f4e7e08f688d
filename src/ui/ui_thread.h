#pragma once
#include <windows.h>

#include <functional>

namespace qh::ui {

// The hidden message-only window of the user-interface thread. The first call
// must come from that thread; it creates the window.
HWND MessageWindow();

// Runs `task` later on the user-interface thread, from its message loop. Any
// thread may call it once MessageWindow() exists. A task that captures an object
// must be able to tell whether it still lives (see Component::LifeToken).
void PostToUiThread(std::function<void()> task);

// Message-window handlers for one message number (timers, tray, ...).
using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;
void SetMessageWindowHandler(UINT message, MessageHandler handler);

}  // namespace qh::ui
