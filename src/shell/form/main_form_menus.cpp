// The main window's three fixed menus, built from one table each, their
// handlers, and how the window goes to the tray and comes back.
#include <windows.h>

#include <span>

#include "browser/component/browser.h"
#include "browser/component/window_parent.h"
#include "shell/form/main_form.h"
#include "shell/form/main_form_globals.h"
#include "shell/form/language_dialog.h"
#include "shell/form/main_form_internal.h"
#include "shell/rules/page_policies.h"
#include "shell/rules/popout_edge.h"
#include "shell/services/shell_routines.h"
#include "startup/language_table.h"
#include "startup/project_record.h"
#include "ui/application.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/shortcut.h"
#include "ui/tray_icon.h"

namespace qh {
namespace {

using Handler = void (TfrmMain::*)();

// One item: the form's field (none for separators and items nobody else
// names), its name, caption, shortcut text, click handler and language key.
struct MenuRow {
  // Pointer to the form's own item field, or null. AddRow reads it to take over an item the
  // start-up already made and writes a new item back into it, so handlers such as
  // MinimizetoSystemTray1Click can reach the item through the field.
  ui::MenuItem* TfrmMain::*field;
  const wchar_t* name;
  const wchar_t* caption;
  // Never null: AddRow reads its first character, and an empty string means no shortcut is set.
  const wchar_t* shortcut;
  // Null leaves the item's OnClick as it is. PopoutPosition1 has none because it only holds the
  // edge items.
  Handler handler;
  // Null keeps the row out of ApplyLanguageToMenus. Several rows share one key (About, Help,
  // Exit), so one translation serves each menu.
  const wchar_t* languageKey;
};

// A separator has no field, so AddRow always makes a new item for it and stores it nowhere. Its
// caption "-" is what makes it a separator line.
constexpr MenuRow Separator(const wchar_t* name) { return {nullptr, name, L"-", L"", nullptr, nullptr}; }

// Order here is menu order, because AddRows appends each row to the parent in turn.
const MenuRow kBrowseRows[] = {
    {&TfrmMain::About1, L"About1", L"About", L"", &TfrmMain::About1Click, L"0001"},
    Separator(L"brk1"),
    {&TfrmMain::Language1, L"Language1", L"Language", L"", &TfrmMain::Language1Click, L"0807"},
    {&TfrmMain::Help2, L"Help2", L"Help", L"", &TfrmMain::Help1Click, L"0463"},
    Separator(L"N13"),
    {&TfrmMain::Cut1, L"Cut1", L"Cu&t", L"Ctrl+X", &TfrmMain::Cut1Click, L"0464"},
    {&TfrmMain::Copy1, L"Copy1", L"&Copy", L"Ctrl+C", &TfrmMain::Copy1Click, L"0465"},
    {&TfrmMain::Paste1, L"Paste1", L"&Paste", L"Ctrl+V", &TfrmMain::Paste1Click, L"0466"},
    Separator(L"N5"),
    {&TfrmMain::Undo1, L"Undo1", L"&Undo", L"Ctrl+Z", &TfrmMain::Undo1Click, L"0467"},
    {&TfrmMain::Repeat1, L"Repeat1", L"&Redo", L"Ctrl+Y", &TfrmMain::Repeat1Click, L"0468"},
    Separator(L"N7"),
    {&TfrmMain::mnuHome, L"mnuHome", L"&Home (Alt + Home)", L"", &TfrmMain::mnuHomeClick, L"0469"},
    {&TfrmMain::mnuBack, L"mnuBack", L"Back (Alt + \x2190 )", L"", &TfrmMain::mnuBackClick, L"0470"},
    {&TfrmMain::mnuForward, L"mnuForward", L"&Forward (Alt + \x2192)", L"", &TfrmMain::mnuForwardClick, L"0471"},
    Separator(L"N4"),
    {&TfrmMain::TakeScreenshot1, L"TakeScreenshot1", L"Take Screenshot", L"Ctrl+Shift+S",
     &TfrmMain::TakeScreenshot1Click, L"0472"},
    {&TfrmMain::Print1, L"Print1", L"Print", L"Ctrl+P", &TfrmMain::Print1Click, L"0473"},
    Separator(L"N12"),
    {&TfrmMain::MinimizetoTray1, L"MinimizetoTray1", L"Minimize to Tray", L"", &TfrmMain::M1Click, L"0474"},
    {&TfrmMain::ExitApplication1, L"ExitApplication1", L"Exit Application", L"", &TfrmMain::Exit2Click, L"0475"},
};

// Blank captions at both ends, as the caption menu was designed.
const MenuRow kCaptionRows[] = {
    {nullptr, L"N9", L" ", L"", nullptr, nullptr},
    {&TfrmMain::H1, L"H1", L"Home", L"", &TfrmMain::mnuHomeClick, L"0476"},
    Separator(L"N2"),
    {&TfrmMain::M1, L"M1", L"Minimize to Tray", L"", &TfrmMain::M1Click, L"0474"},
    Separator(L"N8"),
    {&TfrmMain::A1, L"A1", L"About", L"", &TfrmMain::About1Click, L"0001"},
    {&TfrmMain::H2, L"H2", L"Help", L"", &TfrmMain::Help1Click, L"0463"},
    Separator(L"N11"),
    {&TfrmMain::E1, L"E1", L"Exit Application", L"", &TfrmMain::Exit2Click, L"0475"},
    {nullptr, L"N10", L" ", L"", nullptr, nullptr},
};

// PopoutPosition1 must come from this table before the edge rows are added, because
// BuildPresetTrayMenu dereferences that field as their parent.
const MenuRow kTrayRows[] = {
    {&TfrmMain::ShowWindow1, L"ShowWindow1", L"Show Window", L"", &TfrmMain::ShowWindow1Click, L"0477"},
    Separator(L"N1"),
    {&TfrmMain::UsePopout1, L"UsePopout1", L"Use Popout", L"", &TfrmMain::UsePopout1Click, L"0478"},
    {&TfrmMain::PopoutPosition1, L"PopoutPosition1", L"Popout Position", L"", nullptr, L"0479"},
    Separator(L"N6"),
    {&TfrmMain::MinimizetoSystemTray2, L"MinimizetoSystemTray2", L"Minimize to System Tray", L"",
     &TfrmMain::MinimizetoSystemTray1Click, L"0484"},
    {&TfrmMain::RunatWindowStartup1, L"RunatWindowStartup1", L"Run at Windows Startup", L"",
     &TfrmMain::AutoRunatStartup1Click, L"0485"},
    {&TfrmMain::StartMinimized2, L"StartMinimized2", L"Start Minimized", L"", &TfrmMain::StartMinimized1Click, L"0486"},
    {&TfrmMain::StartMaximized2, L"StartMaximized2", L"Start Maximized", L"", &TfrmMain::StartMaximized1Click, L"0487"},
    Separator(L"N3"),
    {&TfrmMain::LanguageMenuItem, L"LanguageMenuItem", L"Language...", L"", &TfrmMain::ChangeLanguage, L"0807"},
    {&TfrmMain::DeveloperConsole1, L"DeveloperConsole1", L"Developer Console", L"", &TfrmMain::DeveloperConsole1Click,
     L"0488"},
    Separator(L"N22"),
    {&TfrmMain::About2, L"About2", L"About", L"", &TfrmMain::About1Click, L"0001"},
    {&TfrmMain::Help1, L"Help1", L"Help", L"", &TfrmMain::Help1Click, L"0463"},
    {&TfrmMain::Exit2, L"Exit2", L"Exit", L"", &TfrmMain::Exit2Click, L"0475"},
};

// The pop-out edges: radio items of one group under "Popout Position".
const MenuRow kEdgeRows[] = {
    {&TfrmMain::Left1, L"Left1", L"Left", L"", &TfrmMain::PopoutPositionClick, L"0480"},
    {&TfrmMain::Top1, L"Top1", L"Top", L"", &TfrmMain::PopoutPositionClick, L"0481"},
    {&TfrmMain::Right1, L"Right1", L"Right", L"", &TfrmMain::PopoutPositionClick, L"0482"},
    {&TfrmMain::Bottom1, L"Bottom1", L"Bottom", L"", &TfrmMain::PopoutPositionClick, L"0483"},
};

// Items the start-up made already (it sets their visibility) are taken over.
ui::MenuItem& AddRow(TfrmMain& form, ui::Component* owner, ui::MenuItem& parent, const MenuRow& row) {
  // A field that already points to an item means the start-up made it. That item is reused, so the
  // visibility the start-up set survives.
  ui::MenuItem* item = row.field ? form.*row.field : nullptr;
  if (!item) {
    // The owner, which takes care of the item's lifetime, can differ from the parent it is shown
    // under. For example, the edge items are owned by the tray menu but sit under PopoutPosition1.
    item = new ui::MenuItem(owner, row.caption);
    item->SetName(row.name);
    // Only rows with a field store the new item. Items without one are reachable only through
    // their parent menu.
    if (row.field) form.*row.field = item;
  }
  // Set again for a reused item, whose caption was made before this table was applied.
  item->SetCaption(row.caption);
  // For example, "Ctrl+Shift+S" is parsed into the shortcut value. An empty string leaves any
  // existing shortcut as it is.
  if (*row.shortcut) item->SetShortCut(ui::TextToShortCut(row.shortcut));
  // The form is captured by reference and the handler by value, so the form must outlive the item.
  // On a reused item this replaces any earlier OnClick.
  if (row.handler) item->OnClick = [&form, handler = row.handler](ui::MenuItem&) { (form.*handler)(); };
  parent.Add(*item);
  return *item;
}

void AddRows(TfrmMain& form, ui::Component* owner, ui::MenuItem& parent, std::span<const MenuRow> rows) {
  for (const MenuRow& row : rows) AddRow(form, owner, parent, row);
}

}  // namespace

// The form resource's two menus.
void TfrmMain::BuildFormMenus() {
  // Both popup menus already exist as the form's fields. The form itself owns every item made
  // here.
  AddRows(*this, this, BrowsePopupMenu->Items(), kBrowseRows);
  AddRows(*this, this, captionPopupMenu->Items(), kCaptionRows);
}

void TfrmMain::BuildPresetTrayMenu() {
  // The tray menu is made here, and it becomes the owner of its rows and of the edge items.
  PresetTrayPopupMenu = new ui::PopupMenu(this);
  PresetTrayPopupMenu->SetName(L"PresetTrayPopupMenu");
  AddRows(*this, PresetTrayPopupMenu, PresetTrayPopupMenu->Items(), kTrayRows);
  // The four edge items get group 1 with auto-check. A click therefore checks that item and
  // unchecks the other three before PopoutPositionClick reads which one is checked.
  for (const MenuRow& row : kEdgeRows) {
    ui::MenuItem& edge = AddRow(*this, PresetTrayPopupMenu, *PopoutPosition1, row);
    edge.SetRadioItem(true);
    edge.SetGroupIndex(1);
    edge.SetAutoCheck(true);
  }
  // A double click on the tray icon takes the same path as "Show Window".
  TrayIcon1->OnDblClick = [this](ui::TrayIcon&) { TrayIcon1DblClick(); };
  // Every application minimise now passes through ApplicationEvents1Minimize. That method decides
  // whether the window goes to the tray.
  ui::App().OnMinimize = [this] { ApplicationEvents1Minimize(); };
}


void TfrmMain::ShowWindow1Click() { BringTheWindowUp(); }
void TfrmMain::TrayIcon1DblClick() { BringTheWindowUp(); }

// Setting the flag first makes the minimise that follows hide the window to the tray, as long as
// the project uses a tray icon.
void TfrmMain::M1Click() {
  MinimizeToTrayFlag = true;
  ui::App().Minimize();
}

// The flag and its check mark change together, so the menu always shows the state that
// ApplicationEvents1Minimize reads.
void TfrmMain::MinimizetoSystemTray1Click() {
  MinimizeToTrayFlag = !MinimizeToTrayFlag;
  MinimizetoSystemTray2->SetChecked(MinimizeToTrayFlag);
}

void TfrmMain::AutoRunatStartup1Click() {
  AutoRunFlag = !AutoRunFlag;
  RunatWindowStartup1->SetChecked(AutoRunFlag);
  if (AutoRunFlag)
    AddRunAtStartup();
  else
    RemoveRunAtStartup();
}

// Start Minimized and Start Maximized exclude each other only when this one is about to turn on.
// For example, with min on and max off, a click gives min off and max on. If both flags are
// already on, only max turns off.
void TfrmMain::StartMaximized1Click() {
  if (StartMinimizedFlag && !StartMaximizedFlag) {
    StartMinimizedFlag = false;
    StartMinimized2->SetChecked(false);
  }
  StartMaximizedFlag = !StartMaximizedFlag;
  StartMaximized2->SetChecked(StartMaximizedFlag);
}

// This mirrors StartMaximized1Click with the two flags swapped.
void TfrmMain::StartMinimized1Click() {
  if (StartMaximizedFlag && !StartMinimizedFlag) {
    StartMaximizedFlag = false;
    StartMaximized2->SetChecked(false);
  }
  StartMinimizedFlag = !StartMinimizedFlag;
  StartMinimized2->SetChecked(StartMinimizedFlag);
}

// Turning pop-out on starts the pointer watch timer. Turning it off stops the timer and drops the
// form back to normal style.
void TfrmMain::UsePopout1Click() {
  UsePopoutFlag = !UsePopoutFlag;
  UsePopout1->SetChecked(UsePopoutFlag);
  if (UsePopoutFlag)
    StartPopoutWatch();
  else
    StopPopoutWatch();
}

// Nothing happens unless the project's developer switch is on and the browser is available.
void TfrmMain::DeveloperConsole1Click() {
  if (SwitchIsTrue(Project().FDeveloper) && BrowserAvailable()) WVBrowser1->OpenDevToolsWindow();
}

// ReallyCloseFlag marks a close that really ends the program, as opposed to the one WMSysCommand
// sets from the minimise-to-tray-on-close setting.
void TfrmMain::Exit1Click() {
  ReallyCloseFlag = true;
  Close();
}
void TfrmMain::Exit2Click() { Exit1Click(); }

// The browser's parent window gets the focus first, so the simulated command acts on the page and
// not on whatever had the focus. Without a browser the call does nothing.
void TfrmMain::RunEditingCommand(TWV2EditingCommand command) {
  if (!BrowserAvailable()) return;
  WVWindowParent1->SetFocus();
  WVBrowser1->SimulateEditingCommand(command);
}
void TfrmMain::Cut1Click() { RunEditingCommand(ecCut); }
void TfrmMain::Copy1Click() { RunEditingCommand(ecCopy); }
void TfrmMain::Paste1Click() { RunEditingCommand(ecPaste); }
void TfrmMain::Undo1Click() { RunEditingCommand(ecUndo); }
void TfrmMain::Repeat1Click() { RunEditingCommand(ecRedo); }
void TfrmMain::Print1Click() { RunEditingCommand(ecPrint); }

void TfrmMain::mnuHomeClick() {
  if (BrowserAvailable()) NavigateOwn([this] { return WVBrowser1->Navigate(WVBrowser1->DefaultURL); });
}
void TfrmMain::mnuBackClick() {
  // Back and Forward do nothing when the history has no entry in that direction.
  if (BrowserAvailable() && WVBrowser1->CanGoBack()) NavigateOwn([this] { return WVBrowser1->GoBack(); });
}
void TfrmMain::mnuForwardClick() {
  if (BrowserAvailable() && WVBrowser1->CanGoForward()) NavigateOwn([this] { return WVBrowser1->GoForward(); });
}
// A double click only hides the debug memo; nothing in this menu code shows it again.
void TfrmMain::debugMessagesMemDblClick() {
  if (debugMessagesMem->Visible()) debugMessagesMem->Hide();
}

void TfrmMain::Help1Click() {
  const TProjectItem& record = Project();
  // The choice comes from the website and the popup action. A popup action that cannot be read as
  // an integer counts as 4.
  switch (HelpActionFor(record.FWebsite, IntegerOr(record.FPopupAction, 4))) {
    case HelpAction::None: break;
    case HelpAction::NavigateHere:
      if (!BrowserAvailable()) break;
      BringTheWindowUp();
      WVWindowParent1->SetFocus();
      // The lambda captures by reference the record that Project() returned.
      NavigateOwn([&] { return WVBrowser1->Navigate(record.FWebsite); });
      break;
    case HelpAction::NewBrowserWindow: OpenUrlInNewBrowserWindow(record.FWebsite); break;
    case HelpAction::DefaultBrowser:
      // An empty optional means the default browser opened. Otherwise it holds the shell error
      // code, which is reported against the window if it has a handle.
      if (std::optional<INT_PTR> failure = OpenUrlInDefaultBrowser(record.FWebsite))
        ReportOpenUrlFailure(HandleIfAllocated(), *failure);
      break;
  }
}

void TfrmMain::ApplicationEvents1Minimize() {
  // The window goes to the tray only when both the project's tray icon switch and the minimise
  // flag are on. Otherwise the minimise proceeds as usual.
  if (SwitchIsTrue(Project().FUseTrayIcon) && MinimizeToTrayFlag) {
    SetWindowState(ui::WindowState::Minimized);
    TrayIcon1->SetVisible(true);
    Hide();
  }
}

void TfrmMain::BringTheWindowUp() {
  // A window that is closing is never brought up again.
  if (CloseUnderway()) return;
  // A hidden window came from the tray: it returns to the taskbar, the tray icon goes away, and it
  // takes the pop-out edge place when pop-out is on.
  if (!Visible()) {
    SetShowInTaskbar(true);
    TrayIcon1->SetVisible(false);
    Show();
    if (UsePopoutFlag) PlaceAtPopoutEdge();
    // Stay-on-top is forced for the moment so the window rises above others. The last step of this
    // method gives it back.
    SetFormStyle(ui::FormStyle::StayOnTop);
    ui::App().BringToFront();
    // LastWindowState is the last state that was not minimised, as FormResize records it. Only
    // Maximized is restored as Maximized; any other state becomes Normal.
    SetWindowState(LastWindowState == ui::WindowState::Maximized ? ui::WindowState::Maximized
                                                                 : ui::WindowState::Normal);
  } else if (GetWindowState() == ui::WindowState::Minimized) {
    SetWindowState(ui::WindowState::Normal);
  }
  TakeForeground();
  // The last step gives the project's stay-on-top setting back, rather than
  // dropping it for good.
  SetFormStyle(SwitchIsTrue(Project().FWinStayOnTop) ? ui::FormStyle::StayOnTop : ui::FormStyle::Normal);
}

// Attached for the moment to the input of the foreground window's thread, so
// that the system lets this window come to the front.
void TfrmMain::TakeForeground() {
  HWND window = Handle();
  // The thread ID is 0 when no window has the foreground, and then no attach is tried.
  DWORD foregroundThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
  DWORD ownThread = GetCurrentThreadId();
  bool attached = foregroundThread && foregroundThread != ownThread &&
                  AttachThreadInput(ownThread, foregroundThread, TRUE);
  SetForegroundWindow(window);
  BringWindowToTop(window);
  if (attached) AttachThreadInput(ownThread, foregroundThread, FALSE);
}

void TfrmMain::PlaceAtPopoutEdge() {
  // cbSize has to be filled in before GetMonitorInfoW will accept the structure.
  MONITORINFO monitor{sizeof monitor};
  // If the monitor information cannot be read, the window stays where it is.
  if (!GetMonitorInfoW(MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST), &monitor)) return;
  // The place is computed from the chosen edge, the window's size and the work area of the nearest
  // monitor. The size itself is not changed.
  const POINT place = PopoutPlace(FEdgePosition, SIZE{Width(), Height()}, monitor.rcWork);
  SetBounds(place.x, place.y, Width(), Height());
}

