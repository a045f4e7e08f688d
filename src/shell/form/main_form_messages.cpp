// The main window's own messages: a second instance's hand-over, the restore
// request, notification clicks and hotkeys for the page, the window menu, and
// moves the browser must follow. Also the program's restart.
#include <windows.h>

#include <algorithm>
#include <array>
#include <optional>

#include "browser/component/browser.h"
#include "common/log.h"
#include "common/module_path.h"
#include "common/text.h"
#include "seams/launch_service.h"
#include "shell/form/main_form.h"
#include "shell/form/main_form_globals.h"
#include "shell/form/main_form_internal.h"
#include "shell/rules/window_statements.h"
#include "startup/app_instance.h"
#include "startup/instance_control.h"
#include "startup/instance_handover.h"
#include "startup/instance_messages.h"
#include "startup/project_record.h"
#include "ui/application.h"

namespace qh {
namespace {

constexpr UINT kBalloonClicked = 0x405;  // NIN_BALLOONUSERCLICK, as the tray icon reports it

using Route = std::optional<LRESULT> (TfrmMain::*)(WPARAM, LPARAM);
struct RouteEntry {
  UINT message;
  Route route;
};

}  // namespace

// Every message, before the per-message handlers: the page hears of a clicked
// notification and of its hotkeys.
void TfrmMain::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QH_RESTORE_WINDOW && static_cast<UINT>(lParam) == kBalloonClicked) {
    NotificationClicked(FLastNotificationName);
  } else if (message == WM_HOTKEY) {
    int id = static_cast<int>(wParam);
    if (std::find(FRegisteredHotkeys.begin(), FRegisteredHotkeys.end(), id) != FRegisteredHotkeys.end() &&
        BrowserAvailable())
      RunHostStatement(HotkeyStatement(id));
  }
}

void TfrmMain::NotificationClicked(const std::wstring& name) {
  if (!name.empty() && !CloseUnderway()) RunHostStatement(NotificationClickStatement(name));
}

// A closing window stays hidden whoever asks for it: the tray, a balloon, a
// second instance.
std::optional<LRESULT> TfrmMain::WMRestoreWindow(WPARAM, LPARAM) {
  if (CloseUnderway()) return 0;
  if (GetWindowState() == ui::WindowState::Minimized) SetWindowState(ui::WindowState::Normal);
  BringToFront();
  SetForegroundWindow(Handle());
  BringTheWindowUp();
  return 1;
}

// The second instance waits for the answer, as for a file: a closing window
// answers "not taken", and the second instance then starts in its place once
// this one has ended.
std::optional<LRESULT> TfrmMain::WMActivateInstance(WPARAM, LPARAM) {
  if (!TakesHandOvers()) {
    DebugLog(L"WMActivateInstance: the window is closing; the activation is not taken");
    return 0;
  }
  DebugLog(L"WMActivateInstance: bringing the window up");
  BringTheWindowUp();
  return 1;
}

// Posted by the second instance, so closing here runs outside its wait.
std::optional<LRESULT> TfrmMain::WMCloseInstance(WPARAM, LPARAM) {
  DebugLog(L"WMCloseInstance: closing");
  Close();
  return 0;
}

// The second instance waits for the answer: the page gets the path through a
// script that runs later, and a path that arrives before the first page is
// ready waits for it, as the host's other statements do. A closing window does
// not take it: the second instance then starts in this one's place once it has
// ended.
std::optional<LRESULT> TfrmMain::WMCopyData(WPARAM, LPARAM lParam) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (!data || data->dwData != kCopyDataFileTag) return std::nullopt;
  std::wstring path = FilePathFromCopyData(*data);
  if (!TakesHandOvers()) {
    DebugLog(L"WMCopyData: the window is closing; the hand-over of " + PageTextForLog(path) + L" is not taken");
    return 0;
  }
  // A hand-over dropped at once (another site's page is shown, the browser
  // has gone) is refused for good; one held and dropped later says so in the log.
  if (!path.empty() && !RunHostStatement(OpenFileByPathStatement(path), L"the hand-over of " + PageTextForLog(path))) {
    DebugLog(L"WMCopyData: the hand-over of " + PageTextForLog(path) + L" is refused");
    return kHandOverRefused;
  }
  BringTheWindowUp();
  return kHandOverTaken;
}

