// window.web.window: the main window's caption, bounds, state, border and corners.
#include "bridge/namespaces/namespace_files.h"
#include "shell/main_form.h"

namespace qh::bridge {
namespace {

void GetTitle(BridgeCall& call) { call.Reply(Quoted(call.form()->Caption())); }

constexpr OperationRow kOperations[] = {
    {L"web.window.getTitle", GetTitle, FailWith(L"\"\"")},
};

constexpr ScriptItem kScript[] = {
    ScriptFunction{.name = L"window.getTitle", .parameters = L"", .members = {}, .settlement = SettleValue(L"title")},
};

constexpr ScriptBlock kBlocks[] = {{ScriptSection::Window, kScript}};

}  // namespace

extern const NamespaceFile kWindowNamespace{L"window", kOperations, {}, kBlocks};

}  // namespace qh::bridge
