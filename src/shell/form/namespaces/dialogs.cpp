// window.web.dialogs: file, folder, message and prompt dialogs.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/form/namespaces/dialog_owner.h"
#include "shell/form/namespaces/namespace_files.h"
#include "common/failure.h"
#include "common/json.h"
#include "common/log.h"
#include "common/text.h"
#include "dialogs/dialog_service.h"
#include "seams/launch_service.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/font.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/panel.h"

namespace qh::bridge {
namespace {

// --- The file and folder dialogs. ---

FileDialogRequest FileRequest(const BridgeCall& call, std::wstring_view title) {
  FileDialogRequest request;
  // The owner is taken first, so a request from a page that has been left fails before any member
  // is read.
  request.owner = DialogOwner(call.form());
  request.title = call.TextOr("title", title);
  request.fileName = call.TextOr("fileName");
  // The default filter is a single pair, a name and a pattern split by a bar.
  request.filter = call.TextOr("fileTypes", L"All Files|*.*");
  request.filterIndex = 1;
  return request;
}

// The page reads this single-quoted text with JSON.parse: each backslash of a
// path is doubled for JSON and doubled again for the literal. The names come
// from the file system, which may allow quotes and line breaks in them: the
// JSON writer writes the array and the one string escaping quotes it.
std::wstring MultiSelectText(const std::vector<std::wstring>& paths) {
  // For the one path C:\x, the JSON is ["C:\\x"], and the single-quoted literal then holds four
  // backslashes, which the page's JSON.parse turns back into one.
  json::Value array = json::Value::Array();
  for (const std::wstring& path : paths) array.Push(json::Value::String(path));
  return SingleQuoted(Utf8ToWide(json::Write(array)));
}

void HandleDialogsOpenFile(BridgeCall& call) {
  // Declared outside the try so that the catch can pick the answer the page expects. If reading
  // the member throws, it stays false and the page gets an empty string.
  bool multiSelect = false;
  try {
    multiSelect = call.BooleanOr("multiSelect", false);
    FileDialogRequest request = FileRequest(call, L"Open File");
    request.multiSelect = multiSelect;
    const std::vector<std::wstring> paths = Dialogs().OpenFiles(request);
    // A cancelled dialog gives no paths. The text '[]' is a non-empty string, so the page's
    // settlement parses it to an empty array.
    if (paths.empty()) return call.Reply(multiSelect ? L"'[]'" : L"\"\"");
    call.Reply(multiSelect ? MultiSelectText(paths) : Quoted(paths.front()));
  } catch (const std::exception&) {
    call.Reply(multiSelect ? L"'[]'" : L"\"\"");
  }
}

void HandleDialogsSaveFile(BridgeCall& call) {
  FileDialogRequest request = FileRequest(call, L"Save File");
  request.defaultExt = call.TextOr("defaultExt");
  // The overwrite prompt is on unless the page turns it off. The page script also sends true when
  // the option is unset.
  request.overwritePrompt = call.BooleanOr("overwritePrompt", true);
  const std::optional<std::wstring> path = Dialogs().SaveFile(request);
  // No path, as on cancel, answers an empty string.
  call.Reply(Quoted(path.value_or(L"")));
}

void HandleDialogsSelectFolder(BridgeCall& call) {
  const std::optional<std::wstring> folder =
      Dialogs().SelectFolder({.owner = DialogOwner(call.form()), .title = call.TextOr("title", L"Select Folder")});
  call.Reply(Quoted(folder.value_or(L"")));
}

// --- The task dialog. ---

struct NamedValue {
  std::wstring_view name;
  int value;
};

// These are the icon names the page may use. An unknown name gives the fallback 0, which is cast
// to the icon as it stands.
constexpr NamedValue kIcons[] = {
    {L"info", static_cast<int>(TaskDialogIcon::Information)},
    {L"warning", static_cast<int>(TaskDialogIcon::Warning)},
    {L"error", static_cast<int>(TaskDialogIcon::Error)},
    {L"shield", static_cast<int>(TaskDialogIcon::Shield)},
};
// Each set is an OR of the task dialog's common-button flags.
constexpr NamedValue kButtonSets[] = {
    {L"okcancel", TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON},
    {L"yesno", TDCBF_YES_BUTTON | TDCBF_NO_BUTTON},
    {L"yesnocancel", TDCBF_YES_BUTTON | TDCBF_NO_BUTTON | TDCBF_CANCEL_BUTTON},
    {L"retrycancel", TDCBF_RETRY_BUTTON | TDCBF_CANCEL_BUTTON},
};
// "ok" is not listed, yet it still gives IDOK, because IDOK is also the fallback for an unknown or
// absent name.
constexpr NamedValue kDefaultButtons[] = {
    {L"cancel", IDCANCEL}, {L"no", IDNO}, {L"retry", IDRETRY}, {L"yes", IDYES}, {L"close", IDCLOSE},
};
constexpr NamedValue kTaskResults[] = {
    {L"ok", IDOK}, {L"cancel", IDCANCEL}, {L"retry", IDRETRY}, {L"yes", IDYES}, {L"no", IDNO}, {L"close", IDCLOSE},
};

// The match ignores ASCII case and the first matching row wins: "YesNo" finds the yesno row.
int Lookup(std::span<const NamedValue> table, std::wstring_view name, int fallback) {
  for (const NamedValue& row : table)
    if (EqualsIgnoreAsciiCase(row.name, name)) return row.value;
  return fallback;
}

// A known id answers its name. Any other, such as a custom button's 100, answers its number as
// text.
std::wstring TaskDialogResultName(int result) {
  for (const NamedValue& row : kTaskResults)
    if (row.value == result) return std::wstring(row.name);
  return std::to_wstring(result);
}

// A page's id for a command link. One beyond 32 bits would be cut to another
// id, and one of a common button's would answer as that button ("ok", "cancel").
int CustomButtonId(int64_t id) {
  // For example, 4294967297 does not fit in 32 bits, and 2 is IDCANCEL's id; both are refused.
  if (id < INT32_MIN || id > INT32_MAX) throw Failure(L"Button id " + std::to_wstring(id) + L" is out of range");
  for (const NamedValue& row : kTaskResults)
    if (row.value == id) throw Failure(L"Button id " + std::to_wstring(id) + L" is a common button's");
  return static_cast<int>(id);
}

// More command links than a screen shows one under the other would cost the
// window a dialog it cannot show whole, however many the page sends.
constexpr size_t kMostCustomButtons = 32;

// Command links from the page's JSON text: an array of objects.
void AddCustomButtons(TaskDialogRequest& request, const std::wstring& text) {
  const std::optional<json::Value> parsed = json::Parse(WideToUtf8(text));
  if (!parsed || !parsed->IsArray()) throw Failure(L"customButtons is not a JSON array");
  // The count is checked before any element is read, so an oversized array is refused whole.
  if (parsed->Items().size() > kMostCustomButtons)
    throw Failure(L"customButtons holds " + std::to_wstring(parsed->Items().size()) +
                  L" buttons; a dialog shows at most " + std::to_wstring(kMostCustomButtons));
  int position = 0;
  for (const json::Value& element : parsed->Items()) {
    if (!element.IsObject()) throw Failure(L"An element of customButtons is not an object");
    // Each element is read through a BridgeCall over that object, so the same typed readers and
    // defaults apply to it.
    const BridgeCall reader(&element, {}, nullptr, {});
    // An element without an id gets 100 plus its position: the third element, at position 2, gets
    // 102.
    const int id = CustomButtonId(reader.IntegerOr("id", 100 + position));
    request.customButtons.push_back({id, reader.TextOr("text", L"Button")});
    // When several elements say default, the last one read wins.
    if (reader.BooleanOr("default", false)) request.defaultButton = id;
    ++position;
  }
  request.commandLinks = true;
  // OK and Cancel are shown beside the links. The default stays IDOK unless an element marked
  // itself as the default.
  request.commonButtons = TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON;
}

// The page writes the dialog's text, links included: a link opens only a web
// page or a new mail, never a program, a file or a folder.
bool IsOpenableLink(std::wstring_view address) {
  for (std::wstring_view scheme : {L"http://", L"https://", L"mailto:"})
    if (address.size() >= scheme.size() && EqualsIgnoreAsciiCase(address.substr(0, scheme.size()), scheme))
      return true;
  return false;
}

void HandleDialogsMessage(BridgeCall& call) {
  TaskDialogRequest request;
  request.owner = DialogOwner(call.form());
  request.caption = call.TextOr("title");
  request.heading = call.TextOr("heading");
  request.content = call.TextOr("content");
  request.footer = call.TextOr("footer");
  request.verificationText = call.TextOr("checkbox");
  // An absent icon reads as "none", which no row names, so it takes the fallback 0.
  request.icon = static_cast<TaskDialogIcon>(Lookup(kIcons, call.TextOr("icon", L"none"), 0));
  request.defaultButton = IDOK;
  // A non-empty customButtons text takes the place of the buttons and defaultButton members, which
  // are then not read.
  if (const std::wstring custom = call.TextOr("customButtons"); !custom.empty()) {
    AddCustomButtons(request, custom);
  } else {
    request.commonButtons = Lookup(kButtonSets, call.TextOr("buttons", L"ok"), TDCBF_OK_BUTTON);
    request.defaultButton = Lookup(kDefaultButtons, call.TextOr("defaultButton"), IDOK);
  }
  request.allowCancel = true;
  // This runs for a clicked link in the dialog's text. A refused address is only written to the
  // debug log, through PageTextForLog.
  request.onHyperlink = [](const std::wstring& address) {
    if (!IsOpenableLink(address)) return DebugLog(L"Task dialog link not opened: " + PageTextForLog(address));
    Launcher().Launch({.verb = L"open", .file = address, .show = SW_SHOWNORMAL});
  };
  const TaskDialogResult result = Dialogs().ShowTaskDialog(request);
  // The reply is script that builds a JSON text, which kMessageSettlement parses into an object.
  // The button name is escaped before it goes into the string.
  call.Reply(L"JSON.stringify({\"button\":\"" + Escape(TaskDialogResultName(result.button)) + L"\",\"checked\":" +
             (result.verificationChecked ? L"true" : L"false") + L"})");
}

// --- The prompt: a small form built for each request. ---

struct PromptButton {
  std::wstring_view caption;
  int result;
  bool isDefault;
  bool isCancel;
};

constexpr PromptButton kOk[] = {{L"OK", ui::mrOk, true, false}};
constexpr PromptButton kYesNo[] = {{L"Yes", ui::mrYes, true, false}, {L"No", ui::mrNo, false, true}};
constexpr PromptButton kYesNoCancel[] = {
    {L"Yes", ui::mrYes, true, false}, {L"No", ui::mrNo, false, false}, {L"Cancel", ui::mrCancel, false, true}};
constexpr PromptButton kRetryCancel[] = {{L"Retry", ui::mrRetry, true, false}, {L"Cancel", ui::mrCancel, false, true}};
constexpr PromptButton kOkCancel[] = {{L"OK", ui::mrOk, true, false}, {L"Cancel", ui::mrCancel, false, true}};

struct PromptButtonSet {
  std::wstring_view name;
  std::span<const PromptButton> buttons;
};
constexpr PromptButtonSet kPromptButtonSets[] = {
    {L"ok", kOk}, {L"yesno", kYesNo}, {L"yesnocancel", kYesNoCancel}, {L"retrycancel", kRetryCancel},
};

std::vector<PromptButton> PromptButtons(const std::wstring& button, const std::wstring& buttons) {
  // A single caption from the page wins over the set name. That button answers as OK and comes
  // with a Cancel button.
  if (!button.empty()) return {{button, ui::mrOk, true, false}, {L"Cancel", ui::mrCancel, false, true}};
  for (const PromptButtonSet& set : kPromptButtonSets)
    if (EqualsIgnoreAsciiCase(set.name, buttons)) return {set.buttons.begin(), set.buttons.end()};
  // Unknown names, and "okcancel", which kPromptButtonSets does not list, get OK and Cancel.
  return {std::begin(kOkCancel), std::end(kOkCancel)};
}

// Every result not listed, mrCancel included, reads as cancel.
std::wstring PromptResultName(int result) {
  switch (result) {
    case ui::mrOk: return L"ok";
    case ui::mrRetry: return L"retry";
    case ui::mrYes: return L"yes";
    case ui::mrNo: return L"no";
    default: return L"cancel";
  }
}

// This is the character shown in place of each typed one. L'\0' as the password character shows
// the text plainly.
constexpr wchar_t kMask = L'\u25CF';

// Buttons are placed right-aligned in a row. At 96 DPI, with two buttons on a panel 400 wide, they
// sit at 206 and 299, each 85 wide, 8 apart and 16 from the right edge.
void AddPromptButton(ui::Panel& panel, const PromptButton& button, int index, int count) {
  auto* control = new ui::Button(&panel);
  control->SetParent(&panel);
  const int step = panel.Scaled(93);
  control->SetBounds(panel.Width() - step * (count - index) - panel.Scaled(8), panel.Scaled(8), panel.Scaled(85),
                     panel.Scaled(28));
  control->SetCaption(std::wstring(button.caption));
  control->SetModalResult(button.result);
  control->SetDefault(button.isDefault);
  control->SetCancel(button.isCancel);
  control->SetTabStop(true);
}

void HandleDialogsPrompt(BridgeCall& call) {
  const bool password = call.BooleanOr("password", false);
  // The owner is taken before anything is built, so a page that has been left throws first, and
  // the row's failure text answers as a cancel with the reason.
  ui::Form* owner = DialogOwnerForm(call.form());
  // The form lives only for this request. The reply reads the edit's text before the form goes at
  // the end of the handler.
  auto form = std::make_unique<ui::Form>(owner);
  form->SetBorderStyle(ui::BorderStyle::Single);
  form->SetCaption(call.TextOr("caption", L"Prompt"));
  ui::Font font;
  font.SetName(L"Segoe UI");
  font.SetSize(10);
  form->SetFont(font);
  form->SetFormStyle(ui::FormStyle::StayOnTop);
  // Without an owner, all border icons are the starting point. Minimize and maximize are removed
  // either way.
  form->SetBorderIcons((owner ? owner->BorderIcons() : ui::kAllBorderIcons) & ~(ui::biMinimize | ui::biMaximize));
  if (owner) form->SetIcon(owner->Icon());
  form->SetPlacement(owner ? ui::Placement::OwnerFormCenter : ui::Placement::ScreenCenter);
  form->SetBounds(form->Scaled(ui::Bounds{0, 0, 420, 200}));
  form->Handle();
  // Designed at 96 DPI, placed at the form's.
  auto at = [&form](int designSize) { return form->Scaled(designSize); };
  // Controls span the client width less 16 design units on each side.
  const int width = form->ClientWidth() - at(32);

  auto* label = new ui::Label(form.get());
  label->SetParent(form.get());
  label->SetAutoSize(false);
  label->SetWordWrap(false);
  label->SetBounds(at(16), at(16), width, at(20));
  label->SetCaption(call.TextOr("message"));

  auto* edit = new ui::Edit(form.get());
  edit->SetName(L"edtValue");
  edit->SetParent(form.get());
  // Vertical layout at 96 DPI: the label takes 16 to 36 and the edit starts at 48 and ends at 73,
  // so below is 89. With the password box, that box sits at 81 to 101 and below becomes 113.
  edit->SetBounds(at(16), label->Top() + label->Height() + at(12), width, at(25));
  edit->SetText(call.TextOr("value"));
  edit->SetTabStop(true);
  int below = edit->Top() + edit->Height() + at(16);
  if (password) {
    edit->SetPasswordChar(kMask);
    auto* show = new ui::CheckBox(form.get());
    show->SetName(L"chkShowPassword");
    show->SetParent(form.get());
    show->SetBounds(at(16), edit->Top() + edit->Height() + at(8), width, at(20));
    show->SetCaption(L"Show password as plain text");
    show->SetTabStop(true);
    // Checking the box shows the text as typed, and unchecking it masks the text again.
    show->OnClick = [show, edit](ui::Control&) { edit->SetPasswordChar(show->Checked() ? L'\0' : kMask); };
    below = show->Top() + show->Height() + at(12);
  }

  auto* panel = new ui::Panel(form.get());
  panel->SetParent(form.get());
  panel->SetBevelOuter(ui::Bevel::None);
  panel->SetShowCaption(false);
  panel->SetBounds(0, below, form->ClientWidth(), at(44));
  const std::vector<PromptButton> buttons = PromptButtons(call.TextOr("button"), call.TextOr("buttons", L"okcancel"));
  for (size_t i = 0; i < buttons.size(); ++i)
    AddPromptButton(*panel, buttons[i], static_cast<int>(i), static_cast<int>(buttons.size()));
  // The new height is the form's frame and caption overhead, plus the content down to below, plus
  // the 44-unit button panel.
  form->SetHeight(form->Height() - form->ClientHeight() + below + at(44));

  // This waits until a button with a modal result, or the form's close, ends the dialog.
  const int result = Dialogs().ShowModal(*form);
  call.Reply(L"JSON.stringify({\"button\":\"" + PromptResultName(result) + L"\",\"value\":\"" +
             Escape(edit->Text(), Escaping::LineFolding) + L"\"})");
}

constexpr OperationRow kOperations[] = {
    {L"web.dialogs.openFile", HandleDialogsOpenFile, FailWith(L"\"\"")},
    {L"web.dialogs.saveFile", HandleDialogsSaveFile, FailWith(L"\"\"")},
    {L"web.dialogs.selectFolder", HandleDialogsSelectFolder, FailWith(L"\"\"")},
    // A failure answers as a cancelled dialog, with the reason beside it.
    {L"web.dialogs.message", HandleDialogsMessage,
     FailWithMessage(L"JSON.stringify({\"button\":\"cancel\",\"checked\":false,\"error\":", L"})")},
    {L"web.dialogs.prompt", HandleDialogsPrompt,
     FailWithMessage(L"JSON.stringify({\"button\":\"cancel\",\"value\":\"\",\"error\":", L"})")},
};

// --- Page script. ---

constexpr std::wstring_view kOptions[] = {L"options = options || {};"};
// Each expression fills a request member from the page's options, with the same defaults the
// handlers fall back on.
constexpr ScriptMember kSaveFile[] = {
    {L"title", L"options.title || \"Save File\""},
    {L"fileName", L"options.fileName || \"\""},
    {L"fileTypes", L"options.fileTypes || \"All Files|*.*\""},
    {L"defaultExt", L"options.defaultExt || \"\""},
    {L"overwritePrompt", L"options.overwritePrompt !== undefined ? options.overwritePrompt : true"},
};
constexpr ScriptMember kOpenFile[] = {
    {L"title", L"options.title || \"Open File\""},
    {L"fileName", L"options.fileName || \"\""},
    {L"fileTypes", L"options.fileTypes || \"All Files|*.*\""},
    {L"multiSelect", L"options.multiSelect ? true : false"},
};
constexpr ScriptMember kSelectFolder[] = {{L"title", L"options.title || \"Select Folder\""}};
constexpr ScriptMember kMessage[] = {
    {L"title", L"options.title || \"\""},
    {L"heading", L"options.heading || \"\""},
    {L"content", L"options.content || \"\""},
    {L"icon", L"options.icon || \"none\""},
    {L"buttons", L"options.buttons || \"ok\""},
    {L"defaultButton", L"options.defaultButton || \"\""},
    {L"checkbox", L"options.checkbox || \"\""},
    {L"footer", L"options.footer || \"\""},
    {L"customButtons", L"options.customButtons ? JSON.stringify(options.customButtons) : \"\""},
};
constexpr ScriptMember kPrompt[] = {
    {L"caption", L"options.caption || \"Prompt\""},
    {L"message", L"options.message || \"\""},
    {L"value", L"options.value || \"\""},
    {L"password", L"options.password || false"},
    {L"buttons", L"options.buttons || \"okcancel\""},
    {L"button", L"options.button || \"\""},
};
// Only a multi-select reply is JSON text. An empty reply resolves as an empty array, so a cancel
// never reaches JSON.parse.
constexpr std::wstring_view kOpenSettlement[] = {
    L"if (options.multiSelect) {",
    L"  resolve(result ? JSON.parse(result) : []);",
    L"} else {",
    L"  resolve(result);",
    L"}",
};
// A reply that is not JSON still settles, as a cancel, so the page's promise resolves and never
// rejects.
constexpr std::wstring_view kMessageSettlement[] = {
    L"try {",
    L"  resolve(JSON.parse(result));",
    L"} catch (e) {",
    L"  resolve({ button: \"cancel\", checked: false });",
    L"}",
};
constexpr std::wstring_view kPromptSettlement[] = {
    L"try {",
    L"  resolve(JSON.parse(result));",
    L"} catch (e) {",
    L"  resolve({ button: \"cancel\", value: \"\" });",
    L"}",
};

// The prelude makes options an object before the members read it, so each function may be called
// with no argument.
constexpr ScriptItem kScript[] = {
    ScriptFunction{.name = L"dialogs.saveFile", .parameters = L"options", .members = kSaveFile,
                   .settlement = SettleValue(L"result"), .prelude = kOptions},
    ScriptFunction{.name = L"dialogs.openFile", .parameters = L"options", .members = kOpenFile,
                   .settlement = SettleCustom(L"result", kOpenSettlement), .prelude = kOptions},
    ScriptFunction{.name = L"dialogs.selectFolder", .parameters = L"options", .members = kSelectFolder,
                   .settlement = SettleValue(L"result"), .prelude = kOptions},
    ScriptFunction{.name = L"dialogs.message", .parameters = L"options", .members = kMessage,
                   .settlement = SettleCustom(L"result", kMessageSettlement), .prelude = kOptions},
    ScriptFunction{.name = L"dialogs.prompt", .parameters = L"options", .members = kPrompt,
                   .settlement = SettleCustom(L"result", kPromptSettlement), .prelude = kOptions},
};

constexpr ScriptBlock kBlocks[] = {{ScriptSection::Dialogs, kScript}};

}  // namespace

extern const NamespaceFile kDialogsNamespace{L"dialogs", kOperations, {}, kBlocks};

}  // namespace qh::bridge
