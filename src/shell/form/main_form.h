#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/com_ptr.h"
#include "content/page_trust.h"
#include "shell/rules/rounded_corners.h"
#include "shell/form/shown_document.h"
#include "shell/services/shell_routines.h"
#include "shell/rules/window_state_record.h"
#include "ui/form.h"

struct ICoreWebView2;
struct ICoreWebView2NavigationCompletedEventArgs;
struct ICoreWebView2DOMContentLoadedEventArgs;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2ContextMenuRequestedEventArgs;
struct ICoreWebView2AcceleratorKeyPressedEventArgs;
struct ICoreWebView2DownloadStartingEventArgs;
struct ICoreWebView2ProcessFailedEventArgs;

namespace qh {

enum TWV2EditingCommand : uint8_t;
class ContentStore;
class ImageCollection;
class RequestQueue;
struct QueuedRequest;
class ResourceRequestHandler;
class SystemNotifications;
class TProjectItem;
class TProjectManager;
class TShadowBox;
class TWVBrowser;
class TWVBrowserBase;
class TWVWindowParent;

namespace ui {
class Image;
class ImageList;
class MainMenu;
class Memo;
class MenuItem;
class Panel;
class PopupMenu;
class ProgressBar;
class Stream;
class Timer;
class TrayIcon;
class WinControl;
}  // namespace ui

// The one main window of the process. Its members are written in files by
// concern (main_form_*.cpp); the fields are public because the bridge's
// namespace operations and the later window features act on them directly.
class TfrmMain : public ui::Form {
public:
  // The manager stays the caller's (GlobalProjectManager); the form keeps a
  // pointer to it as FProjectManager. The constructor builds the components
  // and loads the language table; FormCreate runs from Run (or a test).
  TfrmMain(ui::Component* owner, TProjectManager& manager);
  ~TfrmMain() override;

  // The project record the form was made for.
  const TProjectItem& Project() const;

  // Start-up; each runs once, in this order (FormShow when the form first shows).
  void FormCreate();
  void FormShow();
  void Timer1Timer();
  // The loader's start of the engine has ended, well or not, at any time.
  void EngineStartEnded();
  void Timer2Timer();
  void ApplyBackgroundImage();
  void FadeInTimerTick();

  // Loads the "VCLSTYLE" resource `name` of the executable and makes it active.
  static bool ApplyResourceStyle(const std::wstring& name);
  // A content-store picture into an image control.
  bool LoadImageFromVFS(const std::wstring& name, ui::Image& image);
  // The index of a menu icon in FImageCollection and FAppMenuImageList alike;
  // -1 when the picture cannot be had.
  int LoadImageIntoCollection(const std::wstring& ImagePath);

  // Browser events this form handles.
  void WVBrowser1AfterCreated();
  void WVBrowser1NavigationCompleted(ICoreWebView2* webView, ICoreWebView2NavigationCompletedEventArgs* args);
  void WVBrowser1InitializationError(HRESULT errorCode, const std::wstring& errorMessage);
  void WVBrowser1WebResourceRequested(ICoreWebView2* webView, ICoreWebView2WebResourceRequestedEventArgs* args);
  void WVBrowser1WebMessageReceived(ICoreWebView2* webView, ICoreWebView2WebMessageReceivedEventArgs* args);
  void WVBrowser1ProcessFailed(ICoreWebView2ProcessFailedEventArgs* args);
  // The engine's browser process has ended (reported by the loader, or as the
  // page's process failure of that kind).
  void EngineProcessGone();

  // Whether the browser can be used: made, not freed, and its engine process
  // still there. Menus, dialogs and posted tasks ask before they use it.
  bool BrowserAvailable() const;
  // The loading animation ends: the first page is there, or the engine failed.
  void StopProgressAnimation();

  // The file drop target on the browser's input window, unless the project lets
  // the browser take dropped files itself; revoked before the window closes.
  void RegisterFileDropTarget();
  void RevokeFileDropTarget();

  // What runs at the creation of every document: the bridge script, then the
  // project's first script.
  std::wstring DocumentScript() const;

