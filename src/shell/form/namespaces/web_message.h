#pragma once
#include "bridge/bridge_call.h"
#include "bridge/dispatcher.h"

namespace qh::bridge {

// The main window's web-message handler hands every message here. Only the
// application's own pages are heard (TfrmMain::OwnPages). `runInPage` runs a
// reply statement in the main page; `finished` is told once the message has
// sent its last reply (see DispatchWebMessage). Never throws.
void HandleWebMessage(TfrmMain& form, const WebMessage& message, const RunInPage& runInPage,
                      RequestFinished finished = {}) noexcept;

}  // namespace qh::bridge
