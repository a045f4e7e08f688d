#include "shell/form/main_form.h"

#include "shell/form/namespaces/hotkey_bindings.h"
#include "shell/form/namespaces/web_message.h"
#include "browser/component/browser.h"
#include "browser/loader/loader.h"
#include "browser/component/window_parent.h"
#include "common/log.h"
#include "common/text.h"
#include "content/content_store.h"
#include "content/image_collection.h"
#include "dialogs/dialog_service.h"
#include "shell/form/about_box.h"
#include "shell/form/main_form_globals.h"
#include "shell/form/language_dialog.h"
#include "shell/form/main_form_internal.h"
#include "shell/form/request_queue.h"
#include "shell/rules/user_settings.h"
#include "shell/services/resource_request_handler.h"
#include "shell/services/system_notifications.h"
#include "startup/app_instance.h"
#include "startup/instance_messages.h"
#include "startup/language_table.h"
#include "startup/project_manager.h"
#include "startup/user_registry.h"
#include "ui/application.h"
#include "ui/edit.h"
#include "ui/image_list.h"
#include "ui/menu.h"
#include "ui/panel.h"
#include "ui/range_controls.h"
#include "ui/timer.h"
#include "ui/tray_icon.h"

namespace qh {

TfrmMain* frmMain = nullptr;

namespace {
constexpr const wchar_t* kTargetBrowserVersion = L"95.0.1020.44";
constexpr ui::Color kHostColor = 0x222222;
}  // namespace

TfrmMain::TfrmMain(ui::Component* owner, TProjectManager& manager) : ui::Form(owner) {
  frmMain = this;
  FProjectManager = &manager;
  FRequests = std::make_unique<RequestQueue>(
      [this](const QueuedRequest& request, std::function<void()> finished) {
        RunQueuedRequest(request, std::move(finished));
      },
      [this](const QueuedRequest& request, const std::wstring& reason) {
        bridge::RefuseWebMessage(*this, {request.message, request.source, request.document}, reason,
                                 [this, document = request.document](const std::wstring& statement) {
                                   RunReplyInPage(document, statement);
                                 });
      });
  CreateComponents();
  ChooseLanguage();
}

TfrmMain::~TfrmMain() {
  StopCloseWait();
  // Dropping on a window that outlives the browser must not reach it.
  RevokeFileDropTarget();
  // The browser's events reach back into this form; they go quiet before the
  // fields they use do.
  if (WVBrowser1) {
    WVBrowser1->OnWebResourceRequested = nullptr;
    WVBrowser1->OnWebMessageReceived = nullptr;
    WVBrowser1->OnCapturePreviewCompleted = nullptr;
  }
  if (GlobalLoaderInstance) {
    GlobalLoaderInstance->OnBrowserProcessExited = nullptr;
    GlobalLoaderInstance->OnEnvironmentCreated = nullptr;
    GlobalLoaderInstance->OnInitializationError = nullptr;
  }
  // Minimizing the application reaches this form's tray handling.
  ui::App().OnMinimize = nullptr;
  FResourceAnswers.reset();
  // No hotkey or hook of the page outlives the window that receives them.
  bridge::ReleaseHotkeysOf(*this);
  if (HookTargetForm == this) HookTargetForm = nullptr;
  if (frmMain == this) frmMain = nullptr;
}

const TProjectItem& TfrmMain::Project() const { return *FProjectManager->FCurrent; }

// What the form's resource holds: its components with their designed values.
void TfrmMain::CreateComponents() {
  SetName(L"frmMain");
  SetClientSize(Scaled(683), Scaled(530));
  SetPlacement(ui::Placement::ScreenCenter);
  SetKeyPreview(true);
  SetFont(ui::Font(L"Segoe UI", -13));
  OnMouseEnter = [this](ui::Control&) { FormMouseEnter(); };
  OnResize = [this](ui::Control&) { FormResize(); };
  OnKeyDown = [this](ui::Control&, WORD& key, unsigned shift) { FormKeyDown(key, shift); };
  OnKeyUp = [this](ui::Control&, WORD& key, unsigned shift) { FormKeyUp(key, shift); };

  TrayIcon1 = new ui::TrayIcon(this);
  TrayIcon1->SetName(L"TrayIcon1");

  WVBrowser1 = new TWVBrowser(this);
  WVBrowser1->SetName(L"WVBrowser1");
  WVBrowser1->TargetCompatibleBrowserVersion = kTargetBrowserVersion;
  WVBrowser1->AllowSingleSignOnUsingOSPrimaryAccount = false;

  Timer1 = new ui::Timer(this, 300);
  Timer1->SetName(L"Timer1");
  Timer1->SetOnTimer([this](ui::Timer&) { Timer1Timer(); });

  BrowsePopupMenu = new ui::PopupMenu(this);
  BrowsePopupMenu->SetName(L"BrowsePopupMenu");
  captionPopupMenu = new ui::PopupMenu(this);
  captionPopupMenu->SetName(L"captionPopupMenu");

  ProgressBar1 = new ui::ProgressBar(this);
  ProgressBar1->SetName(L"ProgressBar1");
  ProgressBar1->SetBounds(Scaled(ui::Bounds{0, 0, 313, 17}));
  ProgressBar1->SetParent(this);

  Timer2 = new ui::Timer(this);
  Timer2->SetName(L"Timer2");
  Timer2->SetOnTimer([this](ui::Timer&) { Timer2Timer(); });
  startTimer = new ui::Timer(this);
  startTimer->SetName(L"startTimer");
  FNavigationStartBound = new ui::Timer(this, kNavigationStartBoundMs);
  FNavigationStartBound->SetName(L"NavigationStartBound");
  FNavigationStartBound->SetOnTimer([this](ui::Timer&) { NavigationStartBoundPassed(); });

  // Both 1 x 1 until the first page's content has loaded (LayOutPageArea).
  WebPanel = new ui::Panel(this);
  WebPanel->SetName(L"WebPanel");
  WebPanel->SetBevelOuter(ui::Bevel::None);
  WebPanel->SetShowCaption(false);
  WebPanel->SetAlignWithMargins(true);
  WebPanel->SetBounds(0, 0, 1, 1);
  WebPanel->SetParent(this);

  WVWindowParent1 = new TWVWindowParent(this);
  WVWindowParent1->SetName(L"WVWindowParent1");
  WVWindowParent1->SetColor(kHostColor);
  WVWindowParent1->SetBounds(0, 0, 1, 1);
  WVWindowParent1->SetParent(WebPanel);
  WVWindowParent1->SetBrowser(WVBrowser1);

  debugMessagesMem = new ui::Memo(this);
  debugMessagesMem->SetName(L"debugMessagesMem");
  debugMessagesMem->SetAlign(ui::Align::Bottom);
  debugMessagesMem->SetHeight(Scaled(65));
  debugMessagesMem->SetVisible(false);
  debugMessagesMem->SetParent(this);

  // A click on a balloon reaches the form as the notification icon's message
  // always has, with the clicked notification's own name: with an icon each, an
  // older balloon no longer reports the newest name.
  FNotifications = new SystemNotifications(this);
  FNotifications->SetName(L"FNotifications");
  FNotifications->OnClick = [this](const std::wstring& name) {
    FLastNotificationName = name;
    SendMessageW(Handle(), WM_QH_RESTORE_WINDOW, 0, NIN_BALLOONUSERCLICK);
  };

  // The items the start-up shows, hides or captions; the menus that hold them
  // are built with the tray and window menus.
  auto item = [this](ui::MenuItem*& field, const wchar_t* name, const wchar_t* caption) {
    field = new ui::MenuItem(this, caption);
    field->SetName(name);
  };
  item(A1, L"A1", L"About");
  item(About1, L"About1", L"About");
  item(About2, L"About2", L"About");
  item(DeveloperConsole1, L"DeveloperConsole1", L"Developer Console");
  item(LanguageMenuItem, L"LanguageMenuItem", L"Language");
  item(Language1, L"Language1", L"Language");
  item(MinimizetoTray1, L"MinimizetoTray1", L"Minimize to Tray");

  BindBrowserEvents();
  BuildFormMenus();
  OnCloseQuery = [this](ui::Form&, bool& canClose) { FormCloseQuery(canClose); };
  OnClose = [this](ui::Form&, ui::CloseAction&) { FormClose(); };
}

// The language table: the user's choice when the project offers every
// language, else the project's, else English.
void TfrmMain::ChooseLanguage() {
  const TProjectItem& record = Project();
  std::vector<std::wstring> candidates;
  if (SwitchIsTrue(record.FAllLanguages)) {
    std::wstring key = SettingsRegistryKeyFor(record.FGUID) + kSettingsSubkey;
    std::wstring chosen = RegReadString(key, L"UserLanguage", L"");
    if (chosen.empty()) {
      // The question comes before start-up styles the window: it shows in the project's style.
      ApplyResourceStyle(record.FStyle);
      chosen = SelectLanguageDialog(record.FTargetLanguage);
      // An empty answer stored would ask again at every start.
      if (!chosen.empty()) RegWriteString(key, L"UserLanguage", chosen);
    }
    if (!chosen.empty()) candidates.push_back(chosen);
  }
  candidates.push_back(record.FTargetLanguage);
  candidates.push_back(L"English");
  for (const std::wstring& name : candidates)
    if (!name.empty() && LoadLanguage(name)) return;
  Dialogs().ShowMessage(nullptr, L"Failed to Load Resource Language!", ui::App().Title(), MB_OK);
}

// The class name is what a second instance looks for.
void TfrmMain::FillCreateParams(ui::CreateParams& params) {
  ui::Form::FillCreateParams(params);
  params.className = AppInstanceId();
}

void TfrmMain::About1Click() {
  ShowAboutBox(this, Project(), [this](const std::wstring& entry, ui::Image& image) {
    return LoadImageFromVFS(entry, image);
  });
}

int RunMainForm(TProjectManager& manager, std::vector<std::wstring> arguments) {
  GlobalProjectManager = &manager;
  int exitCode = 0;
  {
    TfrmMain form(nullptr, manager);
    form.FArguments = std::move(arguments);
    ui::App().SetMainForm(&form);
    form.OnShow = [&form](ui::Form&) { form.FormShow(); };
    form.FormCreate();
    if (!ui::App().Terminated()) exitCode = ui::App().Run();
    ui::App().SetMainForm(nullptr);
  }
  GlobalProjectManager = nullptr;
  return exitCode;
}

}  // namespace qh
