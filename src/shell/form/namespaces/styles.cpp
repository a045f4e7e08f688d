// window.web.styles: the visual style of the main window.
#include <windows.h>

#include <string>
#include <vector>

#include "shell/form/namespaces/namespace_files.h"
#include "bridge/file_operations.h"
#include "bridge/page_data_limit.h"
#include "bridge/path_resolution.h"
#include "bridge/member_text.h"
#include "common/failure.h"
#include "common/log.h"
#include "common/path_text.h"
#include "common/text.h"
#include "shell/form/namespaces/restart_request.h"
#include "shell/form/namespaces/style_answers.h"
#include "shell/form/namespaces/worker_reply.h"
#include "common/text_file.h"
#include "shell/form/main_form.h"
#include "ui/style.h"
#include "ui/style_manager.h"

namespace qh::bridge {
namespace {

// The asking page's address, for the restarted program to open again: a
// request of a page left since opens that page, never the one shown now,
// which may be another site. Known only while the request runs: work that
// answers later takes it before it starts.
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
// again: it answers false, as any file that brings no new style. The file is
// read and parsed on a worker, with the page's limit, so that neither a large
// file nor one on a share that does not answer holds the window.
void HandleStylesLoadStyleFromFile(BridgeCall& call) {
  const std::wstring sent = call.Text("filePath");
  RefuseNul(sent, "filePath");
  // Made full here: the restarted process must find the same file.
  const std::wstring path = ResolveBridgePath(sent);
  const std::wstring address = PageAddress(call);
  AnswerFromWorker(call, [path, address](const PagePoster&, const WorkCancel& cancel) -> WorkerAnswer {
    if (!FileExists(path)) return [](BridgeCall& later) { later.Reply(L"false"); };
    std::wstring text;
    try {
      text = DecodeTextBytes(ReadWholeFile(path, StopOn(cancel), kLongestBodyForPage));
    } catch (const Failure& failure) {
      // The reply is a bare false: the reason, which names the page's path, goes to the log.
      DebugLog(L"Style file not loaded: " + PageTextForLog(failure.message()));
      throw;
    }
    return [path, address, style = ui::ParseStyle(text)](BridgeCall& later) {
      if (ui::Styles().Find(style.Name())) return later.Reply(L"false");
      ui::Styles().Activate(style);
      later.Reply(L"true");
      RestartApplicationWith({L"--STYLE-FILE", path, L"--URL", address});
    };
  });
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
