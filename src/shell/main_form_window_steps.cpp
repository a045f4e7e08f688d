// How the window goes to the tray and comes back, as the pop-out watch and the
// app namespace need it: the tray and window-menu handling owns these steps.
#include <windows.h>

#include "shell/main_form.h"
#include "shell/main_form_globals.h"
#include "shell/main_form_internal.h"
#include "startup/project_record.h"
#include "ui/application.h"
#include "ui/tray_icon.h"

namespace qh::form_steps {
namespace {

RECT PrimaryWorkArea() {
  MONITORINFO info{sizeof(info)};
  GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcWork;
}

// Against the pop-out edge, inside the primary monitor's work area.
void PlaceAtPopoutEdge(TfrmMain& form) {
  const RECT work = PrimaryWorkArea();
  int left = 0, top = 0;
  switch (form.FEdgePosition) {
    case epLeft: break;
    // Centred across the work area's width: for a 1920-pixel work area and an 800-pixel form, left
    // is 560 and top stays 0.
    case epTop: left = (work.right - work.left) / 2 - form.Width() / 2; break;
    case epRight: left = work.right - form.Width(); break;
    case epBottom: top = work.bottom - form.Height(); break;
  }
  form.SetBounds(left, top, form.Width(), form.Height());
}

}  // namespace

// A hidden window, as in the tray, gets its taskbar button back and its tray icon hidden before it
// shows; a visible minimized one is only restored.
void BringTheWindowUp(TfrmMain& form) {
  if (!form.Visible()) {
    form.SetShowInTaskbar(true);
    form.TrayIcon1->SetVisible(false);
    form.Show();
    if (UsePopoutFlag) PlaceAtPopoutEdge(form);
    // Topmost while it comes up, then back to Normal below, so it ends above other windows without
    // staying on top of them.
    form.SetFormStyle(ui::FormStyle::StayOnTop);
    ui::App().BringToFront();
    // A window last maximized comes back maximized; any other state comes back as Normal.
    form.SetWindowState(form.LastWindowState == ui::WindowState::Maximized ? ui::WindowState::Maximized
                                                                          : ui::WindowState::Normal);
  } else if (form.GetWindowState() == ui::WindowState::Minimized) {
    form.SetWindowState(ui::WindowState::Normal);
  }
  TakeForeground(form);
  form.SetFormStyle(ui::FormStyle::Normal);
}

void ApplicationEvents1Minimize(TfrmMain& form) {
  // Both the project's tray switch and MinimizeToTrayFlag must be on; otherwise the minimize is
  // left to the system.
  if (!SwitchIsTrue(form.Project().FUseTrayIcon) || !MinimizeToTrayFlag) return;
  form.SetWindowState(ui::WindowState::Minimized);
  form.TrayIcon1->SetVisible(true);
  form.Hide();
}

void TakeForeground(TfrmMain& form) {
  HWND window = form.Handle();
  const DWORD ours = GetCurrentThreadId();
  const DWORD theirs = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
  // Input is attached only when a different thread owns the foreground, so that
  // SetForegroundWindow is allowed to take it, and it is detached again after.
  const bool attached = theirs && theirs != ours && AttachThreadInput(ours, theirs, TRUE);
  SetForegroundWindow(window);
  BringWindowToTop(window);
  if (attached) AttachThreadInput(ours, theirs, FALSE);
}

}  // namespace qh::form_steps
