#include "bridge/web_message.h"

#include "bridge/namespace_list.h"

namespace qh::bridge {

void HandleWebMessage(TfrmMain& form, std::wstring_view message, const RunInPage& runInPage) noexcept {
  DispatchWebMessage(message, MainBridgeTables(), &form, runInPage);
}

}  // namespace qh::bridge
