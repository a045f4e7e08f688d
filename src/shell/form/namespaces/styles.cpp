// window.web.styles: the visual style of the main window.
#include <windows.h>

#include <string>
#include <vector>

#include "shell/form/namespaces/namespace_files.h"
#include "bridge/path_resolution.h"
#include "bridge/member_text.h"
#include "common/failure.h"
#include "common/text.h"
#include "shell/form/namespaces/restart_request.h"
#include "shell/form/namespaces/style_answers.h"
#include "common/text_file.h"
#include "shell/form/main_form.h"
#include "ui/style.h"
#include "ui/style_manager.h"

namespace qh::bridge {
namespace {

// The asking page's address, for the restarted program to open again: a
// request of a page left since opens that page, never the one shown now,
// which may be another site.
std::wstring PageAddress(const BridgeCall& call) {
  TfrmMain* form = call.form();
  return form ? form->RequestPageAddress() : std::wstring();
}

void HandleStylesSetStyle(BridgeCall& call) {
  const std::wstring styleName = call.Text("styleName");
  RefuseNul(styleName, "styleName");
  const std::wstring upper = AsciiUpper(styleName);
  if (!TfrmMain::ApplyResourceStyle(upper)) return call.Reply(L"\"\"");
  const std::wstring address = PageAddress(call);
  call.Reply(Quoted(styleName));
  RestartApplicationWith({L"--STYLE", upper, L"--URL", address});
}

// A file whose style the manager holds already would only make that one active
// again: it answers false, as any file that brings no new style.
void HandleStylesLoadStyleFromFile(BridgeCall& call) {
  const std::wstring sent = call.Text("filePath");
  RefuseNul(sent, "filePath");
  // Made full here: the restarted process must find the same file.
  const std::wstring path = ResolveBridgePath(sent);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return call.Reply(L"false");
  const std::optional<std::wstring> text = ReadTextFile(path);
  if (!text) return call.Reply(L"false");
  if (ui::Styles().Find(ui::ParseStyle(*text).Name())) return call.Reply(L"false");
  if (!ui::Styles().LoadFromText(*text)) return call.Reply(L"false");
  const std::wstring address = PageAddress(call);
  call.Reply(L"true");
  RestartApplicationWith({L"--STYLE-FILE", path, L"--URL", address});
}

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
    {L"web.styles.setStyle", HandleStylesSetStyle, FailWith(L"\"\"")},
    {L"web.styles.listStyles", HandleStylesListStyles, FailWith(L"[]")},
    {L"web.styles.loadStyleFromFile", HandleStylesLoadStyleFromFile, FailWith(L"false")},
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
