#include "shell/entry.h"

#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>

#include "common/failure.h"
#include "common/log.h"
#include "common/text.h"
#include "dialogs/debug_form.h"
#include "dialogs/dialog_service.h"
#include "browser/loader/loader.h"
#include "shell/form/main_form.h"
#include "shell/form/namespaces/worker_reply.h"
#include "ui/application.h"
#include "ui/ui_thread.h"
#include "startup/app_instance.h"
#include "startup/data_folder.h"
#include "startup/instance_control.h"
#include "startup/instance_handover.h"
#include "startup/library_search.h"
#include "startup/project_manager.h"

namespace qh {
namespace {

constexpr const wchar_t* kProductName = L"Quillhaven";
// The longest the program waits at its end for workers that were cancelled.
constexpr std::chrono::seconds kLongestWorkerWait{5};

// Returns true when this process must end because another instance runs. One
// that ends before it takes the request leaves this process to start as though
// it had been started alone.
bool HandOverToRunningInstance(const TProjectItem& record, const std::vector<std::wstring>& args) {
  switch (CreateSingleInstanceMutex(SingleInstanceMutexName(record.FGUID))) {
    case MutexOutcome::Created:
      return false;
    case MutexOutcome::Failed:
      // A mutex that cannot be made says nothing about other instances: run, but
      // without one-instance control rather than vanish silently.
      return false;
    case MutexOutcome::AlreadyExists:
      break;
  }
  return HandOverToRunningWindow(AppInstanceId(), ChooseHandOver(args)) != HandOverResult::RunningInstanceGone;
}

// A restarted program hands nothing over, but takes the mutex its predecessor
// let go of, so that the instances after it still find one. Another instance
// may have taken it meanwhile (one started while the predecessor closed, or
// waiting for it then): this one then waits for the mutex as a second instance
// does, and hands its activation to that instance instead of running beside it.
// A window opened beside the others ("--NEW-WINDOW", which its restart passes
// on) stays beside them. Returns true when this process must end.
bool RestartGivesWay(const TProjectItem& record, const std::optional<std::wstring>& instanceMode,
                     const std::vector<std::wstring>& args) {
  if (HasNewWindowSwitch(args) || !DecideOneInstance(record.FOneInstance, instanceMode, {})) return false;
  if (CreateSingleInstanceMutex(SingleInstanceMutexName(record.FGUID)) != MutexOutcome::AlreadyExists) return false;
  DebugLog(L"Entry: another instance holds the one-instance lock after the restart");
  return HandOverToRunningWindow(AppInstanceId(), {HandOverRequest::Kind::Activate, {}}) !=
         HandOverResult::RunningInstanceGone;
}

int RunEntrySteps(const std::vector<std::wstring>& args) {
  auto manager = std::make_unique<TProjectManager>();
  if (!manager->LoadProjectFromResource(kSettingsResourceName)) {
    Dialogs().ShowMessage(nullptr, L"Failed to Load Resource Settings!", kProductName,
                          MB_OK | MB_ICONERROR);
    return 0;
  }
  const TProjectItem& record = *manager->FCurrent;
  std::optional<std::wstring> instanceMode = ReadStoredChoice(record.FGUID, L"instance-mode.txt");
  bool oneInstance = DecideOneInstance(record.FOneInstance, instanceMode, args);
  if (oneInstance && HandOverToRunningInstance(record, args)) return 0;
  if (IsRestartCommandLine(args) && RestartGivesWay(record, instanceMode, args)) return 0;
  if (IsCloseRequest(args)) return 0;
  ui::App().SetTitle(kProductName);
  int exitCode = RunMainForm(*manager, args);
  DestroyGlobalLoaderInstance();
  return exitCode;
}

// Work still running when the window is gone is cancelled and waited for a
// while; its answers have no window left to reach and are dropped. A worker
// still running after the wait finds the queue it posts to whole.
void EndRunningWork() {
  bridge::CancelWorkerRequests();
  if (!bridge::WaitForWorkers(kLongestWorkerWait)) DebugLog(L"Entry: a worker still runs at the end");
  ui::EndUiTasks();
}

}  // namespace

int RunEntry(const std::vector<std::wstring>& args) {
  RestrictLibrarySearch();
  int exitCode = 0;
  try {
    exitCode = RunEntrySteps(args);
  } catch (...) {
    Dialogs().ShowMessage(nullptr, DescribeCurrentException(), kProductName, MB_OK | MB_ICONERROR);
  }
  EndRunningWork();
  // The debug output window lives as long as the application, and no longer.
  FreeDebugForm();
  return exitCode;
}

}  // namespace qh
