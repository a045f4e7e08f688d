#include "ui/system_loops.h"

#include <windows.h>

namespace qh::ui {
namespace {

bool ThreadInfo(GUITHREADINFO& info) {
  info = GUITHREADINFO{sizeof(info)};
  return GetGUIThreadInfo(GetCurrentThreadId(), &info) != FALSE;
}

}  // namespace

std::wstring SystemLoopOfThisThread() {
  GUITHREADINFO info;
  if (!ThreadInfo(info)) return {};
  if (info.flags & GUI_INMOVESIZE) return L"move or size loop";
  // Which menu it is the system does not always tell (Wine does not).
  if (info.flags & GUI_INMENUMODE) return L"menu's loop";
  return {};
}

void EndSystemLoops() {
  GUITHREADINFO info;
  if (!ThreadInfo(info)) return;
  if (info.flags & GUI_INMENUMODE) EndMenu();
  if (info.flags & GUI_INMOVESIZE) {
    // The system's loop ends on the loss of its capture; Wine's only on Esc
    // (the window goes back where it was), the button's release or a quit.
    if (HWND moving = info.hwndMoveSize) {
      PostMessageW(moving, WM_KEYDOWN, VK_ESCAPE, 1);
      SendMessageW(moving, WM_CANCELMODE, 0, 0);
    }
    if (GetCapture()) ReleaseCapture();
  }
}

}  // namespace qh::ui