// A close asked inside a menu's loop (the menu bar after Alt, say) runs there:
// the application's end ends that loop before it ends the program.
std::optional<LRESULT> TfrmMain::WMSysCommand(WPARAM wParam, LPARAM) {
  if (wParam == SC_CLOSE) {
    ReallyCloseFlag = EqualsIgnoreAsciiCase(Project().FMinToTrayOnClose, L"false");
    Close();
    return 0;
  }
  // The window menu's "About" does nothing when chosen. Every system command,
  // the keyboard's way into the menus (SC_KEYMENU) above all, goes on.
  if (wParam == kSystemMenuAboutCommand) return 0;
  return std::nullopt;
}

// The engine's pop-ups and drop-downs follow the window.
std::optional<LRESULT> TfrmMain::WMMove(WPARAM wParam, LPARAM lParam) {
  LRESULT result = ui::Form::WindowProc(WM_MOVE, wParam, lParam);
  if (WVBrowser1 && WVBrowser1->Initialized()) WVBrowser1->NotifyParentWindowPositionChanged();
  return result;
}

std::optional<LRESULT> TfrmMain::WMMoving(WPARAM wParam, LPARAM lParam) {
  LRESULT result = ui::Form::WindowProc(WM_MOVING, wParam, lParam);
  if (WVBrowser1 && WVBrowser1->Initialized()) WVBrowser1->NotifyParentWindowPositionChanged();
  return result;
}

LRESULT TfrmMain::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  static constexpr std::array kRoutes = {
      RouteEntry{WM_QH_RESTORE_WINDOW, &TfrmMain::WMRestoreWindow},
      RouteEntry{WM_QH_ACTIVATE_INSTANCE, &TfrmMain::WMActivateInstance},
      RouteEntry{WM_QH_CLOSE_INSTANCE, &TfrmMain::WMCloseInstance},
      RouteEntry{WM_COPYDATA, &TfrmMain::WMCopyData},
      RouteEntry{WM_SYSCOMMAND, &TfrmMain::WMSysCommand},
      RouteEntry{WM_MOVE, &TfrmMain::WMMove},
      RouteEntry{WM_MOVING, &TfrmMain::WMMoving},
      RouteEntry{WM_TIMER, &TfrmMain::WMTimer},
      RouteEntry{kNavigationTurnMessage, &TfrmMain::WMNavigationTurn},
  };
  HandleWindowMessage(message, wParam, lParam);
  for (const RouteEntry& entry : kRoutes)
    if (entry.message == message)
      if (std::optional<LRESULT> result = (this->*entry.route)(wParam, lParam)) return *result;
  return ui::Form::WindowProc(message, wParam, lParam);
}

// The new process must be able to take the one-instance mutex and find the
// settings of this one, so both are handed over before it starts; when it
// cannot start, this process keeps running as it was. From the moment the
// mutex is let go, a second instance's request is left to whichever instance
// takes the mutex: this one would drop it as it closes. That instance may have
// taken the mutex by the time the start fails: it runs as the one instance,
// and this one gives way to it as though it had restarted into it, leaving it
// the folders and every later hand-over.
bool RestartApplication(const std::wstring& parameters) {
  TfrmMain* form = frmMain;
  if (form) {
    form->SaveUserSettings();
    form->SaveFormPosition();
    form->FRestarting = true;
  }
  bool heldMutex = SingleInstanceMutex() != nullptr;
  ReleaseSingleInstanceMutex();
  // A window opened beside the others stays beside them: without the switch
  // its new instance would give way to the one that holds the mutex.
  std::wstring line = parameters;
  if (form && HasNewWindowSwitch(form->FArguments)) line += L" --NEW-WINDOW";
  LaunchRequest request{L"open", RunningExecutablePath(), line, L"", SW_SHOWNORMAL};
  INT_PTR answer = Launcher().Launch(request);
  if (answer <= 32) {
    const std::wstring failed =
        L"RestartApplication: the program did not start again (shell error " + std::to_wstring(answer) + L")";
    if (!heldMutex || TakeBackSingleInstanceMutex(SingleInstanceMutexName(CurrentProjectGuid))) {
      DebugLog(failed + L"; this instance goes on");
      if (form) form->FRestarting = false;
      return false;
    }
    DebugLog(failed + L", and another instance took the one-instance lock meanwhile; this instance gives way to it");
  }
  if (form) {
    // The new instance works in the same folders: closing leaves them to it.
    ReallyCloseFlag = true;
    form->Close();
  } else {
    ui::App().Terminate();
  }
  return true;
}

}  // namespace qh
