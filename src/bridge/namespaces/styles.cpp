// window.web.styles: the visual style of the main window.
#include <windows.h>

#include "bridge/namespaces/namespace_files.h"
#include "bridge/style_answers.h"
#include "ui/style_manager.h"

namespace qh::bridge {
namespace {

void HandleStylesGetStyle(BridgeCall& call) { call.Reply(Quoted(ui::Styles().Active().Name())); }

void HandleStylesListStyles(BridgeCall& call) {
  std::wstring list = L"[";
  for (const std::wstring& name : StyleResourceNames(GetModuleHandleW(nullptr)))
    list += (list.size() > 1 ? L"," : L"") + Quoted(name);
  call.Reply(list + L"]");
}

void HandleStylesGetStyleColors(BridgeCall& call) { call.Reply(StyleColorsLiteral(ui::Styles().Active())); }

constexpr OperationRow kOperations[] = {
    {L"web.styles.getStyle", HandleStylesGetStyle, FailWith(L"\"\"")},
    {L"web.styles.listStyles", HandleStylesListStyles, FailWith(L"[]")},
    {L"web.styles.getStyleColors", HandleStylesGetStyleColors, FailWith(L"null")},
};

constexpr ScriptMember kStyleName[] = {{L"styleName", L"styleName"}};
constexpr ScriptMember kFilePath[] = {{L"filePath", L"filePath"}};

constexpr ScriptItem kScript[] = {
    ScriptFunction{.name = L"styles.getStyle", .parameters = L"", .members = {},
                   .settlement = SettleValue(L"styleName")},
    ScriptFunction{.name = L"styles.setStyle", .parameters = L"styleName", .members = kStyleName,
                   .settlement = SettleValue(L"result")},
    ScriptFunction{.name = L"styles.listStyles", .parameters = L"", .members = {},
                   .settlement = SettleValue(L"styles")},
    ScriptFunction{.name = L"styles.loadStyleFromFile", .parameters = L"filePath", .members = kFilePath,
                   .settlement = SettleValue(L"success")},
    ScriptFunction{.name = L"styles.getStyleColors", .parameters = L"", .members = {},
                   .settlement = SettleValue(L"colors")},
};

constexpr ScriptBlock kBlocks[] = {{ScriptSection::Styles, kScript}};

}  // namespace

extern const NamespaceFile kStylesNamespace{L"styles", kOperations, {}, kBlocks};

}  // namespace qh::bridge
