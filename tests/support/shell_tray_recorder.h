#pragma once
#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "ui/tray_icon.h"

namespace qh::test {

// Asks the shell about an icon behind its tray object's back.
inline bool ShellHasIcon(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = ui::TrayIcon::kIconId;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// Stands between the tray icons and the shell for as long as it lives: keeps
// what each call hands the shell and passes it on, except the additions and
// balloons it is told to refuse, which the shell never sees.
class ShellTrayRecorder {
public:
  struct Call {
    DWORD message;
    NOTIFYICONDATAW data;
  };
  bool refuseAdd = false;
  bool refuseBalloon = false;  // a modification that carries a balloon
  std::vector<Call> calls;

  // What the last call of `message` for the icon on `window` handed the shell.
  const NOTIFYICONDATAW* Last(DWORD message, HWND window) const {
    for (auto call = calls.rbegin(); call != calls.rend(); ++call)
      if (call->message == message && call->data.hWnd == window) return &call->data;
    return nullptr;
  }

private:
  ui::ScopedShellNotifyIcon installed_{[this](DWORD message, NOTIFYICONDATAW& data) -> BOOL {
    calls.push_back({message, data});
    if (message == NIM_ADD && refuseAdd) return FALSE;
    if (message == NIM_MODIFY && (data.uFlags & NIF_INFO) && refuseBalloon) return FALSE;
    return Shell_NotifyIconW(message, &data);
  }};
};

}  // namespace qh::test
