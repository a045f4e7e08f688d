#include "shell/form/namespaces/web_message.h"

#include "shell/form/namespaces/namespace_list.h"

namespace qh::bridge {

void HandleWebMessage(TfrmMain& form, std::wstring_view message, const RunInPage& runInPage,
                      RequestFinished finished) noexcept {
  DispatchWebMessage(message, MainBridgeTables(), &form, runInPage, std::move(finished));
}

}  // namespace qh::bridge
