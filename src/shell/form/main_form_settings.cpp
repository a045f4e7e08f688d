// The user's own choices and the window's place, read at start and written
// at close under the application's per-user key.
#include <windows.h>

#include <vector>

#include "common/module_path.h"
#include "common/text.h"
#include "shell/rules/form_position.h"
#include "shell/form/main_form.h"
#include "shell/form/main_form_globals.h"
#include "shell/form/main_form_internal.h"
#include "shell/services/run_at_startup.h"
#include "shell/rules/user_settings.h"
#include "startup/project_record.h"
#include "ui/application.h"
#include "ui/dpi.h"
#include "ui/menu.h"
#include "ui/tray_icon.h"

namespace qh {
namespace {

void Check(ui::MenuItem* item, bool checked) {
  if (item) item->SetChecked(checked);
}

}  // namespace

ui::MenuItem* TfrmMain::EdgeItem(TEdgePosition edge) const {
  switch (edge) {
    case epTop: return Top1;
    case epRight: return Right1;
    case epBottom: return Bottom1;
    case epLeft: break;
  }
  return Left1;
}

void TfrmMain::LoadUserSettings() {
  const TProjectItem& record = Project();
  StartupBehavior behavior = StartupBehaviorFor(IntegerOr(record.FStartupBehavior, 0));
  UserSettingValues values;
  values.autoRunAtStartup = behavior.autoRunDefault;
  LoadUserSettingValues(SettingsRegistryKey, values);
  // Only what this process read is written back at close: an earlier end
  // would store the defaults over the user's choices.
  FUserSettingsLoaded = true;

  UsePopoutFlag = values.usePopOut;
  Check(UsePopout1, UsePopoutFlag);
  FEdgePosition = StrToEdgePosition(values.popPos);
  Check(EdgeItem(FEdgePosition), true);
  if (UsePopoutFlag) StartPopoutWatch();

  AutoRunFlag = behavior.readStored ? values.autoRunAtStartup : behavior.autoRunDefault;
  if (RunatWindowStartup1) {
    RunatWindowStartup1->SetVisible(behavior.itemShown);
    RunatWindowStartup1->SetChecked(AutoRunFlag);
  }
  switch (behavior.runEntry) {
    case RunEntryStep::Remove: RemoveRunAtStartup(); break;
    case RunEntryStep::Add: AddRunAtStartup(); break;
    case RunEntryStep::FollowFlag: AutoRunFlag ? AddRunAtStartup() : RemoveRunAtStartup(); break;
    case RunEntryStep::Untouched: break;
  }

  if (SwitchIsTrue(record.FUseTrayIcon)) {
    MinimizeToTrayFlag = values.minToTray;
    Check(MinimizetoSystemTray2, MinimizeToTrayFlag);
    StartMinimizedFlag = values.startMin;
    Check(StartMinimized2, StartMinimizedFlag);
    TrayIcon1->SetVisible(true);
    if (StartMinimizedFlag) {
      // It waits in the tray.
      SetShowInTaskbar(false);
      ui::App().SetShowMainForm(false);
    }
  }
  StartMaximizedFlag = values.startMax;
  Check(StartMaximized2, StartMaximizedFlag);
  if (StartMaximizedFlag) SetWindowState(ui::WindowState::Maximized);
}

void TfrmMain::SaveUserSettings() {
  if (!FUserSettingsLoaded) return;
  UserSettingValues values;
  values.usePopOut = UsePopoutFlag;
  values.popPos = EdgePositionToStr(FEdgePosition);
  values.autoRunAtStartup = AutoRunFlag;
  values.minToTray = MinimizeToTrayFlag;
  values.startMin = StartMinimizedFlag;
  values.startMax = StartMaximizedFlag;
  SaveUserSettingValues(SettingsRegistryKey, values);
}

// A minimized or tray-hidden window is stored as it comes back, not at the
// parking place the system gives minimized windows.
void TfrmMain::SaveFormPosition() {
  if (!FUserSettingsLoaded || !HandleAllocated()) return;
  WINDOWPLACEMENT placement{sizeof placement};
  if (!GetWindowPlacement(HandleIfAllocated(), &placement)) return;
  bool maximized = placement.showCmd == SW_SHOWMAXIMIZED ||
                   (IsIconic(HandleIfAllocated()) && (placement.flags & WPF_RESTORETOMAXIMIZED)) ||
                   (!IsWindowVisible(HandleIfAllocated()) && LastWindowState == ui::WindowState::Maximized);
  // The stored place is on the screen.
  RECT normal = placement.rcNormalPosition;
  if (HMONITOR monitor = MonitorFromRect(&normal, MONITOR_DEFAULTTONEAREST)) {
    MONITORINFO info{sizeof info};
    const bool toolWindow = (GetWindowLongPtrW(HandleIfAllocated(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
    if (GetMonitorInfoW(monitor, &info)) normal = NormalBoundsOnScreen(normal, toolWindow, info.rcMonitor, info.rcWork);
  }
  UserSettingValues values;
  SetFormPositionToSave(values, maximized, normal, Dpi(), CurrentWindowLimits(Dpi()));
  SaveFormPositionValues(SettingsRegistryKey, values);
}

void TfrmMain::RestoreFormPosition(bool notResizable) {
  const TProjectItem& record = Project();
  FormPositionRules rules;
  rules.fullScreen = SwitchIsTrue(record.FWinFullScreen);
  rules.resizable = !notResizable;
  rules.saveUserPos = SwitchIsTrue(record.FSaveUserWinPos);
  rules.systemPlacement = EqualsIgnoreAsciiCase(record.FSaveUserWinPos, L"false");
  rules.center = SwitchIsTrue(record.FCenterWin);
  // The project's sizes are at 96 DPI, taken at the scale of the monitor the
  // form ends up on; a stored place was measured on this machine's screens
  // and is taken as it is, a stored size at the DPI kept with it.
  auto designedClientAt = [&](int dpi) {
    const int margin = ui::ScaleSize(AppMarginOf(record), dpi);
    return SIZE{ui::ScaleSize(IntegerOr(record.FWinWidth, 900), dpi) + 2 * margin,
                ui::ScaleSize(IntegerOr(record.FWinHeight, 500), dpi) + 2 * margin};
  };
  rules.clientSize = designedClientAt(Dpi());
  UserSettingValues stored;
  if (!rules.fullScreen) LoadUserSettingValues(SettingsRegistryKey, stored);

  const WindowLimits limits = CurrentWindowLimits(Dpi());
  const std::vector<MonitorArea> monitors = CurrentMonitorAreas();
  FormPlacement placement = DecideFormPlacement(rules, stored, monitors, limits);
  // Moved first, at its size for the scale of the monitor it ends on: the form
  // lays itself out for that scale, and the sizes are then taken at it. Moved
  // at the stored size, a place across two monitors took the scale of one and,
  // sized for it, landed on the other at the wrong size.
  if (placement.where == FormPlacement::Where::Stored) {
    const int formDpi = Dpi();
    const SIZE frame{Width() - ClientWidth(), Height() - ClientHeight()};
    auto sizeAt = [&](int dpi) {
      if (placement.outerSize) return StoredSizeAt(placement, dpi, limits);
      const SIZE client = designedClientAt(dpi);
      return SIZE{client.cx + ui::ScaleSize(frame.cx, dpi, formDpi), client.cy + ui::ScaleSize(frame.cy, dpi, formDpi)};
    };
    const SIZE size = sizeAt(
        LandingDpi(placement.position, placement.outerSize.value_or(SIZE{Width(), Height()}), sizeAt, monitors));
    SetBounds(placement.position.x, placement.position.y, size.cx, size.cy);
  }
  if (placement.clientSize) {
    const SIZE client = designedClientAt(Dpi());
    SetClientSize(client.cx, client.cy);
  }
  if (placement.outerSize) {
    const SIZE size = StoredSizeAt(placement, Dpi(), limits);
    SetBounds(Left(), Top(), size.cx, size.cy);
  }
  switch (placement.where) {
    case FormPlacement::Where::Centered: SetPlacement(ui::Placement::ScreenCenter); break;
    case FormPlacement::Where::SystemDefault: SetPlacement(ui::Placement::DefaultPosOnly); break;
    case FormPlacement::Where::Stored: SetPlacement(ui::Placement::Designed); break;
  }
  if (placement.maximized) SetWindowState(ui::WindowState::Maximized);
}

void TfrmMain::AddRunAtStartup() { qh::AddRunAtStartup(CurrentProjectGuid, RunningExecutablePath()); }
void TfrmMain::RemoveRunAtStartup() { qh::RemoveRunAtStartup(CurrentProjectGuid); }

}  // namespace qh
