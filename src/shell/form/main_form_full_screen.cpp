// Full screen and back: the record of the window's look from before, the five
// steps to the whole screen, and the corner rounding.
#include <windows.h>

#include "shell/rules/full_screen_steps.h"
#include "shell/form/main_form.h"

namespace qh {
namespace {

// The normal-position rectangle: for a maximised window its own normal size, not
// the maximised one. Workspace coordinates, as SetWindowPlacement takes them back.
ui::Bounds NormalBounds(ui::Form& form) {
  WINDOWPLACEMENT placement{sizeof(placement)};
  HWND window = form.HandleIfAllocated();
  if (!window || !GetWindowPlacement(window, &placement)) return form.GetBounds();
  const RECT& r = placement.rcNormalPosition;
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

UINT ShowCommandOf(ui::WindowState state) {
  switch (state) {
    case ui::WindowState::Maximized: return SW_SHOWMAXIMIZED;
    case ui::WindowState::Minimized: return SW_SHOWMINIMIZED;
    case ui::WindowState::Normal: break;
  }
  return SW_SHOWNORMAL;
}

// The state and the normal rectangle in one step, so a window that goes back to
// maximised keeps its own normal size for a later restore.
void RestoreLook(TfrmMain& form, const TWindowStateRecord& record) {
  HWND window = form.HandleIfAllocated();
  if (!window || !IsWindowVisible(window)) {
    form.SetWindowState(record.WindowState);
    form.SetBounds(record.Left, record.Top, record.Width, record.Height);
    return;
  }
  WINDOWPLACEMENT placement{sizeof(placement)};
  GetWindowPlacement(window, &placement);
  placement.rcNormalPosition = {record.Left, record.Top, record.Left + record.Width, record.Top + record.Height};
  placement.showCmd = ShowCommandOf(record.WindowState);
  placement.flags = 0;
  ui::Form::OwnMove move(form);
  SetWindowPlacement(window, &placement);
  form.SetWindowState(record.WindowState);
}

}  // namespace

void TfrmMain::EnterFullScreen() {
  // A second entry keeps the look from before the first, so that leaving goes
  // back to it rather than to the full-screen look.
  if (!F11WindowRecord.IsValid()) {
    const ui::Bounds normal = NormalBounds(*this);
    F11WindowRecord.WindowState = GetWindowState();
    F11WindowRecord.BorderStyle = GetBorderStyle();
    F11WindowRecord.Left = normal.left;
    F11WindowRecord.Top = normal.top;
    F11WindowRecord.Width = normal.width;
    F11WindowRecord.Height = normal.height;
    F11WindowRecord.Position = GetPlacement();
    F11WindowRecord.Saved = true;
  }
  SetBorderStyle(ui::BorderStyle::None);
  HWND window = Handle();
  // The monitor the window is on, which need not be the primary one.
  MONITORINFO monitor{sizeof monitor};
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
    monitor.rcMonitor = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const auto steps = FullScreenSteps(GetBounds(), monitor.rcMonitor);
  OwnMove move(*this);
  for (size_t i = 0; i < steps.size(); ++i) {
    const ui::Bounds& step = steps[i];
    SetWindowPos(window, HWND_TOP, step.left, step.top, step.width, step.height, SWP_FRAMECHANGED | SWP_NOCOPYBITS);
    if (i + 1 < steps.size()) Sleep(10);
  }
  SetWindowState(ui::WindowState::Maximized);
  BringToFront();
  SetForegroundWindow(window);
}

void TfrmMain::ExitFullScreen() {
  if (F11WindowRecord.IsValid()) {
    const TWindowStateRecord record = F11WindowRecord;
    SetBorderStyle(record.BorderStyle);
    RestoreLook(*this, record);
    // Setting an unchanged placement would apply it again and re-centre the window.
    if (GetPlacement() != record.Position) SetPlacement(record.Position);
    F11WindowRecord.Clear();
    return;
  }
  SetBorderStyle(ui::BorderStyle::Sizeable);
  SetWindowState(ui::WindowState::Normal);
}

bool TfrmMain::IsFullScreen() const {
  return GetBorderStyle() == ui::BorderStyle::None && GetWindowState() == ui::WindowState::Maximized;
}

void TfrmMain::SetRoundedCorners(TRoundedCornerType corners) {
  FRoundedCorners = corners;
  ApplyRoundedCorners(HandleIfAllocated(), corners);
}

}  // namespace qh
