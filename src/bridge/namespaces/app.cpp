// window.web.app: the application and the main window as a whole.
#include "bridge/namespaces/namespace_files.h"
#include "shell/main_form.h"
#include "shell/main_form_globals.h"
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

constexpr ScriptItem kScript[] = {ScriptLines{kCloseLines}};

constexpr ScriptBlock kBlocks[] = {{ScriptSection::AppControl, kScript}};

}  // namespace

extern const NamespaceFile kAppNamespace{L"app", {}, kCommands, kBlocks};

}  // namespace qh::bridge
