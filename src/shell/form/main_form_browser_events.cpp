// What the main window does on the browser's events: the set-up once it
// exists, the project's scripts, the caption, and the page's requests for
// windows, menus, permissions, keys and downloads.
#include <windows.h>

#include <filesystem>
#include <string>

#include "browser/component/browser.h"
#include "browser/component/window_parent.h"
#include "browser/wrappers/event_args.h"
#include "common/co_task_string.h"
#include "common/com_ptr.h"
#include "common/failure.h"
#include "common/log.h"
#include "common/text.h"
#include "dialogs/dialog_service.h"
#include "dialogs/url_input_dialog.h"
#include "shell/rules/accelerator_keys.h"
#include "shell/form/child_form.h"
#include "shell/form/main_form.h"
#include "shell/form/main_form_globals.h"
#include "shell/form/main_form_internal.h"
#include "shell/form/request_queue.h"
#include "shell/rules/page_policies.h"
#include "shell/services/shell_routines.h"
#include "startup/language_table.h"
#include "startup/project_record.h"
#include "ui/application.h"
#include "ui/menu.h"
#include "ui/panel.h"
#include "ui/shortcut.h"
#include "ui/ui_thread.h"

namespace qh {
namespace {

constexpr const wchar_t* kVirtualHostName = L"quillhaven.example";
constexpr TWVHostResourceAcccessKind kAllowAccess = 1;  // COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_ALLOW
constexpr TWVPermissionKind kMicrophone = 1;
constexpr TWVPermissionState kAllow = 1;

// Each line ended by CR LF, as the engine is given the project's scripts.
std::wstring Lines(std::initializer_list<std::wstring_view> lines) {
  std::wstring text;
  for (std::wstring_view line : lines)
    if (!line.empty()) text.append(line).append(L"\r\n");
  return text;
}

bool KeyDown(int key) { return GetKeyState(key) < 0; }

// Dialogs and closing wait until the engine's event has returned.
void RunAcceleratorAction(TfrmMain& form, AcceleratorAction action) {
  if (action == AcceleratorAction::None) return;
  auto alive = form.LifeToken();
  ui::PostToUiThread([&form, alive, action] {
    if (alive.expired()) return;
    switch (action) {
      case AcceleratorAction::None: break;
      case AcceleratorAction::Help: form.Help1Click(); break;
      case AcceleratorAction::UrlInput: {
        std::wstring address;
        if (ShowUrlInputDialog(address, Translate(L"0543"), Translate(L"0544"), &form) && !alive.expired() &&
            form.BrowserAvailable())
          form.NavigateOwn([&] { return form.WVBrowser1->Navigate(address); });
        break;
      }
      case AcceleratorAction::EscExit:
        ReallyCloseFlag = true;
        PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
        break;
      case AcceleratorAction::FullScreen:
        if (form.GetBorderStyle() == ui::BorderStyle::None && form.GetWindowState() == ui::WindowState::Maximized)
          form.ExitFullScreen();
        else
          form.EnterFullScreen();
        break;
    }
  });
}

}  // namespace

void TfrmMain::BindPageEvents() {
  // A navigation's start leaves the document shown: its replies and the
  // host's own statements wait until the navigation has either brought a new
  // document or ended without one.
  WVBrowser1->OnNavigationStarting = [this](TWVBrowserBase*, ICoreWebView2*,
                                            ICoreWebView2NavigationStartingEventArgs* args) {
    DebugLog(L"WVBrowser1NavigationStarting");
    UINT64 navigation = 0;
    if (args && SUCCEEDED(args->get_NavigationId(&navigation))) FDocument.NavigationStarted(navigation);
  };
  WVBrowser1->OnSourceChanged = [this](TWVBrowserBase*, ICoreWebView2*, ICoreWebView2SourceChangedEventArgs* args) {
    BOOL newDocument = TRUE;
    if (args && SUCCEEDED(args->get_IsNewDocument(&newDocument)) && !newDocument)
      FDocument.AddressChanged(WVBrowser1->Source());
  };
  WVBrowser1->OnContentLoading = [this](TWVBrowserBase*, ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs* args) {
    DebugLog(L"WVBrowser1ContentLoading");
    UINT64 navigation = 0;
    BOOL errorPage = FALSE;
    if (args) {
      args->get_NavigationId(&navigation);
      args->get_IsErrorPage(&errorPage);
    }
    const std::wstring address = WVBrowser1->Source();
    const bool trusted = !errorPage && OwnPages().Trusts(address);
    const ShownDocument::Dropped dropped = FDocument.Committed(navigation, address, trusted);
    if (dropped.replies)
      DebugLog(L"Replies dropped: the page that asked has been left (" + std::to_wstring(dropped.replies) + L")");
    if (dropped.hostStatements) LogHostStatementsDropped();
    // What the page that went still had waiting would act for a page no one sees.
    if (const size_t requests = FRequests->KeepOnlyDocument(FDocument.Serial()))
      DebugLog(L"Requests dropped: the page that asked has been left (" + std::to_wstring(requests) + L")");
  };
  WVBrowser1->OnDOMContentLoaded = [this](TWVBrowserBase*, ICoreWebView2*, ICoreWebView2DOMContentLoadedEventArgs* args) {
    WVBrowser1DOMContentLoaded(args);
  };
  WVBrowser1->OnDocumentTitleChanged = [this](TWVBrowserBase*) { WVBrowser1DocumentTitleChanged(); };
  WVBrowser1->OnNewWindowRequested = [this](TWVBrowserBase*, ICoreWebView2*,
                                            ICoreWebView2NewWindowRequestedEventArgs* args) {
    WVBrowser1NewWindowRequested(args);
  };
  WVBrowser1->OnContextMenuRequested = [this](TWVBrowserBase*, ICoreWebView2*,
                                              ICoreWebView2ContextMenuRequestedEventArgs* args) {
    WVBrowser1ContextMenuRequested(args);
  };
  // What the window allows without asking, it allows its own pages only;
  // any other document gets the engine's default.
  WVBrowser1->OnPermissionRequested = [this](TWVBrowserBase*, ICoreWebView2*,
                                             ICoreWebView2PermissionRequestedEventArgs* args) {
    if (!args) return;
    TCoreWebView2PermissionRequestedEventArgs permission(args);
    if (permission.PermissionKind() != kMicrophone) return;
    if (!FDocument.Trusted() || !OwnPages().TrustsRequester(permission.URI(), FDocument.LoadedFrom())) return;
    permission.SetState(kAllow);
    permission.SetHandled(true);
  };
  WVBrowser1->OnAcceleratorKeyPressed = [this](TWVBrowserBase*, ICoreWebView2Controller*,
                                               ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
    WVBrowser1AcceleratorKeyPressed(args);
  };
  WVBrowser1->OnDownloadStarting = [this](TWVBrowserBase*, ICoreWebView2*,
                                          ICoreWebView2DownloadStartingEventArgs* args) {
    try {
      // Nothing new starts in a closing window.
      if (CloseUnderway()) {
        if (args) TCoreWebView2DownloadStartingEventArgs(args).SetCancel(true);
        return;
      }
      if (!SwitchIsTrue(Project().FUseSaveAsDownloader)) return;
      HandleDownloadSaveAs(args, true, this);
    } catch (...) {
      DebugLog(L"WVBrowser1DownloadStarting: " + DescribeCurrentException());
    }
  };
  WVBrowser1->OnCapturePreviewCompleted = [this](TWVBrowserBase*, HRESULT errorCode) {
    WVBrowser1CapturePreviewCompleted(errorCode);
  };
  WVBrowser1->OnWebResourceResponseReceived = [](TWVBrowserBase*, ICoreWebView2*,
                                                 ICoreWebView2WebResourceResponseReceivedEventArgs*) {
    DebugLog(L"WVBrowser1WebResourceResponseReceived");
  };
}

void TfrmMain::ApplyZoom() {
  try {
    WVBrowser1->SetZoomFactor(StrToZoomFactor(Project().FZoomFactor));
  } catch (...) {
  }
}

// Drop handling, the browser's keys, the virtual host and the colour scheme.
void TfrmMain::SetUpBrowserPolicies() {
  const TProjectItem& record = Project();
  // Dropped files go to the engine only when the project says so; otherwise
  // the drop target (which comes with file dropping) takes them.
  WVBrowser1->SetAllowExternalDrop(SwitchIsTrue(record.FAllowExternalDrop));
  if (!SwitchIsTrue(record.FAreBrowserAcceleratorKeysEnabled)) WVBrowser1->SetAreBrowserAcceleratorKeysEnabled(false);
  WVBrowser1->SetVirtualHostNameToFolderMapping(kVirtualHostName, AppExeFolder, kAllowAccess);
  if (record.FBrowserColorScheme == L"Auto")
    WVBrowser1->SetPreferredColorScheme(0);
  else if (record.FBrowserColorScheme == L"Dark")
    WVBrowser1->SetPreferredColorScheme(2);
  else if (record.FBrowserColorScheme == L"Light")
    WVBrowser1->SetPreferredColorScheme(1);
}

void TfrmMain::SetUpStatusBar() {
  WVBrowser1->SetStatusBarEnabled(false);
  if (SwitchIsTrue(Project().FUseStatusBar)) WVBrowser1->SetStatusBarEnabled(true);
}

// After the completion of a navigation that ended the load of the document
// shown, or brought none once it had loaded: the project's script. Then what
// the host held, should this end be what made the page ready (an engine that
// tells no content loaded) or a navigation pending meanwhile have ended.
void TfrmMain::RunNavigationCompletedScript(const ShownDocument::Released& released) {
  if (released.endOfLoad)
    RunDocumentStatement(Lines({Project().FJavaScript3, L"// Code injected before virtual </body> tag"}));
  RunReleasedStatements(released.hostStatements);
}

ShownDocument::Released TfrmMain::DocumentNavigationCompleted(ICoreWebView2NavigationCompletedEventArgs* args) {
  UINT64 navigation = 0;
  if (!args || FAILED(args->get_NavigationId(&navigation))) return {.endOfLoad = true, .layOut = true};
  COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
  const bool cancelled =
      SUCCEEDED(args->get_WebErrorStatus(&status)) && status == COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED;
  return FDocument.NavigationEnded(navigation, cancelled);
}

// The wait after a cancelled end ends with a message of the window's own,
// which comes once the engine's messages already queued have: a navigation's
// start among them is heard first. A task of the window's queue would not do:
// the queue runs every task at any task's wake-up, which a worker may have
// posted between the engine's two messages.
void TfrmMain::RunNavigationEndReleased(const ShownDocument::Released& released) {
  if (released.layOut) LayOutPageArea();
  RunReleasedStatements(released.replies);
  if (released.hostStatementsDropped) LogHostStatementsDropped();
  RunNavigationCompletedScript(released);
  if (!released.awaitTurn) return;
  HWND window = HandleIfAllocated();
  if (window && PostMessageW(window, kNavigationTurnMessage, static_cast<WPARAM>(released.turn), 0)) return;
  // A queue too full to take it: better late than never.
  DebugLog(L"Navigation: the wait after a cancelled end goes through the task queue");
  ui::PostToUiThread([this, alive = LifeToken(), turn = released.turn] {
    if (!alive.expired()) RunNavigationEndReleased(FDocument.TurnPassed(turn));
  });
}

std::optional<LRESULT> TfrmMain::WMNavigationTurn(WPARAM wParam, LPARAM) {
  RunNavigationEndReleased(FDocument.TurnPassed(static_cast<uint64_t>(wParam)));
  return 0;
}

void TfrmMain::RunReleasedStatements(const std::vector<std::wstring>& statements) {
  if (!BrowserAvailable()) return LogBrowserGone(statements.size());
  for (const std::wstring& statement : statements) WVBrowser1->ExecuteScript(statement, 0);
}

// The page's own scripts have run and defined its hooks: what the host held
// for it (dropped files, hand-over paths, hotkeys, menu and tray clicks) goes
// to it now, after the project's script, without waiting for its pictures,
// and the first page shows. A late DOMContentLoaded of a document a later
// commit superseded runs nothing: its script would run in the document shown
// now.
void TfrmMain::WVBrowser1DOMContentLoaded(ICoreWebView2DOMContentLoadedEventArgs* args) {
  UINT64 navigation = 0;
  const bool known = args && SUCCEEDED(args->get_NavigationId(&navigation));
  const ShownDocument::Released released =
      known ? FDocument.ContentLoaded(navigation) : ShownDocument::Released{.contentLoaded = true};
  if (released.layOut) LayOutPageArea();
  if (released.contentLoaded)
    RunDocumentStatement(
        Lines({Project().FJavaScript2,
               L"function showAbout() { window.chrome.webview.postMessage(\"UserMain.DisplayAbout\");}"}));
  if (released.hostStatementsDropped) LogHostStatementsDropped();
  RunReleasedStatements(released.hostStatements);
}

void TfrmMain::WVBrowser1DocumentTitleChanged() {
  SetCaption(CaptionFor(Project().FTitleType, Project().FWinTitle, WVBrowser1->DocumentTitle()));
}

void TfrmMain::WVBrowser1NewWindowRequested(ICoreWebView2NewWindowRequestedEventArgs* args) {
  if (!args) return;
  TCoreWebView2NewWindowRequestedEventArgs request(args);
  // A closing window opens nothing more.
  if (CloseUnderway()) {
    request.SetHandled(true);
    return;
  }
  std::wstring address = request.URI();
  // The document that asked, before a loop of the shell's call lets another in.
  const uint64_t document = FDocument.Serial();
  switch (NewWindowActionFor(Project().FPopupAction)) {
    case NewWindowAction::Block: break;
    case NewWindowAction::NavigateHere:
      if (OpensHere(address, OwnPages()))
        NavigateOwn([&] { return WVBrowser1->Navigate(address); });
      else
        DebugLog(L"WVBrowser1NewWindowRequested: refused to open here: " + PageTextForLog(address));
      break;
    case NewWindowAction::NewBrowserWindow: OpenUrlInNewBrowserWindow(address); break;
    case NewWindowAction::DefaultBrowser:
      if (std::optional<INT_PTR> failure = OpenUrlInDefaultBrowser(address))
        ReportOpenUrlFailureLater(document, *failure);
      break;
    case NewWindowAction::PopupWindow: {
      // The pop-up keeps the request (and its deferral) until its browser exists.
      auto* popup = new TChildForm(this, args);
      popup->SetCaption(Project().FAppTitle);
      popup->Show();
      WVBrowser1->Stop();
      return;
    }
  }
  request.SetHandled(true);
}

// The box's loop may not run inside the engine's event, and it speaks for the
// document that asked: none once that has been left or the window closes.
void TfrmMain::ReportOpenUrlFailureLater(uint64_t document, INT_PTR errorCode) {
  ui::PostToUiThread([this, alive = LifeToken(), document, errorCode] {
    if (alive.expired() || CloseUnderway()) return;
    if (document != FDocument.Serial()) {
      DebugLog(L"OpenUrlInDefaultBrowser: no error box, the page that asked has been left");
      return;
    }
    ReportOpenUrlFailure(HandleIfAllocated(), errorCode);
  });
}

void TfrmMain::WVBrowser1ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventArgs* args) {
  if (!args) return;
  TCoreWebView2ContextMenuRequestedEventArgs request(args);
  bool editable = false;
  if (ComPtr<ICoreWebView2ContextMenuTarget> target = request.ContextMenuTarget()) {
    BOOL value = FALSE;
    if (SUCCEEDED(target->get_IsEditable(&value))) editable = value != FALSE;
  }
  switch (ContextMenuChoiceFor(editable, Project().FContextMenu)) {
    case ContextMenuChoice::EngineMenuWithoutInspect:
      if (ComPtr<ICoreWebView2ContextMenuItemCollection> items = request.MenuItems()) {
        UINT32 count = 0;
        items->get_Count(&count);
        for (UINT32 index = count; index-- > 0;) {
          ComPtr<ICoreWebView2ContextMenuItem> item;
          CoTaskString name;
          if (SUCCEEDED(items->GetValueAtIndex(index, item.put())) && item &&
              SUCCEEDED(item->get_Name(name.put())) && IsInspectMenuItem(name.str()))
            items->RemoveValueAtIndex(index);
        }
      }
      break;
    case ContextMenuChoice::None: request.SetHandled(true); break;
    case ContextMenuChoice::BrowseMenu: {
      request.SetHandled(true);
      // The menu's own loop may not run inside the engine's event: it shows
      // once the handler has returned.
      POINT at = WVWindowParent1->ClientToScreen(request.Location());
      auto alive = LifeToken();
      ui::PostToUiThread([this, alive, at] {
        if (alive.expired()) return;
        try {
          BrowsePopupMenu->Popup(at.x, at.y);
        } catch (...) {
        }
      });
      break;
    }
    case ContextMenuChoice::EngineMenu: break;
  }
}

