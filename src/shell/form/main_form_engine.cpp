#include "browser/component/browser.h"
#include "browser/loader/loader.h"
#include "engine_api/event_args.h"
#include "browser/component/window_parent.h"
#include "common/log.h"
#include "common/module_path.h"
#include "content/content_store.h"
#include "dialogs/dialog_service.h"
#include "dialogs/webview2_install_form.h"
#include "ui/label.h"
#include "shell/form/main_form.h"
#include "shell/form/main_form_globals.h"
#include "shell/form/main_form_internal.h"
#include "shell/services/resource_request_handler.h"
#include "startup/app_instance.h"
#include "startup/language_table.h"
#include "startup/project_manager.h"
#include "ui/application.h"
#include "ui/panel.h"
#include "ui/range_controls.h"
#include "ui/timer.h"
#include "ui/clock.h"
#include "ui/ui_thread.h"

namespace qh {
namespace {

constexpr uint32_t kEngineStartLimitMs = 5000;
constexpr const wchar_t* kBrowserProcessGoneText =
    L"The browser engine has stopped unexpectedly. The application will close.";

void ShowError(TfrmMain& form, const std::wstring& text) {
  Dialogs().ShowMessage(form.HandleIfAllocated(), text, ui::App().Title(), MB_OK | MB_ICONERROR);
}

// What the window does when one of the engine's processes fails. A page whose
// renderer ended or hangs is loaded again (the engine's own recovery); without
// the browser process nothing of the browser works any more; the other
// processes the engine starts again by itself.
enum class ProcessFailureStep { None, Reload, BrowserGone };

struct ProcessFailureRow {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind;
  ProcessFailureStep step;
};

constexpr ProcessFailureRow kProcessFailureSteps[] = {
    {COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, ProcessFailureStep::BrowserGone},
    {COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, ProcessFailureStep::Reload},
    {COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE, ProcessFailureStep::Reload},
};

ProcessFailureStep ProcessFailureStepFor(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  for (const ProcessFailureRow& row : kProcessFailureSteps)
    if (row.kind == kind) return row.step;
  return ProcessFailureStep::None;
}

}  // namespace

namespace form_steps {

// Without an installed runtime the program cannot show anything: the install
// prompt, then the end, whatever the answer (no engine start, no store load).
bool EngineLoader(TfrmMain& form) {
  if (!GlobalLoaderInstance) GlobalLoaderInstance = new TWVLoader();
  if (!GlobalLoaderInstance->InstalledRuntimeVersion().empty()) return true;
  TWebView2InstallForm prompt(&form);
  prompt.lblMessage->SetCaption(Translate(L"0658"));
  prompt.lblDownloadInfo->SetCaption(Translate(L"0659") + L"\r\n\r\n" + Translate(L"0660"));
  if (Dialogs().ShowModal(prompt) != ui::mrCancel)
    Dialogs().ShowMessage(form.HandleIfAllocated(), L"Please install WebView2 Runtime and restart the application.",
                          ui::App().Title(), MB_OK | MB_ICONINFORMATION);
  ui::App().Terminate();
  return false;
}

void LoaderSettings(TfrmMain&) {
  GlobalLoaderInstance->UseInternalLoader = true;
  EdgeCacheFolder = AppDataFolder + L"\\EdgeCache";
  DeleteUserDataLeftAtClosing(EdgeCacheFolder);
  GlobalLoaderInstance->UserDataFolder = EdgeCacheFolder;
}

void BrowserSwitches(TfrmMain& form) {
  std::wstring switches = BrowserSwitchesOf(form.Project());
  GlobalLoaderInstance->EnableTrackingPrevention = false;
  if (!switches.empty()) GlobalLoaderInstance->AdditionalBrowserArguments = switches;
}

void StartEngine(TfrmMain& form) {
  GlobalLoaderInstance->OnBrowserProcessExited = [&form](TWVLoader*, ICoreWebView2Environment*,
                                                         ICoreWebView2BrowserProcessExitedEventArgs*) {
    form.EngineProcessGone();
  };
  // However late the engine's start ends, the window takes it up: a slow
  // machine's first start can take far longer than the window's polling.
  GlobalLoaderInstance->OnEnvironmentCreated = [&form](TWVLoader*) { form.EngineStartEnded(); };
  GlobalLoaderInstance->OnInitializationError = [&form](TWVLoader*) { form.EngineStartEnded(); };
  GlobalLoaderInstance->StartWebView2();
}

void StartAddress(TfrmMain& form) { form.WVBrowser1->DefaultURL = StartAddressOf(form.FArguments, form.Project()); }

// Bound here rather than with the other events: the key table comes with the menus.
void AcceleratorKeys(TfrmMain& form) {
  form.WVBrowser1->OnAcceleratorKeyPressed = [&form](TWVBrowserBase*, ICoreWebView2Controller*,
                                                     ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
    form.WVBrowser1AcceleratorKeyPressed(args);
  };
}

}  // namespace form_steps

void TfrmMain::BindBrowserEvents() {
  BindPageEvents();
  WVBrowser1->OnAfterCreated = [this](TWVBrowserBase*) { WVBrowser1AfterCreated(); };
  WVBrowser1->OnNavigationCompleted = [this](TWVBrowserBase*, ICoreWebView2* webView,
                                             ICoreWebView2NavigationCompletedEventArgs* args) {
    WVBrowser1NavigationCompleted(webView, args);
  };
  WVBrowser1->OnInitializationError = [this](TWVBrowserBase*, HRESULT code, const wvstring& message) {
    WVBrowser1InitializationError(code, message);
  };
  WVBrowser1->OnWebResourceRequested = [this](TWVBrowserBase*, ICoreWebView2* webView,
                                              ICoreWebView2WebResourceRequestedEventArgs* args) {
    WVBrowser1WebResourceRequested(webView, args);
  };
  WVBrowser1->OnWebMessageReceived = [this](TWVBrowserBase*, ICoreWebView2* webView,
                                            ICoreWebView2WebMessageReceivedEventArgs* args) {
    WVBrowser1WebMessageReceived(webView, args);
  };
  WVBrowser1->OnProcessFailed = [this](TWVBrowserBase*, ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
    WVBrowser1ProcessFailed(args);
  };
}

bool TfrmMain::BrowserAvailable() const { return WVBrowser1 && WVBrowser1->Initialized() && !FBrowserGone; }

void TfrmMain::StopProgressAnimation() {
  ProgressBar1->SetVisible(false);
  Timer2->SetEnabled(false);
}

void TfrmMain::CreateBrowserNow() {
  WVBrowser1->CreateBrowser(WVWindowParent1->Handle(), GlobalLoaderInstance->Environment());
}

void TfrmMain::FormShow() {
  // Scripts that start the program wait for this line.
  DebugLog(L"MainWindow: created with class " + AppInstanceId());
  if (GlobalLoaderInstance && GlobalLoaderInstance->InitializationError()) {
    StopProgressAnimation();
    ShowError(*this, GlobalLoaderInstance->ErrorMessage());
  } else if (GlobalLoaderInstance && GlobalLoaderInstance->Initialized()) {
    CreateBrowserNow();
  } else {
    FAwaitingEngine = true;
    EngineStartTick = ui::CurrentClock().TickCount();
    Timer1->SetEnabled(true);
  }
  startTimer->SetInterval(1000);
  startTimer->SetOnTimer([this](ui::Timer&) { ApplyBackgroundImage(); });
  startTimer->SetEnabled(true);
}

void TfrmMain::Timer1Timer() {
  Timer1->SetEnabled(false);
  if (!FAwaitingEngine || CloseUnderway() || TakeEngineStart()) return;
  if (static_cast<uint32_t>(ui::CurrentClock().TickCount() - EngineStartTick) <= kEngineStartLimitMs) {
    Timer1->SetEnabled(true);
    return;
  }
  // Only a notice: the window goes on waiting, and the engine's start, when
  // it ends, still makes the browser or shows its error.
  StopProgressAnimation();
  ShowError(*this, L"WebView2 failed to start. The browser engine could not be initialized.");
}

// The loader reports from inside the engine's callback, where no message box
// may run: the window takes the start up from its own loop.
void TfrmMain::EngineStartEnded() {
  ui::PostToUiThread([this, alive = LifeToken()] {
    if (!alive.expired() && FAwaitingEngine && !CloseUnderway()) TakeEngineStart();
  });
}

bool TfrmMain::TakeEngineStart() {
  if (!GlobalLoaderInstance) return false;
  if (GlobalLoaderInstance->Initialized()) {
    FAwaitingEngine = false;
    Timer1->SetEnabled(false);
    CreateBrowserNow();
    return true;
  }
  if (!GlobalLoaderInstance->InitializationError()) return false;
  FAwaitingEngine = false;
  Timer1->SetEnabled(false);
  StopProgressAnimation();
  ShowError(*this, L"WebView2 failed to start: " + GlobalLoaderInstance->ErrorMessage());
  return true;
}

void TfrmMain::WVBrowser1AfterCreated() {
  FEngineBrowserMade = true;
  if (FProjectManager && FProjectManager->FCurrent) WVBrowser1->AddScriptToExecuteOnDocumentCreated(DocumentScript());
  WebPanel->BringToFront();
  ApplyZoom();
  WVWindowParent1->UpdateSize();
  WVWindowParent1->SetFocus();
  SetUpBrowserPolicies();
  FilterFileAddresses(*WVBrowser1);
  if (!SwitchIsTrue(Project().FAllowExternalDrop)) RegisterFileDropTarget();
  SetUpStatusBar();
}

void TfrmMain::WVBrowser1NavigationCompleted(ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
  const ShownDocument::Released released = DocumentNavigationCompleted(args);
  StopProgressAnimation();
  RunNavigationEndReleased(released);
}

// At the first page's DOMContentLoaded, or the first navigation's end where
// the engine tells no content loaded (or that end comes first): a page whose
// pictures never end loading (a camera stream, a long poll) still shows.
void TfrmMain::LayOutPageArea() {
  if (FBrowserExpanded) return;
  FBrowserExpanded = true;
  WebPanel->SetAlign(ui::Align::Client);
  WVWindowParent1->SetAlign(ui::Align::Client);
  if (!Project().FUserAgent.empty()) WVBrowser1->SetUserAgent(Project().FUserAgent);
  StopProgressAnimation();
}

// The message box's loop may not run inside the engine's callback: closing
// from there would free the browser under it.
void TfrmMain::WVBrowser1InitializationError(HRESULT, const std::wstring& errorMessage) {
  StopProgressAnimation();
  ui::PostToUiThread([this, alive = LifeToken(), errorMessage] {
    if (!alive.expired() && !FClosing) ShowError(*this, errorMessage);
  });
}

// Both steps run once the engine's event has returned: the reload is an
// ordinary navigation, so the page that failed counts as gone with whatever it
// was still waiting for. It is pending from the failure: until then the host's
// statements would run into the dead renderer, and a hand-over answered
// "taken" would be lost.
void TfrmMain::WVBrowser1ProcessFailed(ICoreWebView2ProcessFailedEventArgs* args) {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
  if (!args || FAILED(args->get_ProcessFailedKind(&kind))) return;
  DebugLog(L"WVBrowser1ProcessFailed: kind " + std::to_wstring(static_cast<int>(kind)));
  switch (ProcessFailureStepFor(kind)) {
    case ProcessFailureStep::None: break;
    case ProcessFailureStep::Reload:
      ExpectNavigation();
      ui::PostToUiThread([this, alive = LifeToken()] {
        if (alive.expired()) return;
        if (BrowserAvailable())
          NavigateOwn([this] { return WVBrowser1->Refresh(); });
        else
          RunNavigationEndReleased(FDocument.NavigationRefused());
      });
      break;
    case ProcessFailureStep::BrowserGone: EngineProcessGone(); break;
  }
}

// The browser process is gone: nothing of the browser works any more, so the
// user hears it once and the program ends. The browser's own end at closing is
// no such event.
void TfrmMain::EngineProcessGone() {
  FEngineBrowserMade = false;
  if (FBrowserGone || FClosing || !WVBrowser1) return;
  FBrowserGone = true;
  DebugLog(L"EngineProcessGone: the browser process has ended");
  StopProgressAnimation();
  ui::PostToUiThread([this, alive = LifeToken()] {
    // A close already under way goes on by itself; there is nothing to tell.
    if (alive.expired() || CloseUnderway()) return;
    ShowError(*this, kBrowserProcessGoneText);
    if (alive.expired() || FClosing) return;
    ReallyCloseFlag = true;
    Close();
  });
}

}  // namespace qh