void TfrmMain::Language1Click() { ChangeLanguage(); }

void TfrmMain::ChangeLanguage() {
  // The menus are translated again only when ChangeUserLanguage reports that the language changed.
  if (ChangeUserLanguage(SettingsRegistryKey + L"\\Settings", Project().FTargetLanguage)) ApplyLanguageToMenus();
}

// Every item that has a language key takes its text, menu by menu. The two
// "Language..." items only while they are shown; an item whose key the table
// lacks keeps its caption rather than going blank; without a tray icon the
// minimise item keeps saying "Minimize Window", which is what it does.
void TfrmMain::ApplyLanguageToMenus() {
  const bool trayUsed = SwitchIsTrue(Project().FUseTrayIcon);
  // These are the same four tables the menus were built from, so every item that has a field and a
  // key is visited.
  for (std::span<const MenuRow> rows : {std::span<const MenuRow>(kBrowseRows), std::span<const MenuRow>(kCaptionRows),
                                        std::span<const MenuRow>(kTrayRows), std::span<const MenuRow>(kEdgeRows)}) {
    for (const MenuRow& row : rows) {
      // Separators, the blank caption rows and rows without a key are skipped here.
      ui::MenuItem* item = row.field && row.languageKey ? this->*row.field : nullptr;
      if (!item) continue;
      if ((row.field == &TfrmMain::Language1 || row.field == &TfrmMain::LanguageMenuItem) && !item->Visible()) continue;
      if (row.field == &TfrmMain::MinimizetoTray1 && !trayUsed) continue;
      std::wstring text = Translate(row.languageKey);
      if (!text.empty()) item->SetCaption(text);
    }
  }
}

}  // namespace qh
