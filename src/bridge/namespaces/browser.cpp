// window.web.browser: the main window's own browser; the page's close hook.
#include "bridge/namespaces/namespace_files.h"

namespace qh::bridge {
namespace {

// The page's close hook, called only when the page has assigned one.
void TriggerCloseQuery(BridgeCall& call) {
  call.Run(
      L"if (typeof window.web !== \"undefined\" && typeof window.web.events !== \"undefined\" && "
      L"typeof window.web.events.onCloseQuery === \"function\") { window.web.events.onCloseQuery(); }");
}

constexpr CommandRow kCommands[] = {
    {L"web.events.triggerCloseQuery", TriggerCloseQuery},
};

}  // namespace

extern const NamespaceFile kBrowserNamespace{L"browser", {}, kCommands, {}};

}  // namespace qh::bridge
