// window.web.app: the application and the main window as a whole.
#include <string>
#include <vector>

#include "shell/form/namespaces/app_values.h"
#include "shell/form/namespaces/namespace_files.h"
#include "common/failure.h"
#include "common/json.h"
#include "common/module_path.h"
#include "shell/form/main_form_internal.h"
#include "shell/form/main_form.h"
#include "shell/form/namespaces/dialog_owner.h"
#include "shell/form/main_form_globals.h"
#include "startup/data_folder.h"
#include "ui/application.h"
#include "ui/menu.h"
#include "ui/tray_icon.h"
#include "ui/ui_thread.h"

namespace qh::bridge {
namespace {

// With the flag set the close road lets the window go at once, without asking
// and without hiding it in the tray. The close runs once the page's message
// has been handled: closing may take the browser down, which must not happen
// inside its own event.
void Close(BridgeCall& call) {
  ReallyCloseFlag = true;
  TfrmMain* form = call.form();
  ui::PostToUiThread([form, alive = form->LifeToken()] {
    if (!alive.expired()) form->Close();
  });
}

void DisplayAbout(BridgeCall& call) {
  RequireAskingPageShown(call.form());
  call.form()->About1Click();
}

TfrmMain& Form(BridgeCall& call) { return *call.form(); }

// The executable's full path first, then the arguments it was started with.
void GetCmdArgs(BridgeCall& call) {
  std::vector<std::wstring> arguments{RunningExecutablePath()};
  arguments.insert(arguments.end(), Form(call).FArguments.begin(), Form(call).FArguments.end());
  call.Reply(L"\"" + JoinedArguments(arguments) + L"\"");
}

void GetLanguage(BridgeCall& call) {
  call.Reply(Quoted(UserLanguageName(Form(call).Project(), SettingsRegistryKey)));
}

void IsPortable(BridgeCall& call) { call.Reply(IsPortableMode() ? L"true" : L"false"); }

void AboutInfo(BridgeCall& call) { call.Reply(AboutInfoText(Form(call).Project())); }

// The reply waits for the modal about box to close.
void ShowAbout(BridgeCall& call) {
  ui::App().ProcessMessages();
  RequireAskingPageShown(call.form());
  Form(call).About1Click();
  call.Reply(L"true");
}

void WindowMaximize(BridgeCall& call) {
  Form(call).SetWindowState(ui::WindowState::Maximized);
  call.Reply(L"true");
}

// A second minimise keeps the state from before the first, for windowRestore.
void WindowMinimize(BridgeCall& call) {
  TfrmMain& form = Form(call);
  if (form.GetWindowState() != ui::WindowState::Minimized) form.FPreMinimizeState = form.GetWindowState();
  form.SetWindowState(ui::WindowState::Minimized);
  // The application's minimise: into the tray when the user chose so.
  form.ApplicationEvents1Minimize();
  call.Reply(L"true");
}

void WindowRestore(BridgeCall& call) {
  TfrmMain& form = Form(call);
  if (!form.Visible()) {
    form.SetShowInTaskbar(true);
    form.TrayIcon1->SetVisible(false);
    form.Show();
  }
  form.SetWindowState(form.FPreMinimizeState == ui::WindowState::Maximized ? ui::WindowState::Maximized
                                                                           : ui::WindowState::Normal);
  ui::App().BringToFront();
  form.TakeForeground();
  if (form.CanFocus()) form.SetFocus();
  call.Reply(L"true");
}

// Only a JSON Boolean: the page sends `enable === true`, and a page posting its
// own message with "yes" or 1 gets its failure rather than a guess.
void SetMinimizeToTray(BridgeCall& call) {
  const json::Value* enable = call.request().Find("enable");
  if (enable && !enable->IsNull() && !enable->IsBoolean()) throw Failure(L"The member \"enable\" is not a Boolean");
  MinimizeToTrayFlag = enable && enable->kind() == json::Kind::True;
  if (ui::MenuItem* item = Form(call).MinimizetoSystemTray2) item->SetChecked(MinimizeToTrayFlag);
  call.Reply(L"true");
}

void EnterFullScreen(BridgeCall& call) {
  Form(call).EnterFullScreen();
  call.Reply(L"true");
}

void ExitFullScreen(BridgeCall& call) {
  Form(call).ExitFullScreen();
  call.Reply(L"true");
}

void IsFullScreen(BridgeCall& call) { call.Reply(Form(call).IsFullScreen() ? L"true" : L"false"); }

// The full-screen pair acts for an empty callbackId too, without a reply.
constexpr OperationRow kOperations[] = {
    {L"web.app.getCmdArgs", GetCmdArgs, FailWith(L"\"\"")},
    {L"web.app.getLanguage", GetLanguage, FailWith(L"\"English\"")},
    {L"web.app.isPortable", IsPortable, FailWith(L"false")},
    {L"web.app.aboutInfo", AboutInfo, FailWith(L"null")},
    {L"web.app.showAbout", ShowAbout, FailWith(L"false")},
    {L"web.app.windowMaximize", WindowMaximize, FailWith(L"false")},
    {L"web.app.windowMinimize", WindowMinimize, FailWith(L"false")},
    {L"web.app.windowRestore", WindowRestore, FailWith(L"false")},
    {L"web.app.setMinimizeToTray", SetMinimizeToTray, FailWith(L"false")},
    {L"web.app.enterFullScreen", EnterFullScreen, FailWith(L"false"), CallbackRule::RunsWhenEmpty},
    {L"web.app.exitFullScreen", ExitFullScreen, FailWith(L"false"), CallbackRule::RunsWhenEmpty},
    {L"web.app.isFullScreen", IsFullScreen, FailWith(L"false")},
};

constexpr CommandRow kCommands[] = {
    {L"UserMain.DisplayAbout", DisplayAbout},
    {L"web.app.close", Close},
};

// The page's close posts the plain command and does not wait for the window.
constexpr std::wstring_view kCloseLines[] = {
    L"window.web.app.close = function() {",
    L"  return new Promise((resolve) => {",
    L"    window.chrome.webview.postMessage(\"web.app.close\");",
    L"    resolve(true);",
    L"  });",
    L"};",
    L"",
};

// The host joins the arguments with "|"; an argument holding one arrives split.
constexpr std::wstring_view kSplitArguments[] = {L"resolve(args ? args.split(\"|\") : []);"};
// Only the Boolean true enables; "yes" or 1 send false.
constexpr ScriptMember kEnable[] = {{L"enable", L"enable === true"}};

constexpr ScriptItem kScript[] = {
    ScriptLines{kCloseLines},
    ScriptFunction{.name = L"app.getCmdArgs", .parameters = L"", .members = {},
                   .settlement = SettleCustom(L"args", kSplitArguments)},
    ScriptFunction{.name = L"app.isPortable", .parameters = L"", .members = {}, .settlement = SettleValue(L"result")},
    ScriptFunction{.name = L"app.showAbout", .parameters = L"", .members = {}, .settlement = SettleValue(L"result")},
    ScriptFunction{.name = L"app.windowMaximize", .parameters = L"", .members = {},
                   .settlement = SettleValue(L"result")},
    ScriptFunction{.name = L"app.windowMinimize", .parameters = L"", .members = {},
                   .settlement = SettleValue(L"result")},
    ScriptFunction{.name = L"app.windowRestore", .parameters = L"", .members = {},
                   .settlement = SettleValue(L"result")},
    ScriptFunction{.name = L"app.enterFullScreen", .parameters = L"", .members = {},
                   .settlement = SettleValue(L"result")},
    ScriptFunction{.name = L"app.exitFullScreen", .parameters = L"", .members = {},
                   .settlement = SettleValue(L"result")},
    ScriptFunction{.name = L"app.isFullScreen", .parameters = L"", .members = {},
                   .settlement = SettleValue(L"result")},
    ScriptFunction{.name = L"app.aboutInfo", .parameters = L"", .members = {}, .settlement = SettleValue(L"info")},
};

// After the browser's functions and the close-query listener.
constexpr ScriptItem kClosingScript[] = {
    ScriptFunction{.name = L"app.setMinimizeToTray", .parameters = L"enable", .members = kEnable,
                   .settlement = SettleValue(L"result")},
};

constexpr ScriptBlock kBlocks[] = {
    {ScriptSection::AppControl, kScript},
    {ScriptSection::AppControlClosing, kClosingScript},
};

}  // namespace

extern const NamespaceFile kAppNamespace{L"app", kOperations, kCommands, kBlocks};

}  // namespace qh::bridge
