#pragma once
#include <windows.h>

#include <functional>

namespace qh::ui {

// What forms do with a message before it is dispatched: key preview, menu
// shortcuts, then the dialog keys (Tab, Enter, Esc, arrows, mnemonics) while one
// of our own controls has the focus. True when the message was used up.
bool PreTranslateMessage(MSG& message);

// Waits for one message and handles it. False when WM_QUIT or the
// application's end arrived; either is posted again so that every enclosing
// loop ends too.
bool PumpOneMessage();

// Handles every message that is waiting, without waiting for more.
void ProcessPendingMessages();

// Handles messages until `done` answers true, `timeoutMs` have passed on the
// current clock, or the application quits. Answers `done` at the end. The
// deadline holds also while messages keep coming; `atDeadline`, when given,
// runs once it has passed from whatever loop runs then, so that a modal
// dialog opened meanwhile can be ended and the wait can return.
bool PumpMessagesUntil(const std::function<bool()>& done, unsigned timeoutMs,
                       const std::function<void()>& atDeadline = {});

}  // namespace qh::ui
