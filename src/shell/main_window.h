#pragma once
#include <memory>

#include "startup/project_manager.h"

namespace qh {

// The main window as far as this build has it: registered under AppInstanceId so
// that a second instance finds it, taking the hand-over messages, and running the
// message loop until it closes. Returns the exit code.
int RunMainWindow(std::unique_ptr<TProjectManager> manager);

}  // namespace qh
