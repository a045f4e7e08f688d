#pragma once
#include <string_view>

#include "bridge/bridge_call.h"

namespace qh::bridge {

// The main window's web-message handler hands every message here, read as a
// string (a value the page posted as anything else reads as empty text).
// `runInPage` runs a reply statement in the main page; `finished` is told once
// the message has sent its last reply (see DispatchWebMessage). Never throws.
void HandleWebMessage(TfrmMain& form, std::wstring_view message, const RunInPage& runInPage,
                      RequestFinished finished = {}) noexcept;

}  // namespace qh::bridge
