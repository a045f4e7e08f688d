/*
 * Hands a page's web message to the bridge dispatcher with the main form's pages and tables,
 * swallowing every exception.
 */
#include "bridge/web_message.h"

#include "bridge/namespace_list.h"
#include "shell/main_form.h"

namespace qh::bridge {

void HandleWebMessage(TfrmMain& form, const WebMessage& message, const RunInPage& runInPage) noexcept {
  try {
    DispatchWebMessage(message, form.OwnPages(), MainBridgeTables(), &form, runInPage);
  } catch (...) {
    // Nothing crosses the engine's event.
  }
}

}  // namespace qh::bridge