void TfrmMain::WVBrowser1AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
  if (!args) return;
  TCoreWebView2AcceleratorKeyPressedEventArgs event(args);
  AcceleratorKey key;
  key.key = event.VirtualKey();
  key.kind = static_cast<KeyEventKind>(event.KeyEventKind());
  key.ctrl = KeyDown(VK_CONTROL);
  key.shift = KeyDown(VK_SHIFT);
  key.alt = KeyDown(VK_MENU);
  key.rightAlt = KeyDown(VK_RMENU);
  key.repeat = event.WasKeyDown();

  // Menu shortcuts work whatever the project says of the browser's keys. Alt
  // combinations arrive as system keys, so both kinds of key down count.
  if (IsKeyDownKind(key.kind)) {
    unsigned shift = (key.shift ? unsigned{ui::ssShift} : 0u) | (key.ctrl ? unsigned{ui::ssCtrl} : 0u) |
                     (key.alt ? unsigned{ui::ssAlt} : 0u);
    ui::ShortCut shortcut = ui::ShortCutFromKey(static_cast<WORD>(key.key), shift);
    if ((AppMainMenu && AppMainMenu->ClickShortCut(shortcut)) || (FJSTrayMenu && FJSTrayMenu->ClickShortCut(shortcut))) {
      event.SetHandled(true);
      return;
    }
  }
  const TProjectItem& record = Project();
  if (!SwitchIsTrue(record.FAreBrowserAcceleratorKeysEnabled)) return;

  AcceleratorSwitches switches;
  switches.developer = SwitchIsTrue(record.FDeveloper);
  switches.useUrlInput = SwitchIsTrue(record.FUseUrlInput);
  switches.escExit = SwitchIsTrue(record.FEscExit);
  switches.dragPanel = DragPanel != nullptr;
  AcceleratorOutcome outcome = MatchAcceleratorKey(key, switches);
  if (outcome.dragPanel == DragPanelStep::Show) ShowDragPanel(true);
  else if (outcome.dragPanel == DragPanelStep::Hide) HideDragPanel();
  if (outcome.handled) event.SetHandled(true);
  RunAcceleratorAction(*this, outcome.action);
}


