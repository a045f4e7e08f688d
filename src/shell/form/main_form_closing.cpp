// The close road: the question, hiding to the tray, and what closing saves
// and removes. Also the screenshot, which replaces its file only when whole.
#include <windows.h>
#include <shlwapi.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "browser/component/browser.h"
#include "browser/component/window_parent.h"
#include "browser/loader/loader.h"
#include "common/com_ptr.h"
#include "common/log.h"
#include "common/path_text.h"
#include "common/replacing_file.h"
#include "dialogs/dialog_service.h"
#include "shell/rules/close_rules.h"
#include "shell/form/child_form.h"
#include "shell/form/main_form.h"
#include "shell/form/namespaces/worker_reply.h"
#include "shell/form/main_form_globals.h"
#include "shell/form/main_form_internal.h"
#include "shell/form/request_queue.h"
#include "shell/services/shell_routines.h"
#include "startup/language_table.h"
#include "startup/project_record.h"
#include "ui/application.h"
#include "ui/menu.h"
#include "ui/message_loop.h"
#include "ui/timer.h"
#include "ui/tray_icon.h"

namespace qh {
namespace {

// How long closing waits for the engine: for its processes to end, or for
// its cache clearing to finish.
constexpr unsigned kEngineEndWaitMs = 5000;

// Beside the user-data folder: the folder is still to go, at the next start.
std::wstring DeletionMarkOf(const std::wstring& folder) { return folder + L".delete-at-start"; }

void MarkForDeletionAtStart(const std::wstring& folder) {
  HANDLE mark = CreateFileW(DeletionMarkOf(folder).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
}

// A file that a running process holds cannot be opened without sharing. Asked
// of every file before any goes, so that a folder in use stays whole.
bool AnyFileInUse(const std::wstring& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error), end;
       !error && entry != end; entry.increment(error)) {
    std::error_code kindError;
    if (!entry->is_regular_file(kindError)) continue;
    HANDLE file = CreateFileW(entry->path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_LOCK_VIOLATION) return true;
      continue;
    }
    CloseHandle(file);
  }
  return false;
}

// True when the folder is gone (or was not there).
bool RemoveUnlessInUse(const std::wstring& folder) {
  if (!DirectoryExists(folder)) return true;
  if (AnyFileInUse(folder)) return false;
  DeleteFolderQuietly(folder);
  return !DirectoryExists(folder);
}

}  // namespace

// A folder the engine still held at closing: removed now, before the engine
// starts and takes it again, unless another engine uses it now.
void DeleteUserDataLeftAtClosing(const std::wstring& folder) {
  if (folder.empty()) return;
  const std::wstring mark = DeletionMarkOf(folder);
  if (!FileExists(mark)) return;
  if (!RemoveUnlessInUse(folder)) {
    DebugLog(L"Start: the user data left at the last close are still in use; they go at a later start");
    return;
  }
  DeleteFileW(mark.c_str());
}

bool TfrmMain::CloseNeedsQuestion() const {
  return CloseQueryAnswerFor(ReallyCloseFlag, SwitchIsTrue(Project().FUseTrayIcon), MinimizeToTrayFlag) !=
         CloseQueryAnswer::Close;
}

// Settled before anything waits: the answer is the user's, at once; a final
// close asked meanwhile (the engine gone, the page's close) wins over Cancel.
bool TfrmMain::SettleCloseQuestion() {
  if (!CloseNeedsQuestion()) return true;
  const TProjectItem& record = Project();
  std::wstring text = Translate(L"0004") + L" " + record.FAppTitle + L" ?";
  FCloseAskedDuringQuestion = false;
  FCloseQuestionOpen = true;
  // No request starts under the question: its answer may take the browser down.
  int answer = [&] {
    RequestQueue::ScopedHold held(*FRequests);
    return Dialogs().ShowMessage(HandleIfAllocated(), text, record.FAppTitle + L" Closing",
                                 MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION);
  }();
  FCloseQuestionOpen = false;
  if (answer == IDOK || FCloseAskedDuringQuestion) return true;
  Hide();
  TrayIcon1->SetVisible(true);
  ui::App().Minimize();
  return false;
}

// The page's requests that have not started go with the close and none
// starts. The tray icon goes at once: a tray menu opened now would hold the
// close in its loop.
void TfrmMain::BeginClose() {
  FCloseStarted = true;
  FRequests->Clear();
  FRequests->Hold();
  TrayIcon1->SetVisible(false);
}

// Every road of the close comes here. Once it is allowed the close is under
// way: the window hides, the page's work is cancelled and only the teardown
// waits for it; another close meanwhile joins this one.
void TfrmMain::FormCloseQuery(bool& canClose) {
  canClose = false;
  if (FClosing) return;
  if (FCloseQuestionOpen) {
    if (ReallyCloseFlag) FCloseAskedDuringQuestion = true;
    return;
  }
  if (!FCloseStarted) {
    // The question's box may not open under an engine call either: it is
    // asked once the call has returned.
    if (CloseNeedsQuestion() && CloseWaitsForTheEngine()) return;
    if (!SettleCloseQuestion()) return;
    BeginClose();
  }
  if (PostponeClose()) {
    Hide();
    return;
  }
  canClose = true;
}

