// The page's requests: one at a time, in the order they came, never inside the
// engine's event; and a close that waits until the request or event on the
// stack is over, so the browser is never freed under it.
#include <windows.h>

#include "shell/form/namespaces/web_message.h"
#include "browser/component/browser.h"
#include "common/log.h"
#include "shell/form/main_form.h"
#include "shell/form/request_queue.h"
#include "ui/ui_thread.h"

namespace qh {
namespace {

// The dialogs a request or an engine event shows on this window are owned by it
// and keep it disabled; closing them answers them as cancelled.
BOOL CALLBACK CancelOwnedDialog(HWND window, LPARAM ownerWindow) {
  if (GetWindow(window, GW_OWNER) == reinterpret_cast<HWND>(ownerWindow) && IsWindowVisible(window) &&
      IsWindowEnabled(window))
    PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

void TfrmMain::RunQueuedRequest(const std::wstring& message, std::function<void()> finished) {
  bridge::HandleWebMessage(*this, message,
                           [this, alive = LifeToken()](const std::wstring& statement) {
                             if (!alive.expired()) RunInMainPage(statement);
                           },
                           std::move(finished));
}

void TfrmMain::RunInMainPage(const std::wstring& statement) {
  if (WVBrowser1) WVBrowser1->ExecuteScript(statement, 0);
}

bool TfrmMain::PostponeClose() {
  const bool requestWaits = FRequests && FRequests->Busy();
  if (!requestWaits && FEngineEventDepth == 0) return false;
  if (HandleAllocated() && !IsWindowEnabled(Handle()))
    EnumThreadWindows(GetCurrentThreadId(), CancelOwnedDialog, reinterpret_cast<LPARAM>(Handle()));
  if (FCloseWaiting) return true;
  FCloseWaiting = true;
  DebugLog(L"Close: waits until the running request or engine event is over");
  // Otherwise the engine event's end closes (LeaveEngineEvent).
  if (requestWaits) CloseWhenFree();
  return true;
}

// The close runs as a task of its own: after the running request has replied,
// or else once the engine event's handler has returned. A close that finds
// another reason to wait postpones itself again.
void TfrmMain::CloseWhenFree() {
  auto closeNow = [this, alive = LifeToken()] {
    if (alive.expired() || !FCloseWaiting) return;
    FCloseWaiting = false;
    Close();
  };
  if (FRequests && FRequests->Busy())
    FRequests->WhenIdle(closeNow);
  else
    ui::PostToUiThread(closeNow);
}

void TfrmMain::EnterEngineEvent() { ++FEngineEventDepth; }

void TfrmMain::LeaveEngineEvent() {
  if (--FEngineEventDepth == 0 && FCloseWaiting) CloseWhenFree();
}

}  // namespace qh
