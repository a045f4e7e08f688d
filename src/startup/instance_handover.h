#pragma once
#include <windows.h>

#include <chrono>
#include <string>

#include "startup/instance_control.h"

namespace qh {

// Makes the path a full path against this process's current folder, so that the
// running instance (which may have another current folder) opens the right file.
std::wstring FullPathOf(const std::wstring& path);

// Sends the request to the running instance's main window. The file path is sent
// as a copy-data message that gives up after `timeout` rather than hang on a
// window that does not answer. Returns whether the message was delivered.
bool SendHandOver(HWND target, const HandOverRequest& request,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

enum class MutexOutcome { Created, AlreadyExists, Failed };

// Creates the named one-instance mutex, initially owned, and keeps it in
// SingleInstanceMutex for the life of the process.
MutexOutcome CreateSingleInstanceMutex(const std::wstring& name);
HANDLE SingleInstanceMutex();
// Released and closed just before the program restarts itself.
void ReleaseSingleInstanceMutex();

}  // namespace qh
