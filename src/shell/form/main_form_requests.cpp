// The page's requests: one at a time, in the order they came, never inside the
// engine's event; and a close that waits until the running request has
// replied, so the browser is never freed under it.
#include <windows.h>

#include "shell/form/namespaces/web_message.h"
#include "browser/component/browser.h"
#include "common/log.h"
#include "shell/form/main_form.h"
#include "shell/form/request_queue.h"

namespace qh {
namespace {

// The dialogs a request shows on this window are owned by it
// and keep it disabled; closing them answers them as cancelled.
BOOL CALLBACK CancelOwnedDialog(HWND window, LPARAM ownerWindow) {
  if (GetWindow(window, GW_OWNER) == reinterpret_cast<HWND>(ownerWindow) && IsWindowVisible(window) &&
      IsWindowEnabled(window))
    PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

// Its replies, also those a worker sends later, reach only the document that
// asked (RunReplyInPage); while it runs, the dialogs know whether that document
// is still shown (RequestDocumentGone).
void TfrmMain::RunQueuedRequest(const QueuedRequest& request, std::function<void()> finished) {
  auto alive = LifeToken();
  FRequestDocument = request.document;
  bridge::HandleWebMessage(*this, {request.message, request.source, request.document},
                           [this, alive, document = request.document](const std::wstring& statement) {
                             if (!alive.expired()) RunReplyInPage(document, statement);
                           },
                           std::move(finished));
  if (!alive.expired()) FRequestDocument.reset();
}

// The close runs as a task of its own once the running request has replied,
// before the next one starts; a close that finds another reason to wait then
// postpones itself again.
bool TfrmMain::PostponeClose() {
  if (!FRequests || !FRequests->Busy()) return false;
  if (HandleAllocated() && !IsWindowEnabled(Handle()))
    EnumThreadWindows(GetCurrentThreadId(), CancelOwnedDialog, reinterpret_cast<LPARAM>(Handle()));
  if (FCloseWaiting) return true;
  FCloseWaiting = true;
  DebugLog(L"Close: waits until the running request has replied");
  FRequests->WhenIdle([this, alive = LifeToken()] {
    if (alive.expired() || !FCloseWaiting) return;
    FCloseWaiting = false;
    Close();
  });
  return true;
}

}  // namespace qh
