/*
 * Implements the pop-up window that answers a page's new-window request. The constructor keeps the
 * request and its deferral, FormShow places the window and starts creating its browser, and
 * WVBrowser1AfterCreated hands the new browser to the engine and completes the deferral. Every
 * path that cannot deliver a window (failed creation, initialization error, FreeBrowser,
 * destruction) goes through CompleteRequestWithoutWindow, and ReleaseRequest empties both fields,
 * so a request is answered at most once. A static list of live pop-ups lets FreeAllBrowsers reach
 * each of them, and further windows and resources are decided from the main form's current project
 * record.
 */
#include "shell/form/child_form.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "browser/component/browser.h"
#include "browser/component/window_parent.h"
#include "browser/loader/loader.h"
#include "browser/wrappers/core_webview2.h"
#include "browser/wrappers/deferral.h"
#include "browser/wrappers/event_args.h"
#include "browser/wrappers/window_features.h"
#include "common/failure.h"
#include "common/log.h"
#include "content/resource_answer.h"
#include "shell/form/main_form.h"
#include "shell/rules/form_position.h"
#include "shell/services/resource_request_handler.h"
#include "startup/project_record.h"
#include "startup/project_manager.h"
#include "ui/dpi.h"

namespace qh {
namespace {

constexpr const wchar_t* kTargetBrowserVersion = L"95.0.1020.44";

// Halves to even, as the default floating-point rounding does.
int EightyPercent(int extent) { return static_cast<int>(std::nearbyint(extent * 0.8)); }

// The pop-ups there are, in the order they came.
std::vector<TChildForm*>& LivePopups() {
  static std::vector<TChildForm*> popups;
  return popups;
}

// Null when the main form, its manager or its current record is missing, so callers skip every
// project-dependent choice.
const TProjectItem* MainProject() {
  if (!frmMain || !frmMain->FProjectManager || !frmMain->FProjectManager->FCurrent) return nullptr;
  return frmMain->FProjectManager->FCurrent.get();
}

}  // namespace

// The window parent and the browser are components owned by this form. The pop-up enters the live
// list before anything else is set up.
TChildForm::TChildForm(ui::Component* owner, ICoreWebView2NewWindowRequestedEventArgs* args) : ui::Form(owner) {
  LivePopups().push_back(this);
  SetCaption(L"ChildForm");
  SetClientSize(Scaled(624), Scaled(441));
  SetPlacement(ui::Placement::OwnerFormCenter);
  SetFont(ui::Font(L"Segoe UI", -12));

  WVWindowParent1 = new TWVWindowParent(this);
  WVWindowParent1->SetName(L"WVWindowParent1");
  WVWindowParent1->SetParent(this);
  WVWindowParent1->SetAlign(ui::Align::Client);
  WVBrowser1 = new TWVBrowser(this);
  WVBrowser1->SetName(L"WVBrowser1");
  WVBrowser1->TargetCompatibleBrowserVersion = kTargetBrowserVersion;
  WVBrowser1->AllowSingleSignOnUsingOSPrimaryAccount = false;
  WVWindowParent1->SetBrowser(WVBrowser1);

  // With a null request, FArgs stays empty: FormShow skips placement and the completion routines
  // find nothing to answer. A deferral is kept only when the request supplies one.
  if (args) {
    FArgs = std::make_unique<TCoreWebView2NewWindowRequestedEventArgs>(args);
    if (ComPtr<ICoreWebView2Deferral> deferral = FArgs->Deferral())
      FDeferral = std::make_unique<TCoreWebView2Deferral>(deferral.get());
  }

  OnShow = [this](ui::Form&) { FormShow(); };
  OnClose = [this](ui::Form&, ui::CloseAction& action) { FormClose(action); };
  WVBrowser1->OnAfterCreated = [this](TWVBrowserBase*) { WVBrowser1AfterCreated(); };
  WVBrowser1->OnInitializationError = [this](TWVBrowserBase*, HRESULT, const wvstring&) {
    WVBrowser1InitializationError();
  };
  WVBrowser1->OnDocumentTitleChanged = [this](TWVBrowserBase*) { WVBrowser1DocumentTitleChanged(); };
  WVBrowser1->OnNewWindowRequested = [this](TWVBrowserBase*, ICoreWebView2*,
                                            ICoreWebView2NewWindowRequestedEventArgs* request) {
    WVBrowser1NewWindowRequested(request);
  };
  WVBrowser1->OnWebResourceRequested = [this](TWVBrowserBase*, ICoreWebView2*,
                                              ICoreWebView2WebResourceRequestedEventArgs* request) {
    WVBrowser1WebResourceRequested(request);
  };
  WVBrowser1->OnWindowCloseRequested = [this](TWVBrowserBase*) { WVBrowser1WindowCloseRequested(); };
}

// Closed before its browser existed: the page's window.open must not wait for ever.
TChildForm::~TChildForm() {
  // std::erase removes every entry for this pointer from the live list.
  std::erase(LivePopups(), this);
  if (WVBrowser1) {
    WVBrowser1->OnWebResourceRequested = nullptr;
    WVBrowser1->OnNewWindowRequested = nullptr;
  }
  CompleteRequestWithoutWindow();
}

// The size asked for and the place asked for (else the owner's centre) are
// held together, at the final size, to the monitor they are nearest, and
// measured at its scale: placed before it was sized, a pop-up asked for at the
// right edge grew off the screen; measured at the scale of the monitor it was
// made on, it took the wrong frame and least size on a monitor of another.
void TChildForm::PlaceWindow() {
  // Called only when FArgs is set. The features describe what the page passed to window.open.
  ComPtr<ICoreWebView2WindowFeatures> requested = FArgs->WindowFeatures();
  TCoreWebView2WindowFeatures features(requested.get());
  auto* owner = dynamic_cast<ui::Form*>(Owner());
  if (features.HasSize()) {
    DebugLog(L"Child form using WindowFeatures size: " + std::to_wstring(features.Width()) + L"x" +
             std::to_wstring(features.Height()));
    std::optional<POINT> place;
    if (features.HasPosition())
      place = POINT{static_cast<int32_t>(features.Left()), static_cast<int32_t>(features.Top())};
    // The styles are read from the live window, so the frame size computed per DPI matches this
    // window's real frame.
    const HWND window = Handle();
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    // The owner's bounds (or this form's own when there is no owner) are the reference used when
    // no position is asked for. The callback supplies the frame and least client size at each
    // monitor's DPI.
    const RECT held = PopupBoundsAsked(
        place, features.Width(), features.Height(), (owner ? owner : this)->GetBounds().ToRect(),
        CurrentMonitorAreas(), CurrentWindowLimits(Dpi()).largest, [&](int dpi) {
          return PopupMeasures{ui::FrameSizeAt(style, exStyle, dpi), ui::ScaleSize(kLeastPageClientExtent, dpi)};
        });
    // Switched away from the owner-centred placement set in the constructor, so the computed
    // bounds stand as set.
    SetPlacement(ui::Placement::Designed);
    SetBounds(held.left, held.top, held.right - held.left, held.bottom - held.top);
    return;
  }
  // Without a size the default size and centring win, over any position asked for.
  if (!owner) return;
  int width = EightyPercent(owner->Width());
  int height = EightyPercent(owner->Height());
  DebugLog(L"Child form using default size (80% of parent): " + std::to_wstring(width) + L"x" +
           std::to_wstring(height));
  // Example: an owner at left 100 and 1000 wide gets a width of 800 and a left of 100 + 200 / 2 =
  // 200.
  SetBounds(owner->Left() + (owner->Width() - width) / 2, owner->Top() + (owner->Height() - height) / 2, width,
            height);
}

void TChildForm::FormShow() {
  if (FArgs) PlaceWindow();
  ICoreWebView2Environment* environment = GlobalLoaderInstance ? GlobalLoaderInstance->Environment() : nullptr;
  // A missing environment short-circuits CreateBrowser. In either failure the page's request ends
  // without a window.
  if (!environment || !WVBrowser1->CreateBrowser(WVWindowParent1->Handle(), environment)) {
    DebugLog(L"ChildForm: the pop-up's browser cannot be created");
    CompleteRequestWithoutWindow();
  }
}

void TChildForm::ReleaseRequest() {
  FDeferral.reset();
  FArgs.reset();
}

// The request ends handled, with no window: the page's window.open gets null.
void TChildForm::CompleteRequestWithoutWindow() {
  try {
    if (FArgs) FArgs->SetHandled(true);
    if (FDeferral) FDeferral->Complete();
  } catch (...) {
    DebugLog(L"ChildForm: " + DescribeCurrentException());
  }
  ReleaseRequest();
}

// The deferral is completed only when both the request and the deferral are held. A missing
// CoreWebView2 hands the engine a null window. ReleaseRequest runs even after an exception, so
// later completion calls do nothing.
void TChildForm::WVBrowser1AfterCreated() {
  if (frmMain) frmMain->FEngineBrowserMade = true;
  if (FArgs && FDeferral) {
    try {
      TCoreWebView2* view = WVBrowser1->CoreWebView2();
      FArgs->SetNewWindow(view ? view->BaseIntf() : nullptr);
      FArgs->SetHandled(true);
      FDeferral->Complete();
    } catch (...) {
      DebugLog(L"ChildForm: " + DescribeCurrentException());
    }
    ReleaseRequest();
  }
  FilterFileAddresses(*WVBrowser1);
  WVWindowParent1->UpdateSize();
}

void TChildForm::WVBrowser1InitializationError() { CompleteRequestWithoutWindow(); }

// With action "2", this pop-up navigates to the address itself. With "5", a nested pop-up takes
// over the request and its deferral, so the request is not marked handled here. Any other value
// marks it handled with no window set.
void TChildForm::WVBrowser1NewWindowRequested(ICoreWebView2NewWindowRequestedEventArgs* args) {
  if (!args) return;
  TCoreWebView2NewWindowRequestedEventArgs request(args);
  // No new window while the program closes.
  if (!frmMain || frmMain->CloseUnderway()) {
    request.SetHandled(true);
    return;
  }
  std::wstring uri = request.URI();
  const TProjectItem* project = MainProject();
  // A pop-up never hands an address to an outside browser.
  if (project && project->FPopupAction == L"2") {
    WVBrowser1->Navigate(uri);
  } else if (project && project->FPopupAction == L"5") {
    auto* popup = new TChildForm(this, args);
    popup->SetCaption(project->FAppTitle + L" : " + uri);
    popup->Show();
    WVBrowser1->Stop();
    return;
  }
  request.SetHandled(true);
}

void TChildForm::WVBrowser1DocumentTitleChanged() {
  const TProjectItem* project = MainProject();
  if (!project) return;
  // A title type other than "0", "1" or "2" leaves the caption unchanged.
  if (project->FTitleType == L"0") {
    SetCaption(project->FAppTitle);
  } else if (project->FTitleType == L"1") {
    SetCaption(WVBrowser1->DocumentTitle());
  } else if (project->FTitleType == L"2") {
    SetCaption(project->FWinTitle + L" : " + WVBrowser1->DocumentTitle());
  }
}

void TChildForm::WVBrowser1WebResourceRequested(ICoreWebView2WebResourceRequestedEventArgs* args) {
  // Built on the first request. The store pointer is read at each request, so a missing main form
  // yields a null store.
  if (!FResourceAnswers) {
    FResourceAnswers = std::make_unique<ResourceRequestHandler>(
        [](const std::wstring& uri) {
          return AnswerPopupRequest(uri, frmMain ? frmMain->FContentStore.get() : nullptr);
        },
        [this] { return WVBrowser1->CoreWebView2Environment(); });
  }
  FResourceAnswers->Handle(args);
}

// Posted: the page's request arrives inside the browser's own event.
void TChildForm::WVBrowser1WindowCloseRequested() {
  if (HWND window = HandleIfAllocated()) PostMessageW(window, WM_CLOSE, 0, 0);
}

// Free makes the form delete itself once it closes.
void TChildForm::FormClose(ui::CloseAction& action) { action = ui::CloseAction::Free; }

// The pending request is answered before the browser goes. Handlers are cleared before Stop and
// delete, and the pointer is nulled so the destructor's check skips it.
void TChildForm::FreeBrowser() {
  CompleteRequestWithoutWindow();
  if (HandleAllocated()) Hide();
  if (!WVBrowser1) return;
  WVBrowser1->OnWebResourceRequested = nullptr;
  WVBrowser1->OnNewWindowRequested = nullptr;
  WVBrowser1->Stop();
  delete WVBrowser1;
  WVBrowser1 = nullptr;
}

void TChildForm::FreeAllBrowsers() {
  // Iterates a copy and checks that each pop-up is still listed, so one removed from the list
  // while an earlier one is freed is skipped.
  const std::vector<TChildForm*> popups = LivePopups();
  for (TChildForm* popup : popups)
    if (std::find(LivePopups().begin(), LivePopups().end(), popup) != LivePopups().end()) popup->FreeBrowser();
}

}  // namespace qh
