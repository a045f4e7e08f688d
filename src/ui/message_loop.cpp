#include "ui/message_loop.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/clock.h"
#include "ui/form.h"
#include "ui/menu.h"
#include "ui/shortcut.h"

namespace qh::ui {
namespace {

bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

bool PreviewKey(Form& form, const MSG& message) {
  bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
  if (!down && !up) return false;
  if (form.KeyPreview() && message.hwnd != form.HandleIfAllocated()) {
    KeyEvent& event = down ? form.OnKeyDown : form.OnKeyUp;
    if (event) {
      WORD key = static_cast<WORD>(message.wParam);
      event(form, key, CurrentShiftState());
      if (key == 0) return true;
    }
  }
  if (!down) return false;
  ShortCut shortcut = ShortCutFromKey(static_cast<WORD>(message.wParam), CurrentShiftState());
  for (WinControl* control = WinControl::FromHandle(GetFocus()); control; control = control->Parent())
    if (PopupMenu* menu = control->GetPopupMenu(); menu && menu->ClickShortCut(shortcut)) return true;
  return form.Menu() && form.Menu()->ClickShortCut(shortcut);
}

}  // namespace

bool PreTranslateMessage(MSG& message) {
  if (!IsKeyMessage(message.message)) return false;
  Form* form = FormOfWindow(message.hwnd);
  if (!form) return false;
  if (PreviewKey(*form, message)) return true;
  // Dialog keys only for our own controls: a hosted browser keeps Tab and arrows.
  if (!WinControl::FromHandle(GetFocus())) return false;
  return IsDialogMessageW(form->Handle(), &message) != FALSE;
}

bool PumpOneMessage() {
  MSG message;
  BOOL got = GetMessageW(&message, nullptr, 0, 0);
  if (got == 0 || got == -1) {
    PostQuitMessage(got == 0 ? static_cast<int>(message.wParam) : 0);
    return false;
  }
  if (App().IsEndMessage(message)) {
    App().PassOnEnd();
    return false;
  }
  if (!PreTranslateMessage(message)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

void ProcessPendingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (App().IsEndMessage(message)) {
      App().PassOnEnd();
      return;
    }
    if (!PreTranslateMessage(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

bool PumpMessagesUntil(const std::function<bool()>& done, unsigned timeoutMs,
                       const std::function<void()>& atDeadline) {
  bool timedOut = false;
  Clock& clock = CurrentClock();
  const uint32_t start = clock.TickCount();
  auto passed = [&] { return timedOut || clock.TickCount() - start >= timeoutMs; };
  // The timer's tick wakes the wait, so no message is needed for it to end;
  // the clock is read as well, for a queue that never empties long enough for
  // a timer's turn. Short beats: a dialog's loop may hold the wait meanwhile.
  uintptr_t timer = clock.Start(std::min(timeoutMs, 100u), [&] {
    if (timedOut || !passed()) return;
    timedOut = true;
    if (atDeadline) atDeadline();
  });
  while (!done() && !passed() && PumpOneMessage()) {
  }
  clock.Stop(timer);
  return done();
}

}  // namespace qh::ui