// The dialog runs once the engine's event has returned; the event's deferral
// holds the download until the user has answered. On the main window it is
// the page's running work: a close cancels it and waits for its answer, and a
// close under way answers it as cancelled without asking.
bool HandleDownloadSaveAs(ICoreWebView2DownloadStartingEventArgs* args, bool show, ui::Form* owner) {
  if (!args || !show) return false;
  TCoreWebView2DownloadStartingEventArgs download(args);
  ComPtr<ICoreWebView2DownloadStartingEventArgs> keep(args);
  ComPtr<ICoreWebView2Deferral> deferral = download.Deferral();
  std::wstring proposed = download.ResultFilePath();
  std::wstring fileName = proposed.empty() ? L"download" : std::filesystem::path(proposed).filename().wstring();
  HWND ownerWindow = owner ? owner->HandleIfAllocated() : nullptr;
  TfrmMain* main = owner && owner == frmMain ? frmMain : nullptr;
  std::weak_ptr<const void> mainAlive = main ? main->LifeToken() : std::weak_ptr<const void>();
  if (main) ++main->FDownloadQuestions;
  ui::PostToUiThread([keep, deferral, fileName, ownerWindow, main, mainAlive] {
    TCoreWebView2DownloadStartingEventArgs answer(keep.get());
    try {
      std::optional<std::wstring> chosen;
      if (!main || (!mainAlive.expired() && !main->CloseUnderway())) {
        FileDialogRequest request;
        request.owner = ownerWindow;
        request.title = L"Save File As";
        request.fileName = fileName;
        request.overwritePrompt = true;
        request.pathMustExist = true;
        chosen = Dialogs().SaveFile(request);
      }
      if (chosen) {
        answer.SetResultFilePath(*chosen);
        answer.SetHandled(true);
      } else {
        answer.SetCancel(true);
      }
      if (deferral) deferral->Complete();
    } catch (...) {
      DebugLog(L"WVBrowser1DownloadStarting: " + DescribeCurrentException());
    }
    if (main && !mainAlive.expired()) --main->FDownloadQuestions;
  });
  return true;
}

}  // namespace qh
