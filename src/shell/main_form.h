#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/com_ptr.h"
#include "shell/rounded_corners.h"
#include "shell/shell_routines.h"
#include "shell/window_state_record.h"
#include "ui/form.h"

struct ICoreWebView2;
struct ICoreWebView2NavigationCompletedEventArgs;
struct ICoreWebView2WebResourceRequestedEventArgs;
struct ICoreWebView2WebMessageReceivedEventArgs;

namespace qh {

class ContentStore;
class ImageCollection;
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

  // The file drop target on the browser's input window, unless the project lets
  // the browser take dropped files itself; revoked before the window closes.
  void RegisterFileDropTarget();
  void RevokeFileDropTarget();

  // What runs at the creation of every document: the bridge script, then the
  // project's first script.
  std::wstring DocumentScript() const;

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

protected:
  void FillCreateParams(ui::CreateParams& params) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void CreateComponents();
  void ChooseLanguage();
  void BindBrowserEvents();
  void CreateBrowserNow();
  void FillAppMenuImageList();
};

// An image control filling `owner`, showing the picture in `bytes` (a GIF
// animates); a picture naming the fault when there are no bytes or they do
// not decode. The control is returned in every case.
ui::Image* CreateImageFromStream(const std::string* bytes, ui::WinControl* owner, const std::wstring& extension);

// The process's main form (nullptr outside its life).
extern TfrmMain* frmMain;

// Creates the main form for the manager's record, runs the application until it
// ends and returns the exit code. `arguments` follow the program's path.
int RunMainForm(TProjectManager& manager, std::vector<std::wstring> arguments);

}  // namespace qh
