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
#include "ui/menu.h"
#include "ui/tray_icon.h"

namespace qh {
namespace {

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT area, LPARAM list) {
  reinterpret_cast<std::vector<RECT>*>(list)->push_back(*area);
  return TRUE;
}

std::vector<RECT> MonitorRects() {
  std::vector<RECT> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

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
  SetFormPositionToSave(values, maximized, normal, Dpi(), CurrentWindowLimits());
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
  auto designedClient = [&] {
    int margin = Scaled(AppMarginOf(record));
    return SIZE{Scaled(IntegerOr(record.FWinWidth, 900)) + 2 * margin,
                Scaled(IntegerOr(record.FWinHeight, 500)) + 2 * margin};
  };
  rules.clientSize = designedClient();
  UserSettingValues stored;
  if (!rules.fullScreen) LoadUserSettingValues(SettingsRegistryKey, stored);

  const WindowLimits limits = CurrentWindowLimits();
  FormPlacement placement = DecideFormPlacement(rules, stored, MonitorRects(), limits);
  // Moved first: on a monitor of another scale the form lays itself out for
  // it, and the sizes are then taken at its scale.
  if (placement.where == FormPlacement::Where::Stored) {
    const SIZE size = placement.outerSize.value_or(SIZE{Width(), Height()});
    SetBounds(placement.position.x, placement.position.y, size.cx, size.cy);
  }
  if (placement.clientSize) {
    const SIZE client = designedClient();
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
