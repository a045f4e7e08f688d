#pragma once
#include <windows.h>

#include <chrono>
#include <string>

#include "startup/instance_control.h"

namespace qh {

// How long a second instance waits for the running one to have a window and
// take its request.
inline constexpr std::chrono::seconds kHandOverBound{10};

enum class HandOverResult {
  Taken,
  // Not taken within the bound; the loss is logged.
  Lost,
  // The running instance let go of the one-instance mutex (it ended, or was
  // ending) before it took the request: this process owns the mutex now.
  RunningInstanceGone,
};

// Hands the request to the running instance's main window, found by its class
// name. That window may not exist yet: the running instance holds the
// one-instance mutex from its first step but makes its window later. A closing
// window takes neither a file nor an activation, and its instance lets go of
// the mutex as it ends; meanwhile this process waits on the mutex kept by
// CreateSingleInstanceMutex.
HandOverResult HandOverToRunningWindow(const std::wstring& windowClass, const HandOverRequest& request,
                                       std::chrono::milliseconds bound = kHandOverBound);

enum class MutexOutcome { Created, AlreadyExists, Failed };

// Creates the named one-instance mutex, initially owned, and keeps it in
// SingleInstanceMutex for the life of the process. When it already exists the
// handle is kept unowned, for the hand-over to wait on.
MutexOutcome CreateSingleInstanceMutex(const std::wstring& name);
// The mutex when this process owns it; null otherwise.
HANDLE SingleInstanceMutex();
// Released and closed just before the program restarts itself.
void ReleaseSingleInstanceMutex();
// Takes the mutex back after a restart that did not start. False when another
// instance took it meanwhile: this one must then give way to it. A mutex that
// cannot be made leaves this one to run without one-instance control, as at
// its start.
bool TakeBackSingleInstanceMutex(const std::wstring& name);

}  // namespace qh
