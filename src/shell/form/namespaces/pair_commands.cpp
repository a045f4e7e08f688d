#include "shell/form/namespaces/pair_commands.h"

#include "shell/services/shell_routines.h"

namespace qh::bridge {
namespace {

void OpenWithDefaultBrowser(BridgeCall&, const std::wstring& address) { OpenUrlInDefaultBrowser(address); }
void OpenInNewBrowserWindow(BridgeCall&, const std::wstring& address) { OpenUrlInNewBrowserWindow(address); }

constexpr PairCommandRow kPairCommands[] = {
    {L"UserMain.OpenWithDefaultBrowser", OpenWithDefaultBrowser},
    {L"UserMain.OpenUrlNewWindow", OpenInNewBrowserWindow},
};

}  // namespace

std::span<const PairCommandRow> PairCommands() { return kPairCommands; }

}  // namespace qh::bridge