  // The application's own pages: the bridge answers them only, and the host's
  // own statements reach them only.
  PageTrust OwnPages() const;
  // A statement the host starts on its own (an event for the page's hooks, a
  // hand-over path): run only while the browser is available, in one of the
  // application's own pages once it is ready; held before the first page and
  // while a navigation is pending, then run in the page still shown or in the
  // next one when that is the application's, else dropped. `what` names what
  // it carries for the line of a drop after it was held. False when it is
  // dropped at once.
  bool RunHostStatement(const std::wstring& statement, std::wstring_view what = {});
  // Every navigation of the main browser the host makes, for itself or for
  // the page (a menu, "open here", a reload, the bridge's navigations):
  // pending from the call, before the engine tells its start, and for a
  // bounded time only should the engine start nothing.
  bool NavigateOwn(const std::function<bool()>& navigate);
  // A navigation the host is about to ask for counts as pending from now.
  void ExpectNavigation();
  // The engine started nothing for the latest navigation asked for within
  // its bound: what waited for it goes to the page still shown.
  void NavigationStartBoundPassed();
  // The project's scripts at the load of the document shown: for that
  // document only, when it is one of the application's own, routed as its
  // replies are.
  void RunDocumentStatement(const std::wstring& statement);
  void LogHostStatementsDropped() const;
  // A reply to a request of document `document` (FDocument's number when it
  // arrived): run only while the browser is available and that document is
  // still the one shown; held while a navigation is pending.
  void RunReplyInPage(uint64_t document, const std::wstring& statement);
  // The request that runs now came from a document that is no longer shown:
  // it opens no dialog over the next one.
  bool RequestDocumentGone() const;
  // The address of the page whose request runs now, to open it again: the
  // one it shows while it is still shown, else the one it asked from (empty,
  // which opens the home page, when that is not known).
  std::wstring RequestPageAddress() const;
  // The page's requests (main_form_requests.cpp): taken out of the engine's
  // event and run one at a time from the window's own queue.
  void RunQueuedRequest(const QueuedRequest& request, std::function<void()> finished);
  // True when the close must wait: for an engine call under way (a loop of its
  // own let the close in) until it has returned, or for work of the page that
  // still runs.
  bool PostponeClose();
  // The page's work: a request that waits for its reply, or a download's
  // Save-As question. The work is cancelled (the workers, the dialogs it
  // opened); the close runs once it has finished, or at a deadline.
  bool PostponeCloseForPageWork();
  bool CloseWaitsForTheEngine();
  // Asks for the postponed close again, unless it has run.
  void ResumeClose();
  // Work of the page that a close waits for.
  bool PageWorkRunning() const;
  void StopCloseWait();
  // The deadline: the close goes on without the work, from the window's own loop.
  void EndCloseWait();
  // Ends the dialogs the page's work opened on this window: message boxes,
  // task and file dialogs, the bridge's own modal forms, with whatever they
  // opened in turn; never a pop-up window.
  void CancelRequestDialogs();
  // A close was allowed and has begun: the window is hidden or about to be
  // freed, and nothing may show it again or start new work in it.
  bool CloseUnderway() const { return FCloseStarted || FClosing; }
  // A second instance's request is answered "not taken" from the moment the
  // new instance of a restart may run: that one or the second instance itself
  // is to take it (main_form_messages.cpp).
  bool TakesHandOvers() const { return !CloseUnderway() && !FRestarting; }

  // Builds, fills and shows the about box; returns when it closes.
  void About1Click();

  // Pop-out: the window hides when the pointer leaves it and comes back when
  // the pointer touches the chosen screen edge (main_form_popout.cpp).
  void StartPopoutWatch();
  void StopPopoutWatch();
  void OnMouseTimerTick();
  void CheckMousePosition(TEdgePosition edge);
  void PopoutHide();
  void PopoutPositionClick();
  void FormMouseEnter();
  void FormResize();

  // The drag overlay of a frameless window (main_form_drag_panel.cpp).
  void CreateDragPanel();
  void DragPanelMouseDown(ui::MouseButton button, int x, int y);
  void DragPanelMouseMove(int x, int y);
  void DragPanelMouseUp();
  void DragPanelClick();
  // Shown over the page, and hidden with the focus given back to where it was.
  void ShowDragPanel(bool takeFocus);
  void HideDragPanel();
  void FormKeyDown(WORD& key, unsigned shift);
  void FormKeyUp(WORD& key, unsigned shift);

  // Full screen and back (main_form_full_screen.cpp); F11 and the page's app
  // namespace both use them.
  void EnterFullScreen();
  void ExitFullScreen();
  bool IsFullScreen() const;

  // The corner rounding: stored, and given to the system where it has one.
  TRoundedCornerType RoundedCorners() const { return FRoundedCorners; }
  void SetRoundedCorners(TRoundedCornerType corners);

