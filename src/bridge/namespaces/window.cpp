// window.web.window: the main window's caption, bounds, state, border and corners.
#include "bridge/namespaces/namespace_files.h"

namespace qh::bridge {
namespace {

constexpr ScriptItem kScript[] = {
    ScriptFunction{.name = L"window.getTitle", .parameters = L"", .members = {}, .settlement = SettleValue(L"title")},
};

constexpr ScriptBlock kBlocks[] = {{ScriptSection::Window, kScript}};

}  // namespace

extern const NamespaceFile kWindowNamespace{L"window", {}, {}, kBlocks};

}  // namespace qh::bridge
