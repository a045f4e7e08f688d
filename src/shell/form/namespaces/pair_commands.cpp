#include "shell/form/namespaces/pair_commands.h"

#include "shell/form/namespaces/dialog_owner.h"
#include "shell/services/shell_routines.h"

namespace qh::bridge {
namespace {

// The failure's box speaks for the page that asked: none once it has been left.
void OpenWithDefaultBrowser(BridgeCall& call, const std::wstring& address) {
  if (std::optional<INT_PTR> failure = OpenUrlInDefaultBrowser(address))
    ReportOpenUrlFailure(DialogOwner(call.form()), *failure);
}
void OpenInNewBrowserWindow(BridgeCall&, const std::wstring& address) { OpenUrlInNewBrowserWindow(address); }

constexpr PairCommandRow kPairCommands[] = {
    {L"UserMain.OpenWithDefaultBrowser", OpenWithDefaultBrowser},
    {L"UserMain.OpenUrlNewWindow", OpenInNewBrowserWindow},
};

}  // namespace

std::span<const PairCommandRow> PairCommands() { return kPairCommands; }

}  // namespace qh::bridge