  // Browser events of the page (main_form_browser_events.cpp).
  void BindPageEvents();
  void ApplyZoom();
  void SetUpBrowserPolicies();
  void SetUpStatusBar();
  // The project's end-of-load script when the completion calls for it, then
  // the host's statements that it released.
  void RunNavigationCompletedScript(const ShownDocument::Released& released);
  ShownDocument::Released DocumentNavigationCompleted(ICoreWebView2NavigationCompletedEventArgs* args);
  // What a navigation's end released: the page area's layout, the replies
  // held, the end-of-load script, the host's statements; or, after a
  // cancelled end, the same once the window's turn message comes
  // (WMNavigationTurn).
  void RunNavigationEndReleased(const ShownDocument::Released& released);
  void RunReleasedStatements(const std::vector<std::wstring>& statements);
  // The page area takes the window once the first page can be shown.
  void LayOutPageArea();
  void LogBrowserGone(size_t statements) const;
  void WVBrowser1DOMContentLoaded(ICoreWebView2DOMContentLoadedEventArgs* args);
  void WVBrowser1DocumentTitleChanged();
  void WVBrowser1NewWindowRequested(ICoreWebView2NewWindowRequestedEventArgs* args);
  // A failed opening in the default browser for document `document`, reported
  // once the engine's event has returned.
  void ReportOpenUrlFailureLater(uint64_t document, INT_PTR errorCode);
  void WVBrowser1ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventArgs* args);
  void WVBrowser1AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventArgs* args);
  void WVBrowser1CapturePreviewCompleted(HRESULT errorCode);

  // Menus, tray and closing (main_form_menus.cpp, main_form_closing.cpp).
  void BuildFormMenus();
  void BuildPresetTrayMenu();
  void ShowWindow1Click();
  void TrayIcon1DblClick();
  void M1Click();
  void MinimizetoSystemTray1Click();
  void AutoRunatStartup1Click();
  void StartMaximized1Click();
  void StartMinimized1Click();
  void UsePopout1Click();
  void DeveloperConsole1Click();
  void Exit1Click();
  void Exit2Click();
  void Cut1Click();
  void Copy1Click();
  void Paste1Click();
  void Undo1Click();
  void Repeat1Click();
  void Print1Click();
  void mnuHomeClick();
  void mnuBackClick();
  void mnuForwardClick();
  void debugMessagesMemDblClick();
  void Help1Click();
  void TakeScreenshot1Click();
  void ApplicationEvents1Minimize();
  void BringTheWindowUp();
  void TakeForeground();
  void Language1Click();
  void ChangeLanguage();
  void ApplyLanguageToMenus();
  void FormCloseQuery(bool& canClose);
  // Whether the close asks first; SettleCloseQuestion asks where the project
  // says so, false when the answer hid the window to the tray instead.
  bool CloseNeedsQuestion() const;
  bool SettleCloseQuestion();
  // The close was allowed: from now on it only goes on.
  void BeginClose();
  void FormClose();
  void DeleteUserDataAfterTheEngine();
  void ClearCacheBeforeClosing();
  // Frees the pop-up windows' browsers and then the main one.
  void CloseAllBrowsers();

  // Per-user settings (main_form_settings.cpp).
  void LoadUserSettings();
  void SaveUserSettings();
  void SaveFormPosition();
  void RestoreFormPosition(bool notResizable);
  void AddRunAtStartup();
  void RemoveRunAtStartup();

  // Window messages (main_form_messages.cpp).
  void HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The page hears that the user clicked the balloon of notification `name`.
  void NotificationClicked(const std::wstring& name);
  std::optional<LRESULT> WMRestoreWindow(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> WMActivateInstance(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> WMCloseInstance(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> WMCopyData(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> WMSysCommand(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> WMMove(WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> WMMoving(WPARAM wParam, LPARAM lParam);
  // The close's wait for the page's work beats here (main_form_requests.cpp).
  std::optional<LRESULT> WMTimer(WPARAM wParam, LPARAM lParam);
  // The engine's messages queued at a cancelled end have run.
  std::optional<LRESULT> WMNavigationTurn(WPARAM wParam, LPARAM lParam);

  // Components of the form, owned by it (in declaration order).
  ui::TrayIcon* TrayIcon1 = nullptr;
  TWVBrowser* WVBrowser1 = nullptr;
  ui::Panel* WebPanel = nullptr;
  TWVWindowParent* WVWindowParent1 = nullptr;
  ui::Timer* Timer1 = nullptr;
  ui::PopupMenu* BrowsePopupMenu = nullptr;
  ui::PopupMenu* captionPopupMenu = nullptr;
  ui::ProgressBar* ProgressBar1 = nullptr;
  ui::Timer* Timer2 = nullptr;
  ui::Timer* startTimer = nullptr;
  // The bound of a navigation the host asked for and the engine has not
  // started (main_form_bridge.cpp), and the request it bounds.
  ui::Timer* FNavigationStartBound = nullptr;
  uint64_t FBoundedRequest = 0;
  ui::Memo* debugMessagesMem = nullptr;
  // The page's balloon notifications, each with a tray icon of its own.
  SystemNotifications* FNotifications = nullptr;

  // Menu items the start-up shows, hides or captions (their menus are built later).
  ui::MenuItem* A1 = nullptr;
  ui::MenuItem* About1 = nullptr;
  ui::MenuItem* About2 = nullptr;
  ui::MenuItem* DeveloperConsole1 = nullptr;
  ui::MenuItem* LanguageMenuItem = nullptr;
  ui::MenuItem* Language1 = nullptr;
  ui::MenuItem* MinimizetoTray1 = nullptr;

  // Fields of the class.
  bool FBrowserExpanded = false;
  ui::WindowState FPreMinimizeState = ui::WindowState::Normal;
  HWND FDropTargetHWND = nullptr;
  ComPtr<IDropTarget> FDropTarget;
  std::wstring FLastNotificationName;
  ui::Image* BackgroundImage = nullptr;
  ui::WindowState LastWindowState = ui::WindowState::Normal;
  ui::Timer* FMouseTimer = nullptr;
  bool FMouseInForm = false;
  TEdgePosition FEdgePosition = epTop;
  TWindowStateRecord F11WindowRecord;
  TRoundedCornerType FRoundedCorners = rcDefault;
  std::map<int, ui::MenuItem*> FMenuItems;
  ui::PopupMenu* FJSTrayMenu = nullptr;
  std::map<int, ui::MenuItem*> FTrayMenuItems;
  // The ids the page gave separators, so that an update does not add one twice.
  std::set<int> FMenuSeparators;
  std::set<int> FTrayMenuSeparators;
  std::vector<int> FRegisteredHotkeys;
  std::map<uint32_t, int> FPassthroughKeys;
  HHOOK FKBHook = nullptr;
  std::unordered_map<std::wstring, int> FImageIndexMap;
  ui::ImageList* FAppMenuImageList = nullptr;
  std::unique_ptr<ImageCollection> FImageCollection;
  std::unordered_map<std::wstring, std::wstring> FGlobalVariables;
  ui::PopupMenu* PresetTrayPopupMenu = nullptr;
  ui::Panel* DragPanel = nullptr;
  ui::MainMenu* AppMainMenu = nullptr;
  TProjectManager* FProjectManager = nullptr;
  TShadowBox* FShadow1 = nullptr;

  // The content store (text and binary entries in one) and its answers.
  std::unique_ptr<ContentStore> FContentStore;
  std::unique_ptr<ResourceRequestHandler> FResourceAnswers;

  // Arguments after the program's path (the restart switches); the program's own by default.
  std::vector<std::wstring> FArguments;

  // Items of the three fixed menus (built from their tables).
  ui::MenuItem* Help2 = nullptr;
  ui::MenuItem* Cut1 = nullptr;
  ui::MenuItem* Copy1 = nullptr;
  ui::MenuItem* Paste1 = nullptr;
  ui::MenuItem* Undo1 = nullptr;
  ui::MenuItem* Repeat1 = nullptr;
  ui::MenuItem* mnuHome = nullptr;
  ui::MenuItem* mnuBack = nullptr;
  ui::MenuItem* mnuForward = nullptr;
  ui::MenuItem* TakeScreenshot1 = nullptr;
  ui::MenuItem* Print1 = nullptr;
  ui::MenuItem* ExitApplication1 = nullptr;
  ui::MenuItem* H1 = nullptr;
  ui::MenuItem* M1 = nullptr;
  ui::MenuItem* H2 = nullptr;
  ui::MenuItem* E1 = nullptr;
  ui::MenuItem* ShowWindow1 = nullptr;
  ui::MenuItem* UsePopout1 = nullptr;
  ui::MenuItem* PopoutPosition1 = nullptr;
  ui::MenuItem* Left1 = nullptr;
  ui::MenuItem* Top1 = nullptr;
  ui::MenuItem* Right1 = nullptr;
  ui::MenuItem* Bottom1 = nullptr;
  ui::MenuItem* MinimizetoSystemTray2 = nullptr;
  ui::MenuItem* RunatWindowStartup1 = nullptr;
  ui::MenuItem* StartMinimized2 = nullptr;
  ui::MenuItem* StartMaximized2 = nullptr;
  ui::MenuItem* Help1 = nullptr;
  ui::MenuItem* Exit2 = nullptr;

  // The page's requests, one at a time.
  std::unique_ptr<RequestQueue> FRequests;
  // The close waits for the page's work to finish (cancelled), polled by a
  // timer of the current clock from FCloseWaitStart.
  bool FCloseWaiting = false;
  uintptr_t FCloseWaitTimer = 0;
  uint32_t FCloseWaitStart = 0;
  bool FCloseWaitEnded = false;
  // The close waits for an engine call to return.
  bool FCloseAfterEngineCall = false;
  // Download Save-As questions that are open (or about to open).
  int FDownloadQuestions = 0;
  // The close was allowed; the close question is open; a final close was asked
  // while it was open (it closes whatever the answer); FormClose has run.
  bool FCloseStarted = false;
  bool FCloseQuestionOpen = false;
  bool FCloseAskedDuringQuestion = false;
  bool FCloseRan = false;
  // A page message came during the close and was dropped (said once).
  bool FCloseDroppedMessages = false;
  // A browser of the engine's environment (the main one or a pop-up's) was
  // made since its browser process last ended: the process holds the
  // user-data folder until it reports its end.
  bool FEngineBrowserMade = false;
  // The window is shown and waits for the engine's start to end.
  bool FAwaitingEngine = false;

  // Settings are written back only when this process read them.
  bool FUserSettingsLoaded = false;
  // A restart is starting the new instance, which takes the folders over.
  bool FRestarting = false;
  // The main browser's document shown: its number, its trust and the replies
  // held while a navigation is pending (main_form_browser_events.cpp).
  ShownDocument FDocument;
  // The document of the request that runs now, while its operation runs, and
  // the address it asked from.
  std::optional<uint64_t> FRequestDocument;
  std::wstring FRequestSource;
  // The window is closing (its close was allowed; closing waits for the
  // engine with messages running, and another close request meanwhile is
  // refused), and the browser process has ended.
  bool FClosing = false;
  bool FBrowserGone = false;
  // The screenshot being captured, and where it goes.
  ComPtr<IStream> FScreenshotImage;
  std::wstring FScreenshotPath;

protected:
  void FillCreateParams(ui::CreateParams& params) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void ScaleChanged() override;

private:
  void CreateComponents();
  void ChooseLanguage();
  void BindBrowserEvents();
  void CreateBrowserNow();
  // When the engine's start has ended: the window stops waiting and makes the
  // browser, or shows the loader's error. False while it has not ended.
  bool TakeEngineStart();
  void FillAppMenuImageList();
  ui::MenuItem* EdgeItem(TEdgePosition edge) const;
  void PlaceAtPopoutEdge();
  void RunEditingCommand(TWV2EditingCommand command);
};

// An image control filling `owner`, showing the picture in `bytes` (a GIF
// animates); a picture naming the fault when there are no bytes or they do
// not decode. The control is returned in every case.
ui::Image* CreateImageFromStream(const std::string* bytes, ui::WinControl* owner, const std::wstring& extension);

// Restarts the program with `parameters` (the restart command line). False,
// with this instance going on, when the new one could not be started, unless
// another instance took the one-instance lock meanwhile: this one then closes
// all the same.
bool RestartApplication(const std::wstring& parameters);

// The optional Save-As dialog of a download; false when there are no
// arguments or `show` is false.
bool HandleDownloadSaveAs(ICoreWebView2DownloadStartingEventArgs* args, bool show, ui::Form* owner);

// Removes the user-data folder that a close had to leave to the engine, when
// it left it; run before the engine starts.
void DeleteUserDataLeftAtClosing(const std::wstring& folder);

// The process's main form (nullptr outside its life).
extern TfrmMain* frmMain;

// Creates the main form for the manager's record, runs the application until it
// ends and returns the exit code. `arguments` follow the program's path.
int RunMainForm(TProjectManager& manager, std::vector<std::wstring> arguments);

}  // namespace qh
