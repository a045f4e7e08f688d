// window.web.window: the main window's caption, bounds, state, border and corners.
#include "bridge/namespaces/namespace_files.h"
#include "shell/main_form.h"

namespace qh::bridge {
namespace {

void GetTitle(BridgeCall& call) { call.Reply(Quoted(call.form()->Caption())); }

constexpr OperationRow kOperations[] = {
    {L"web.window.getTitle", GetTitle, FailWith(L"\"\"")},
};

// A setter sends an option only when it is truthy in the page; 0, "" and false
// send the default, so a width of 0 becomes 800.
constexpr ScriptMember kTitle[] = {{L"title", L"options.title || \"\""}};
constexpr ScriptMember kSize[] = {
    {L"top", L"options.top || 0"},
    {L"left", L"options.left || 0"},
    {L"width", L"options.width || 800"},
    {L"height", L"options.height || 600"},
};
constexpr ScriptMember kState[] = {{L"state", L"options.state || \"normal\""}};
constexpr ScriptMember kBorder[] = {{L"border", L"options.border || \"sizeable\""}};
constexpr ScriptMember kCorners[] = {{L"corners", L"options.corners || \"off\""}};

constexpr ScriptItem kScript[] = {
    ScriptFunction{.name = L"window.getTitle", .parameters = L"", .members = {}, .settlement = SettleValue(L"title")},
    ScriptFunction{.name = L"window.setTitle", .parameters = L"options", .members = kTitle,
                   .settlement = SettleValue(L"result")},
    ScriptFunction{.name = L"window.getSize", .parameters = L"", .members = {}, .settlement = SettleValue(L"size")},
    ScriptFunction{.name = L"window.setSize", .parameters = L"options", .members = kSize,
                   .settlement = SettleValue(L"result")},
    ScriptFunction{.name = L"window.getState", .parameters = L"", .members = {}, .settlement = SettleValue(L"state")},
    ScriptFunction{.name = L"window.setState", .parameters = L"options", .members = kState,
                   .settlement = SettleValue(L"result")},
    ScriptFunction{.name = L"window.getBorder", .parameters = L"", .members = {}, .settlement = SettleValue(L"border")},
    ScriptFunction{.name = L"window.setBorder", .parameters = L"options", .members = kBorder,
                   .settlement = SettleValue(L"result")},
    ScriptFunction{.name = L"window.getRoundedCorners", .parameters = L"", .members = {},
                   .settlement = SettleValue(L"corners")},
    ScriptFunction{.name = L"window.setRoundedCorners", .parameters = L"options", .members = kCorners,
                   .settlement = SettleValue(L"result")},
};

constexpr ScriptBlock kBlocks[] = {{ScriptSection::Window, kScript}};

}  // namespace

extern const NamespaceFile kWindowNamespace{L"window", kOperations, {}, kBlocks};

}  // namespace qh::bridge
