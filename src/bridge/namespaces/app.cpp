// window.web.app: the application and the main window as a whole.
#include "bridge/namespaces/namespace_files.h"
#include "shell/main_form.h"
#include "shell/main_form_globals.h"

namespace qh::bridge {
namespace {

// With the flag set the close road lets the window go at once, without asking
// and without hiding it in the tray.
void Close(BridgeCall& call) {
  ReallyCloseFlag = true;
  call.form()->Close();
}

void DisplayAbout(BridgeCall& call) { call.form()->About1Click(); }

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

extern const NamespaceFile kAppNamespace{L"app", {}, kCommands, kBlocks};

}  // namespace qh::bridge
