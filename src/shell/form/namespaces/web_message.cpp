/*
 * Passes the main window's bridge messages to the shared dispatcher, with the main bridge tables
 * and the form as the call's window; a message either runs, with `finished` moved along, or is
 * refused with a reason.
 */
#include "shell/form/namespaces/web_message.h"

#include "shell/form/main_form.h"
#include "shell/form/namespaces/namespace_list.h"

namespace qh::bridge {

void HandleWebMessage(TfrmMain& form, const WebMessage& message, const RunInPage& runInPage,
                      RequestFinished finished) noexcept {
  try {
    DispatchWebMessage(message, MainBridgeTables(), &form, runInPage, std::move(finished));
  } catch (...) {
    // Nothing crosses the engine's event.
  }
}

void RefuseWebMessage(TfrmMain& form, const WebMessage& message, const std::wstring& reason,
                      const RunInPage& runInPage) noexcept {
  RefuseWebMessage(message, MainBridgeTables(), reason, &form, runInPage);
}

}  // namespace qh::bridge
