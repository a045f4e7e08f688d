#include "shell/form/namespaces/web_message.h"

#include "shell/form/namespaces/namespace_list.h"

namespace qh::bridge {

void HandleWebMessage(TfrmMain& form, std::wstring_view message, const RunInPage& runInPage) noexcept {
  DispatchWebMessage(message, MainBridgeTables(), &form, runInPage);
}

}  // namespace qh::bridge
