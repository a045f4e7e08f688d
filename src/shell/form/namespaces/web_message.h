#pragma once
#include "bridge/bridge_call.h"
#include "bridge/dispatcher.h"

namespace qh::bridge {

// The main window's request queue hands every message here; the window heard
// it only from one of the application's own pages, judged as it came
// (TfrmMain::WVBrowser1WebMessageReceived). `runInPage` runs a reply statement
// in the main page; `finished` is told once the message has sent its last
// reply (see DispatchWebMessage). Never throws.
void HandleWebMessage(TfrmMain& form, const WebMessage& message, const RunInPage& runInPage,
                      RequestFinished finished = {}) noexcept;
// The same message refused before it ran (RefuseWebMessage).
void RefuseWebMessage(TfrmMain& form, const WebMessage& message, const std::wstring& reason,
                      const RunInPage& runInPage) noexcept;

}  // namespace qh::bridge