void TfrmMain::FormClose() {
  if (FCloseRan) return;
  FCloseRan = true;
  const TProjectItem& record = Project();
  FClosing = true;
  StopCloseWait();
  // None starts while closing waits for the engine with messages running, and
  // what still runs on a worker answers with its failure.
  BeginClose();
  bridge::CancelWorkerRequests();
  RevokeFileDropTarget();
  Timer1->SetEnabled(false);
  SaveUserSettings();
  SaveFormPosition();
  delete FMouseTimer;
  FMouseTimer = nullptr;
  FMenuItems.clear();
  CloseCleanup cleanup = CloseCleanupFor(SwitchIsTrue(record.FDelUserDataFolder), SwitchIsTrue(record.FClearCache),
                                         FRestarting);
  if (cleanup.deleteTempWork) DeleteFolderQuietly(TempWorkFolder);
  if (cleanup.deleteUserData) {
    Hide();
    DeleteUserDataAfterTheEngine();
  } else if (cleanup.clearCache) {
    Hide();
    ClearCacheBeforeClosing();
  }
}

// A pop-up's browser is one more of the engine's: the process ends only after
// the last of them.
void TfrmMain::CloseAllBrowsers() {
  TChildForm::FreeAllBrowsers();
  if (WVBrowser1) WVBrowser1->Stop();
  delete WVBrowser1;
  WVBrowser1 = nullptr;
  delete WVWindowParent1;
  WVWindowParent1 = nullptr;
}

// The engine's processes outlive the browser objects and hold the folder's
// files until they have ended, which the engine's browser-process-exited
// notice tells. Every browser of the environment counts, the pop-ups' too,
// not only the main one. A notice that does not come in time, or files that
// cannot go (a browser whose creation was still under way), leave the folder
// to the next start: deleting under a running engine would leave it half gone.
void TfrmMain::DeleteUserDataAfterTheEngine() {
  const bool engineMayRun = FEngineBrowserMade && GlobalLoaderInstance && GlobalLoaderInstance->Initialized();
  bool exited = false;
  TLoaderBrowserProcessExitedEvent previous;
  if (engineMayRun) {
    previous = GlobalLoaderInstance->OnBrowserProcessExited;
    GlobalLoaderInstance->OnBrowserProcessExited = [&exited, previous](
                                                       TWVLoader* sender, ICoreWebView2Environment* environment,
                                                       ICoreWebView2BrowserProcessExitedEventArgs* args) {
      exited = true;
      if (previous) previous(sender, environment, args);
    };
  }
  CloseAllBrowsers();
  if (engineMayRun) {
    exited = ui::PumpMessagesUntil([&exited] { return exited; }, kEngineEndWaitMs,
                                   [this] { CancelRequestDialogs(); });
    GlobalLoaderInstance->OnBrowserProcessExited = previous;
  }
  if (!exited && engineMayRun) {
    DebugLog(L"FormClose: the engine did not report its end in time; its user data go at the next start");
    MarkForDeletionAtStart(EdgeCacheFolder);
    return;
  }
  if (!RemoveUnlessInUse(EdgeCacheFolder)) {
    DebugLog(L"FormClose: the engine still holds its user data; they go at the next start");
    MarkForDeletionAtStart(EdgeCacheFolder);
  }
}

// The clearing runs in the engine: a process that ends right after asking
// would leave it half done. The page stops first, so nothing it loads meanwhile
// fills the cache again.
void TfrmMain::ClearCacheBeforeClosing() {
  if (!BrowserAvailable()) return;
  WVBrowser1->Stop();
  bool cleared = false;
  TClearCacheCompletedEvent previous = WVBrowser1->OnClearCacheCompleted;
  WVBrowser1->OnClearCacheCompleted = [&cleared, previous](TWVBrowserBase* sender, bool result) {
    cleared = true;
    if (previous) previous(sender, result);
  };
  if (WVBrowser1->ClearCache() &&
      !ui::PumpMessagesUntil([&cleared] { return cleared; }, kEngineEndWaitMs, [this] { CancelRequestDialogs(); }))
    DebugLog(L"FormClose: the cache clearing did not finish in time");
  if (WVBrowser1) WVBrowser1->OnClearCacheCompleted = previous;
}

// Captured into memory first: a capture that fails leaves an existing file as
// it was, and a reader never sees half an image.
void TfrmMain::TakeScreenshot1Click() {
  FileDialogRequest request;
  request.filter = L"PNG files (*.png)|*.png";
  request.defaultExt = L"png";
  std::optional<std::wstring> chosen = Dialogs().SaveFile(request);
  // The browser may have gone while the dialog was open.
  if (!chosen || chosen->empty() || !BrowserAvailable()) return;
  ComPtr<IStream> image = ComPtr<IStream>::Adopt(SHCreateMemStream(nullptr, 0));
  if (!image) return;
  FScreenshotPath = *chosen;
  FScreenshotImage = image;
  if (!WVBrowser1->CapturePreview(TWVCapturePreviewImageFormat(0), image.get())) {
    FScreenshotImage = nullptr;
    DebugLog(L"TakeScreenshot1Click: the capture did not start");
  }
}

void TfrmMain::WVBrowser1CapturePreviewCompleted(HRESULT errorCode) {
  ComPtr<IStream> image = std::move(FScreenshotImage);
  FScreenshotImage = nullptr;
  if (!image || FAILED(errorCode)) {
    DebugLog(L"TakeScreenshot1Click: the capture failed (" + std::to_wstring(errorCode) + L")");
    return;
  }
  STATSTG stat{};
  if (FAILED(image->Stat(&stat, STATFLAG_NONAME))) return;
  std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
  LARGE_INTEGER start{};
  image->Seek(start, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  if (!bytes.empty() && FAILED(image->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read))) return;
  bytes.resize(read);
  try {
    ReplaceFileContents(FScreenshotPath, bytes);
  } catch (...) {
    DebugLog(L"TakeScreenshot1Click: cannot write " + FScreenshotPath);
  }
}

}  // namespace qh
