// Pop-out: the window hides when the pointer leaves it and comes back when the
// pointer touches the chosen edge of the monitor it is on, the one it comes
// back up against.
#include <windows.h>

#include "common/log.h"
#include "shell/form/main_form.h"
#include "shell/form/main_form_internal.h"
#include "shell/rules/popout_edge.h"
#include "ui/dpi.h"
#include "ui/menu.h"
#include "ui/range_controls.h"
#include "ui/timer.h"

namespace qh {

void TfrmMain::StartPopoutWatch() { FMouseTimer->SetEnabled(true); }

void TfrmMain::StopPopoutWatch() {
  FMouseTimer->SetEnabled(false);
  SetFormStyle(ui::FormStyle::Normal);
}

void TfrmMain::OnMouseTimerTick() { CheckMousePosition(FEdgePosition); }

void TfrmMain::CheckMousePosition(TEdgePosition edge) {
  // Bringing the window up runs messages; the timer must not fire inside the step.
  FMouseTimer->SetEnabled(false);
  POINT cursor{};
  GetCursorPos(&cursor);
  // Hidden (minimised), the window still names the monitor it was on.
  const HMONITOR monitor = MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST);
  MONITORINFO own{sizeof(own)};
  GetMonitorInfoW(monitor, &own);
  const MonitorArea area{own.rcMonitor, own.rcWork, ui::MonitorDpi(monitor)};
  const bool atEdge = CursorAtEdge(edge, cursor, area, GetSystemMetrics(SM_CMONITORS));
  if (atEdge && !FMouseInForm) {
    if (edge == epRight) DebugLog(L"Triggering right edge popup");
    BringTheWindowUp();
    FMouseInForm = true;
  } else if (!atEdge && FMouseInForm && !GetBounds().Contains(cursor)) {
    PopoutHide();
    FMouseInForm = false;
  }
  FMouseTimer->SetEnabled(true);
}

void TfrmMain::PopoutHide() { ApplicationEvents1Minimize(); }

// The items are the tray menu's own, not the form's: the fields, never a
// look-up by name on the form.
void TfrmMain::PopoutPositionClick() {
  const std::pair<ui::MenuItem*, TEdgePosition> kItems[] = {
      {Left1, epLeft}, {Top1, epTop}, {Right1, epRight}, {Bottom1, epBottom}};
  for (const auto& [item, edge] : kItems)
    if (item && item->Checked()) {
      FEdgePosition = edge;
      return;
    }
}

// Leaving the window changes nothing: the watch alone decides when the pointer
// is away, and only it clears the flag, when it hides the window.
void TfrmMain::FormMouseEnter() { FMouseInForm = true; }

void TfrmMain::FormResize() {
  if (GetWindowState() != ui::WindowState::Minimized) LastWindowState = GetWindowState();
  if (!ProgressBar1) return;
  ProgressBar1->SetBounds((ClientWidth() - ProgressBar1->Width()) / 2, (ClientHeight() - ProgressBar1->Height()) / 2,
                          ProgressBar1->Width(), ProgressBar1->Height());
}

}  // namespace qh
