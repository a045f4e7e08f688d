/*
 * FormCreate walks a fixed table of 35 start-up steps in order and stops at the first one that
 * returns false. Most steps are void functions wrapped by Always, so they can never stop the
 * start-up; only EngineLoader and RequiredInternet decide for themselves. Several steps fill
 * globals that later steps read: Folders sets AppExeFolder and SystemTempFolder, Identity sets
 * CurrentProjectGuid and ContentPassword, and RegistryKey sets SettingsRegistryKey. The table's
 * order therefore matters: TempWork needs both Folders and Identity before it, and the settings
 * step needs RegistryKey.
 */
#include <windows.h>

#include <array>
#include <filesystem>

#include "browser/component/browser.h"
#include "common/log.h"
#include "common/module_path.h"
#include "common/text.h"
#include "dialogs/dialog_service.h"
#include "shell/services/shell_routines.h"
#include "startup/language_table.h"
#include "ui/application.h"
#include "shell/form/main_form.h"
#include "shell/form/main_form_globals.h"
#include "shell/form/main_form_internal.h"
#include "shell/rules/user_settings.h"
#include "content/content_store.h"
#include "startup/project_record.h"
#include "ui/menu.h"
#include "ui/timer.h"
#include "ui/tray_icon.h"

namespace qh {
namespace {

// The settings are read before the position, and both read SettingsRegistryKey, so this step must
// follow RegistryKey (step 13).
void LoadUserSettingsAndPosition(TfrmMain& form) {
  form.LoadUserSettings();
  // Any value other than "True" (ASCII case ignored) counts as not resizable, an empty one
  // included.
  form.RestoreFormPosition(!EqualsIgnoreAsciiCase(form.Project().FWinResizable, L"True"));
}
// A free function is needed because Always takes a function pointer, and a member function cannot
// be passed there directly.
void ApplyLanguageToMenus(TfrmMain& form) { form.ApplyLanguageToMenus(); }

// An empty folder stays empty, so callers can test for "no folder"; for example "C:\App" becomes
// "C:\App\", while "C:\App\" is left as it is.
std::wstring WithTrailingDelimiter(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  return folder;
}

std::wstring SystemTempPath() {
  wchar_t buffer[MAX_PATH + 1] = {};
  // GetTempPathW returns the length without the terminator, 0 on failure, or a larger needed size
  // when the buffer is too small; both of the latter give an empty string.
  DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  return WithTrailingDelimiter(length && length <= MAX_PATH ? std::wstring(buffer, length) : std::wstring());
}

// One step of FormCreate; false ends the start-up there.
using Step = bool (*)(TfrmMain&);
// This adapts a void step to the Step signature, so the wrapped step never ends the start-up.
template <void (*F)(TfrmMain&)>
bool Always(TfrmMain& form) {
  F(form);
  return true;
}

void ClearExpanded(TfrmMain& form) { form.FBrowserExpanded = false; }
void PresetTrayMenu(TfrmMain& form) {
  form.BuildPresetTrayMenu();
  if (form.PresetTrayPopupMenu) form.TrayIcon1->SetPopupMenu(form.PresetTrayPopupMenu);
}
// Invisible until the reveal.
void Transparent(TfrmMain& form) {
  form.SetAlphaBlend(true);
  form.SetAlphaBlendValue(0);
}
void Folders(TfrmMain&) {
  // The folder is taken from the running executable's path, with a trailing backslash added.
  AppExeFolder = WithTrailingDelimiter(std::filesystem::path(RunningExecutablePath()).parent_path().wstring());
  SystemTempFolder = SystemTempPath();
}
void Identity(TfrmMain& form) {
  CurrentProjectGuid = form.Project().FGUID;
  // The password depends on the GUID, so CurrentProjectGuid is assigned first.
  ContentPassword = ContentPasswordFor(form.Project().FContentHash, CurrentProjectGuid);
}
void Caption(TfrmMain& form) { form.SetCaption(form.Project().FWinTitle); }
void DeveloperTools(TfrmMain& form) { form.WVBrowser1->SetDevToolsEnabled(SwitchIsTrue(form.Project().FDeveloper)); }
void AboutItems(TfrmMain& form) {
  bool visible = !SwitchIsTrue(form.Project().FDisableAboutFrm);
  for (ui::MenuItem* item : {form.A1, form.About1, form.About2}) item->SetVisible(visible);
}
// Closing deletes this folder with everything in it, so only a GUID that names
// one plain folder inside the temporary folder gets one: an empty GUID would
// make it the temporary folder itself, "..\x" a folder beside it.
void TempWork(TfrmMain&) {
  // The folder is cleared first, so a refused GUID leaves no value behind from before.
  TempWorkFolder.clear();
  if (SystemTempFolder.empty() || !IsPlainFolderName(CurrentProjectGuid)) {
    DebugLog(L"TempWorkFolder: none for the project GUID \"" + CurrentProjectGuid + L"\"");
    return;
  }
  TempWorkFolder = SystemTempFolder + CurrentProjectGuid;
  std::error_code error;
  // The error_code overload reports a failure through error instead of throwing, so the start-up
  // goes on with TempWorkFolder still set.
  std::filesystem::create_directories(TempWorkFolder, error);
}
void DataFolders(TfrmMain&) { EnsureDataFolders(); }
// The key comes from the GUID, so this step must follow Identity.
void RegistryKey(TfrmMain&) { SettingsRegistryKey = SettingsRegistryKeyFor(CurrentProjectGuid); }
void DebugLines(TfrmMain&) {
  DebugLog(L"webViewPath=" + TempWorkFolder);
  DebugLog(L"param0=" + RunningExecutablePath());
}
void CloseFlags(TfrmMain& form) {
  // Each start-up begins with the close flag clear; web.app.close sets it to let the window go at
  // once.
  ReallyCloseFlag = false;
  form.FMouseInForm = false;
}
// The window menu's "About" item; the window's message handling passes its
// command over.
void SystemMenuAbout(TfrmMain& form) {
  HMENU menu = GetSystemMenu(form.Handle(), FALSE);
  if (!menu) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  // kSystemMenuAboutCommand is the id that the window's message handling must recognise.
  AppendMenuW(menu, MF_STRING, kSystemMenuAboutCommand, L"About");
}
void DeveloperAndLanguageItems(TfrmMain& form) {
  form.DeveloperConsole1->SetVisible(SwitchIsTrue(form.Project().FDeveloper));
  bool languages = SwitchIsTrue(form.Project().FAllLanguages);
  form.LanguageMenuItem->SetVisible(languages);
  form.Language1->SetVisible(languages);
}
void MouseTimer(TfrmMain& form) {
  form.FMouseTimer = new ui::Timer(&form, 200);
  form.FMouseTimer->SetName(L"FMouseTimer");
  // The lambda keeps a reference to the form, and the timer has the form as its owner.
  form.FMouseTimer->SetOnTimer([&form](ui::Timer&) { form.OnMouseTimerTick(); });
}
void Frameless(TfrmMain& form) {
  form_steps::FrameAndBorder(form);
  if (SwitchIsTrue(form.Project().FWinFrameless)) form.CreateDragPanel();
}
// A project that needs the internet ends at once without it; nothing has
// been shown yet.
bool RequiredInternet(TfrmMain& form) {
  // The short-circuit means connectivity is only checked for projects that require it.
  if (!form.Project().FRequireInternet || IsInternetAvailable()) return true;
  Dialogs().ShowMessage(form.HandleIfAllocated(), Translate(L"0741"), ui::App().Title(), MB_OK | MB_ICONERROR);
  // The false return keeps FormCreate from running anything past this step.
  ui::App().Terminate(0);
  return false;
}
void AppMainMenuStep(TfrmMain& form) {
  form.AppMainMenu = new ui::MainMenu(&form);
  form.AppMainMenu->SetName(L"AppMainMenu");
  // The menu is created with the form as its owner and then attached as the form's menu.
  form.SetMenu(form.AppMainMenu);
}

// FormCreate's steps in their order.
constexpr std::array<Step, 35> kSteps = {
    Always<ClearExpanded>,                 // 1
    Always<PresetTrayMenu>,                // 2
    Always<Transparent>,                   // 3
    Always<Folders>,                       // 4
    Always<Identity>,                      // 5
    Always<Caption>,                       // 6
    Always<DeveloperTools>,                // 7
    Always<AboutItems>,                    // 8
    Always<form_steps::Shadow>,            // 9
    Always<TempWork>,                      // 10
    Always<form_steps::Style>,             // 11
    Always<DataFolders>,                   // 12
    Always<RegistryKey>,                   // 13
    form_steps::EngineLoader,              // 14
    Always<form_steps::LoaderSettings>,    // 15
    Always<form_steps::BrowserSwitches>,   // 16
    Always<form_steps::StartEngine>,       // 17
    Always<DebugLines>,                    // 18
    Always<form_steps::StartAddress>,      // 19
    Always<form_steps::ContentStoreLoad>,  // 20
    Always<CloseFlags>,                    // 21
    Always<SystemMenuAbout>,               // 22
    Always<DeveloperAndLanguageItems>,     // 23
    Always<MouseTimer>,                    // 24
    Always<form_steps::TrayIconLook>,      // 25
    Always<Frameless>,                     // 26
    Always<form_steps::TrayIconShown>,     // 27
    Always<LoadUserSettingsAndPosition>,   // 28
    Always<form_steps::ProgressBar>,       // 29
    Always<form_steps::MenuContainers>,    // 30
    Always<form_steps::ScriptTrayMenu>,    // 31
    Always<AppMainMenuStep>,               // 32
    Always<form_steps::AcceleratorKeys>,   // 33
    Always<ApplyLanguageToMenus>,          // 34
    RequiredInternet,                      // 35
};

}  // namespace

void TfrmMain::FormCreate() {
  // A step that fails leaves every later step unrun, with no cleanup of the earlier ones.
  for (Step step : kSteps)
    if (!step(*this)) return;
}

}  // namespace qh
