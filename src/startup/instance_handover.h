#pragma once
#include <windows.h>

#include <chrono>
#include <string>

#include "startup/instance_control.h"

namespace qh {

// Makes the path a full path against this process's current folder, so that the
// running instance (which may have another current folder) opens the right file.
std::wstring FullPathOf(const std::wstring& path);

// How long a second instance waits for the running one to have a window and
// take its request.
inline constexpr std::chrono::seconds kHandOverBound{10};

// Hands the request to the running instance's main window, found by its class
// name. That window may not exist yet: the running instance holds the
// one-instance mutex from its first step but makes its window later. Returns
// whether it was taken within `bound`; when not, the loss is logged.
bool HandOverToRunningWindow(const std::wstring& windowClass, const HandOverRequest& request,
                             std::chrono::milliseconds bound = kHandOverBound);

enum class MutexOutcome { Created, AlreadyExists, Failed };

// Creates the named one-instance mutex, initially owned, and keeps it in
// SingleInstanceMutex for the life of the process.
MutexOutcome CreateSingleInstanceMutex(const std::wstring& name);
HANDLE SingleInstanceMutex();
// Released and closed just before the program restarts itself.
void ReleaseSingleInstanceMutex();

}  // namespace qh
