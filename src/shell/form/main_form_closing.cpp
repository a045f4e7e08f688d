// The close road: the question, hiding to the tray, and what closing saves
// and removes. Also the screenshot, which replaces its file only when whole.
#include <windows.h>
#include <shlwapi.h>

#include <string>

#include "browser/component/browser.h"
#include "browser/component/window_parent.h"
#include "common/com_ptr.h"
#include "common/log.h"
#include "common/replacing_file.h"
#include "dialogs/dialog_service.h"
#include "shell/rules/close_rules.h"
#include "shell/form/main_form.h"
#include "shell/form/main_form_globals.h"
#include "shell/form/main_form_internal.h"
#include "shell/form/request_queue.h"
#include "shell/services/shell_routines.h"
#include "startup/language_table.h"
#include "startup/project_record.h"
#include "ui/application.h"
#include "ui/menu.h"
#include "ui/timer.h"
#include "ui/tray_icon.h"

namespace qh {

void TfrmMain::FormCloseQuery(bool& canClose) {
  const TProjectItem& record = Project();
  canClose = true;
  // Never under a request that waits for its reply: the close comes after it.
  if (PostponeClose()) {
    canClose = false;
    return;
  }
  if (CloseQueryAnswerFor(ReallyCloseFlag, SwitchIsTrue(record.FUseTrayIcon), MinimizeToTrayFlag) ==
      CloseQueryAnswer::Close)
    return;
  std::wstring text = Translate(L"0004") + L" " + record.FAppTitle + L" ?";
  // No request starts under the question: its answer may take the browser down.
  int answer = [&] {
    RequestQueue::ScopedHold held(*FRequests);
    return Dialogs().ShowMessage(HandleIfAllocated(), text, record.FAppTitle + L" Closing",
                                 MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION);
  }();
  if (answer == IDOK) return;
  canClose = false;
  Hide();
  TrayIcon1->SetVisible(true);
  ui::App().Minimize();
}

void TfrmMain::FormClose() {
  const TProjectItem& record = Project();
  // The page's requests that have not started go with it.
  FRequests->Clear();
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
    // The engine lets go of its files only once the browser is gone.
    Hide();
    WVBrowser1->Stop();
    delete WVBrowser1;
    WVBrowser1 = nullptr;
    delete WVWindowParent1;
    WVWindowParent1 = nullptr;
    Sleep(500);
    DeleteFolderQuietly(EdgeCacheFolder);
  } else if (cleanup.clearCache) {
    WVBrowser1->ClearCache();
  }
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
