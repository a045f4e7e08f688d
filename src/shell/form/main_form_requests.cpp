// The page's requests: one at a time, in the order they came, never inside the
// engine's event; and a close that cancels the running work and waits
// (bounded) until it has finished, so the browser is never freed under it.
#include <windows.h>

#include <optional>
#include <string_view>
#include <vector>

#include "shell/form/namespaces/web_message.h"
#include "shell/form/namespaces/worker_reply.h"
#include "browser/component/browser.h"
#include "browser/engine_calls.h"
#include "common/log.h"
#include "shell/form/main_form.h"
#include "shell/form/request_queue.h"
#include "ui/clock.h"
#include "ui/ui_thread.h"

namespace qh {
namespace {

// How often the close looks whether the work has finished, cancelling again
// what came meanwhile, and how long it waits for work that does not end.
constexpr unsigned kCloseWaitBeatMs = 100;
constexpr uint32_t kCloseWaitLimitMs = 5000;
constexpr UINT_PTR kCloseWaitTimerId = 0x51C1;

// The system's dialogs (message boxes, task and file dialogs) and our own
// modal forms; a pop-up window is neither.
bool IsDialogWindow(HWND window) {
  wchar_t name[8] = {};
  if (GetClassNameW(window, name, 8) && std::wstring_view(name) == L"#32770") return true;
  ui::Form* form = ui::FormOfWindow(window);
  return form && form->Modal();
}

// Owned by the main window directly or through dialogs only: a dialog that a
// pop-up window opened belongs to the user's pop-up, not to a request.
bool OwnedThroughDialogs(HWND window, HWND main) {
  for (HWND owner = GetWindow(window, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER)) {
    if (owner == main) return true;
    if (!IsDialogWindow(owner)) return false;
  }
  return false;
}

struct DialogSearch {
  HWND main;
  std::vector<HWND> found;
};

// Only the innermost dialog of a chain is enabled: the save dialog waits under
// its own overwrite question, which goes first.
BOOL CALLBACK CollectRequestDialog(HWND window, LPARAM searchAddress) {
  auto& search = *reinterpret_cast<DialogSearch*>(searchAddress);
  if (IsWindowVisible(window) && IsWindowEnabled(window) && IsDialogWindow(window) &&
      OwnedThroughDialogs(window, search.main))
    search.found.push_back(window);
  return TRUE;
}

// Answered as the user's way out would: Cancel where the dialog has one, else
// No (a question without Cancel ignores the close box), else its only OK.
void AnswerAsCancelled(HWND dialog) {
  if (!ui::FormOfWindow(dialog)) {
    for (int id : {IDCANCEL, IDNO, IDOK, IDABORT}) {
      if (HWND button = GetDlgItem(dialog, id)) {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return;
      }
    }
  }
  PostMessageW(dialog, WM_CLOSE, 0, 0);
}

uint32_t MillisecondsSince(uint32_t start) { return ui::CurrentClock().TickCount() - start; }

}  // namespace

// Its replies, also those a worker sends later, reach only the document that
// asked (RunReplyInPage); while it runs, the dialogs know whether that document
// is still shown (RequestDocumentGone).
void TfrmMain::RunQueuedRequest(const QueuedRequest& request, std::function<void()> finished) {
  auto alive = LifeToken();
  FRequestDocument = request.document;
  FRequestSource = request.source;
  bridge::HandleWebMessage(*this, {request.message, request.source, request.document},
                           [this, alive, document = request.document](const std::wstring& statement) {
                             if (!alive.expired()) RunReplyInPage(document, statement);
                           },
                           std::move(finished));
  if (!alive.expired()) {
    FRequestDocument.reset();
    FRequestSource.clear();
  }
}

bool TfrmMain::PageWorkRunning() const { return (FRequests && FRequests->Busy()) || FDownloadQuestions > 0; }

void TfrmMain::CancelRequestDialogs() {
  HWND main = HandleIfAllocated();
  if (!main) return;
  DialogSearch search{main, {}};
  EnumThreadWindows(GetCurrentThreadId(), CollectRequestDialog, reinterpret_cast<LPARAM>(&search));
  for (HWND dialog : search.found) AnswerAsCancelled(dialog);
}

// Closing frees the browsers: under an engine call that let this close in
// through a loop of its own, the engine's call would return into a browser that
// is gone. That wait has no deadline.
bool TfrmMain::CloseWaitsForTheEngine() {
  if (!InsideEngineCall()) return false;
  if (FCloseAfterEngineCall) return true;
  FCloseAfterEngineCall = true;
  DebugLog(L"Close: waits until the engine's event has returned");
  AfterEngineCalls([this, alive = LifeToken()] {
    if (alive.expired()) return;
    FCloseAfterEngineCall = false;
    ResumeClose();
  });
  return true;
}

// The page's work is cancelled first: a request's dialog may be what keeps
// the engine's call from returning.
bool TfrmMain::PostponeClose() {
  const bool forTheWork = PostponeCloseForPageWork();
  return CloseWaitsForTheEngine() || forTheWork;
}

// The work is cancelled rather than waited for: a worker answers with its
// failure as soon as its command or transfer has been stopped, a dialog as
// cancelled. The close runs as a task of its own once nothing runs, from the
// window's own loop rather than from inside a dialog's: the request queue's
// idle edge and a beating timer both bring it there. Work that outlives the
// deadline is left to its own end.
bool TfrmMain::PostponeCloseForPageWork() {
  if (!PageWorkRunning()) return false;
  if (FCloseWaiting) {
    if (FCloseWaitEnded) return false;
    if (MillisecondsSince(FCloseWaitStart) < kCloseWaitLimitMs) return true;
    DebugLog(L"Close: the running work did not finish in time; closing without it");
    EndCloseWait();
    return true;
  }
  FCloseWaiting = true;
  FCloseWaitStart = ui::CurrentClock().TickCount();
  DebugLog(L"Close: cancels the running work and waits until it has finished");
  bridge::CancelWorkerRequests();
  CancelRequestDialogs();
  if (FRequests->Busy()) {
    FRequests->WhenIdle([this, alive = LifeToken()] {
      if (!alive.expired()) ResumeClose();
    });
  }
  // A window timer rather than one of the clock: it beats also inside a
  // dialog's loop and under a test's clock, which only measures the deadline.
  FCloseWaitTimer = SetTimer(Handle(), kCloseWaitTimerId, kCloseWaitBeatMs, nullptr);
  if (!FCloseWaitTimer) DebugLog(L"Close: no timer for the wait; only the end of the running request resumes it");
  return true;
}

void TfrmMain::ResumeClose() {
  if (!FCloseRan) Close();
}

std::optional<LRESULT> TfrmMain::WMTimer(WPARAM wParam, LPARAM) {
  if (wParam != kCloseWaitTimerId) return std::nullopt;
  if (FCloseRan || FCloseWaitEnded) return 0;
  bridge::CancelWorkerRequests();
  CancelRequestDialogs();
  if (PageWorkRunning() && MillisecondsSince(FCloseWaitStart) < kCloseWaitLimitMs) return 0;
  EndCloseWait();
  return 0;
}

// A close asked inside a menu's loop (the tray's, the page's context menu)
// would run there, and delete what it deletes under the loop: the menu ends
// first, and the close's task, posted after, runs once that loop has returned.
void TfrmMain::EndCloseWait() {
  FCloseWaitEnded = true;
  if (PageWorkRunning()) EndMenu();
  ui::PostToUiThread([this, alive = LifeToken()] {
    if (alive.expired()) return;
    StopCloseWait();
    ResumeClose();
  });
}

void TfrmMain::StopCloseWait() {
  if (FCloseWaitTimer && HandleAllocated()) KillTimer(Handle(), kCloseWaitTimerId);
  FCloseWaitTimer = 0;
}

}  // namespace qh
