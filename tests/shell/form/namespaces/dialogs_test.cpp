/*
 * Drives web.dialogs requests through the bridge test helpers, with AnsweringDialogs taking the
 * place of the system dialogs. Each test installs handlers that record the request they were given
 * and return a scripted answer. The test then compares the dispatched statements with expectations
 * built by Reply. The shared `asked` and `answer` variables are overwritten on every dispatch, so
 * each check reads the request of the latest dispatch. The tests cover file, save and folder
 * dialogs, the task dialog's fields, links, button ids and count limits, and the prompt form.
 */
#include <gtest/gtest.h>

#include "shell/form/namespaces/bridge_requests.h"
#include "support/answering_dialogs.h"
#include "support/recording_launcher.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/form.h"

namespace qh::bridge {
namespace {

using test::Dispatch;
using test::Reply;
using test::Raw;
using test::Request;

// For example, Choice(L"yes", true) gives
// window.cb(JSON.stringify({"button":"yes","checked":true}));.
std::wstring Choice(std::wstring_view button, bool checked) {
  return Reply(L"JSON.stringify({\"button\":\"" + std::wstring(button) + L"\",\"checked\":" +
               (checked ? L"true" : L"false") + L"})");
}

TEST(DialogsTest, FileAndFolderDialogs) {
  qh::test::AnsweringDialogs dialogs;
  FileDialogRequest asked;
  // The apostrophe in the second name exercises escaping inside the page's single-quoted literal.
  std::vector<std::wstring> chosen = {L"C:\\a\\x.txt", L"C:\\b\\y's.txt"};
  dialogs.onOpenFiles = [&](const FileDialogRequest& request) {
    asked = request;
    return chosen;
  };
  // The page's single-quoted literal holds JSON whose backslashes stand doubled
  // (the script's test evaluates such replies with quotes and line breaks in
  // the names).
  EXPECT_EQ(Dispatch(Request("web.dialogs.openFile", {Raw("multiSelect", L"true")})),
            std::vector{Reply(L"'[\"C:\\\\\\\\a\\\\\\\\x.txt\",\"C:\\\\\\\\b\\\\\\\\y\\'s.txt\"]'")});
  // With no title or fileTypes given, the dialog falls back to these defaults.
  EXPECT_EQ(asked.title, L"Open File");
  EXPECT_EQ(asked.filter, L"All Files|*.*");
  EXPECT_TRUE(asked.multiSelect);
  // Without multiSelect only the first chosen path comes back, as a plain JSON string.
  EXPECT_EQ(Dispatch(Request("web.dialogs.openFile", {{"title", L"Pick"}, {"fileTypes", L"Text|*.txt"}})),
            std::vector{Reply(L"\"C:\\\\a\\\\x.txt\"")});
  EXPECT_EQ(asked.title, L"Pick");
  EXPECT_FALSE(asked.multiSelect);
  // With nothing chosen, a multi-select answer is '[]' and a single one is "".
  chosen.clear();
  EXPECT_EQ(Dispatch(Request("web.dialogs.openFile", {Raw("multiSelect", L"true")})), std::vector{Reply(L"'[]'")});
  EXPECT_EQ(Dispatch(Request("web.dialogs.openFile")), std::vector{Reply(L"\"\"")});
  // "maybe" yields "" rather than '[]', so a non-boolean multiSelect is read as single selection.
  EXPECT_EQ(Dispatch(Request("web.dialogs.openFile", {Raw("multiSelect", L"\"maybe\"")})), std::vector{Reply(L"\"\"")});

  dialogs.onSaveFile = [&](const FileDialogRequest& request) {
    asked = request;
    // The saved path holds quotes, so the reply escapes both its backslashes and its quotes once,
    // as a JSON string.
    return std::optional<std::wstring>(L"C:\\s\\\"q\".txt");
  };
  EXPECT_EQ(Dispatch(Request("web.dialogs.saveFile", {{"defaultExt", L"txt"}, Raw("overwritePrompt", L"false")})),
            std::vector{Reply(L"\"C:\\\\s\\\\\\\"q\\\".txt\"")});
  EXPECT_EQ(asked.title, L"Save File");
  EXPECT_EQ(asked.defaultExt, L"txt");
  EXPECT_FALSE(asked.overwritePrompt);
  EXPECT_EQ(Dispatch(Request("web.dialogs.selectFolder")), std::vector{Reply(L"\"\"")});
  // The folder dialog is logged under its default caption.
  EXPECT_EQ(dialogs.asked.back(), L"FOLDERDIALOG: Select Folder");
  // Without a callback no dialog shows.
  const size_t shown = dialogs.asked.size();
  // With no callbackId the dispatch yields no statements, and the log size shows no dialog was
  // asked for.
  EXPECT_TRUE(Dispatch(Request("web.dialogs.selectFolder", {}, nullptr)).empty());
  EXPECT_EQ(dialogs.asked.size(), shown);
}

TEST(DialogsTest, TaskDialogFieldsAndAnswers) {
  qh::test::AnsweringDialogs dialogs;
  TaskDialogRequest asked;
  TaskDialogResult answer;
  dialogs.onTaskDialog = [&](const TaskDialogRequest& request) {
    asked = request;
    return answer;
  };
  // IDYES with the checkbox ticked must answer as button "yes", checked true.
  answer = {IDYES, true};
  EXPECT_EQ(Dispatch(Request("web.dialogs.message", {{"title", L"T"}, {"heading", L"H"}, {"content", L"<a href=\"x\">x</a>"}, {"icon", L"WARNING"}, {"buttons", L"YesNo"}, {"defaultButton", L"No"}, {"checkbox", L"Again"}, {"footer", L"F"}})),
            std::vector{Choice(L"yes", true)});
  // The request's strings map onto the dialog: WARNING becomes the warning icon, YesNo becomes the
  // yes and no flags, No becomes IDNO, and checkbox becomes the verification text.
  EXPECT_EQ(asked.caption, L"T");
  EXPECT_EQ(asked.heading, L"H");
  EXPECT_EQ(asked.footer, L"F");
  EXPECT_EQ(asked.verificationText, L"Again");
  EXPECT_EQ(asked.icon, TaskDialogIcon::Warning);
  EXPECT_EQ(asked.commonButtons, TDCBF_YES_BUTTON | TDCBF_NO_BUTTON);
  EXPECT_EQ(asked.defaultButton, IDNO);
  EXPECT_TRUE(asked.allowCancel);
  // The content holds a link, so a link handler must be present.
  ASSERT_TRUE(asked.onHyperlink);
  // A link in the page's text opens a web page or a new mail, nothing else.
  {
    qh::test::RecordingLauncher launcher;
    const struct {
      const wchar_t* address;
      bool opened;
    } links[] = {
        {L"https://example.com/a?b=c", true},   {L"HTTP://example.com", true},
        {L"mailto:someone@example.com", true},  {L"file:///C:/Windows/System32/calc.exe", false},
        {L"C:\\Windows\\System32\\calc.exe", false}, {L"\\\\host\\share\\run.exe", false},
        {L"javascript:alert(1)", false},        {L"ms-settings:", false},
        {L"httpx://example.com", false},        {L"", false},
    };
    // Only http or https, in any letter case, and mailto are launched, and each with the address
    // unchanged. File URLs, drive and UNC paths, javascript:, other schemes, httpx and an empty
    // address launch nothing.
    for (const auto& link : links) {
      SCOPED_TRACE(testing::PrintToString(std::wstring(link.address)));
      launcher.requests.clear();
      asked.onHyperlink(link.address);
      ASSERT_EQ(launcher.requests.size(), link.opened ? 1u : 0u);
      if (link.opened) EXPECT_EQ(launcher.requests[0].file, link.address);
    }
  }

  // Command links: ids as given, else 100 + position; the common buttons OK and Cancel.
  answer = {101, false};
  // The second button has no id and sits at position 1, so it gets 101. It also has no text, so it
  // shows "Button", and its default flag makes 101 the default. Any custom button turns on command
  // links and sets the common buttons to OK and Cancel; the answer 101 is reported as the string
  // "101".
  EXPECT_EQ(Dispatch(Request("web.dialogs.message", {{"customButtons", L"[{\"text\":\"Ten\",\"id\":10},{\"default\":true}]"}})),
            std::vector{Choice(L"101", false)});
  ASSERT_EQ(asked.customButtons.size(), 2u);
  EXPECT_EQ(asked.customButtons[0].id, 10);
  EXPECT_EQ(asked.customButtons[0].text, L"Ten");
  EXPECT_EQ(asked.customButtons[1].id, 101);
  EXPECT_EQ(asked.customButtons[1].text, L"Button");
  EXPECT_EQ(asked.defaultButton, 101);
  EXPECT_TRUE(asked.commandLinks);
  EXPECT_EQ(asked.commonButtons, TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON);

  const struct {
    TaskDialogResult answer;
    const wchar_t* name;
  } results[] = {{{IDOK, false}, L"ok"}, {{IDCANCEL, false}, L"cancel"}, {{IDRETRY, false}, L"retry"},
                 {{IDNO, false}, L"no"}, {{IDCLOSE, false}, L"close"}, {{10, false}, L"10"}};
  // Common ids answer by name and a custom id answers as its number. With no fields set, the icon
  // is None and the only common button is OK.
  for (const auto& r : results) {
    answer = r.answer;
    EXPECT_EQ(Dispatch(Request("web.dialogs.message")), std::vector{Choice(r.name, false)});
  }
  EXPECT_EQ(asked.icon, TaskDialogIcon::None);
  EXPECT_EQ(asked.commonButtons, TDCBF_OK_BUTTON);

  // A request that cannot be shown answers as a cancel, with the reason.
  EXPECT_EQ(Dispatch(Request("web.dialogs.message", {{"customButtons", L"[1]"}})),
            std::vector{Reply(L"JSON.stringify({\"button\":\"cancel\",\"checked\":false,\"error\":"
                              L"\"An element of customButtons is not an object\"})")});
}

// A command link's id beyond 32 bits would be cut to another id, and one of a
// common button's would answer as that button: the dialog is not shown.
TEST(DialogsTest, CustomButtonIdsThatCannotBeToldApartAreRefused) {
  qh::test::AnsweringDialogs dialogs;
  int shown = 0;
  dialogs.onTaskDialog = [&](const TaskDialogRequest&) {
    ++shown;
    return TaskDialogResult{IDCANCEL, false};
  };
  const struct {
    const wchar_t* id;
    const wchar_t* error;
  } cases[] = {
      {L"4294967297", L"Button id 4294967297 is out of range"},
      {L"-2147483649", L"Button id -2147483649 is out of range"},
      {L"1", L"Button id 1 is a common button's"},
      {L"2", L"Button id 2 is a common button's"},
      {L"4", L"Button id 4 is a common button's"},
      {L"6", L"Button id 6 is a common button's"},
      {L"7", L"Button id 7 is a common button's"},
      {L"8", L"Button id 8 is a common button's"},
  };
  // 4294967297 is 2^32 + 1 and would cut to 1, which is IDOK. The ids 1, 2, 4, 6, 7 and 8 are
  // IDOK, IDCANCEL, IDRETRY, IDYES, IDNO and IDCLOSE.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The first button's id of 200 is valid, so each refusal comes from the second button alone.
    const std::wstring buttons = L"[{\"text\":\"A\",\"id\":200},{\"text\":\"B\",\"id\":" + std::wstring(c.id) + L"}]";
    EXPECT_EQ(Dispatch(Request("web.dialogs.message", {{"customButtons", buttons}})),
              std::vector{Reply(L"JSON.stringify({\"button\":\"cancel\",\"checked\":false,\"error\":\"" +
                                std::wstring(c.error) + L"\"})")});
  }
  // Every refusal happens before the dialog is shown.
  EXPECT_EQ(shown, 0);
  // The edges that are ids of their own still show.
  for (const wchar_t* id : {L"2147483647", L"-2147483648", L"3", L"9"}) {
    SCOPED_TRACE(id);
    // The 32-bit limits, and 3 and 9 (not among the refused common ids), each show once, so the
    // count reaches 4.
    Dispatch(Request("web.dialogs.message", {{"customButtons", L"[{\"id\":" + std::wstring(id) + L"}]"}}));
  }
  EXPECT_EQ(shown, 4);
}

// A dialog shows at most 32 command links; more are refused before it is shown.
TEST(DialogsTest, AtMost32CustomButtons) {
  qh::test::AnsweringDialogs dialogs;
  size_t shownWith = 0;
  dialogs.onTaskDialog = [&](const TaskDialogRequest& request) {
    shownWith = request.customButtons.size();
    return TaskDialogResult{IDCANCEL, false};
  };
  // buttons(n) lists n empty objects; for example, buttons(2) gives "[{},{}]".
  auto buttons = [](int count) {
    std::wstring list = L"[";
    for (int i = 0; i < count; ++i) list += (i ? L"," : L"") + std::wstring(L"{}");
    return list + L"]";
  };
  Dispatch(Request("web.dialogs.message", {{"customButtons", buttons(32)}}));
  EXPECT_EQ(shownWith, 32u);
  shownWith = 0;
  // The 33rd button is refused with the count in the error, and the handler never runs, so
  // shownWith stays 0.
  EXPECT_EQ(Dispatch(Request("web.dialogs.message", {{"customButtons", buttons(33)}})),
            std::vector{Reply(L"JSON.stringify({\"button\":\"cancel\",\"checked\":false,\"error\":"
                              L"\"customButtons holds 33 buttons; a dialog shows at most 32\"})")});
  EXPECT_EQ(shownWith, 0u);
}

// The prompt's edit and buttons, found in the form the way a person would see them.
ui::Edit* EditOf(ui::Form& form) { return form.FindComponentOf<ui::Edit>(L"edtValue"); }

TEST(DialogsTest, PromptFormAndItsAnswer) {
  qh::test::AnsweringDialogs dialogs;
  std::vector<std::wstring> captions;
  bool masked = false, plain = false;
  dialogs.onModalForm = [&](ui::Form& form) {
    captions.clear();
    ui::Edit* edit = EditOf(form);
    EXPECT_NE(edit, nullptr);
    if (auto* show = form.FindComponentOf<ui::CheckBox>(L"chkShowPassword")) {
      // 0x25CF is the mask character expected while password is set. Ticking and clicking the show
      // box must clear it to 0.
      masked = SendMessageW(edit->Handle(), EM_GETPASSWORDCHAR, 0, 0) == 0x25CF;
      show->SetChecked(true);
      show->Click();
      plain = SendMessageW(edit->Handle(), EM_GETPASSWORDCHAR, 0, 0) == 0;
    }
    // The reply below carries the quote and backslash escaped, and the CRLF becomes a single \n.
    edit->SetText(L"q\"b\\c\r\nd");
    return ui::mrYes;
  };
  // "YESNO" here and "yesnocancel" below show that button names are matched regardless of letter
  // case.
  EXPECT_EQ(Dispatch(Request("web.dialogs.prompt", {{"buttons", L"YESNO"}, Raw("password", L"true")})),
            std::vector{Reply(L"JSON.stringify({\"button\":\"yes\",\"value\":\"q\\\"b\\\\c\\nd\"})")});
  EXPECT_EQ(dialogs.asked.back(), L"MODALFORM: Prompt");
  EXPECT_TRUE(masked);
  EXPECT_TRUE(plain);

  dialogs.onModalForm = [&](ui::Form& form) {
    captions.clear();
    // Collects the captions of the buttons one level down, inside the form's windowed containers.
    for (ui::Component* component : form.Components())
      if (auto* panel = dynamic_cast<ui::WinControl*>(component))
        for (ui::Component* inner : panel->Components())
          if (auto* button = dynamic_cast<ui::Button*>(inner)) captions.push_back(button->Caption());
    return ui::mrCancel;
  };
  // A single "button" name gives that caption plus Cancel, and a cancel still returns the initial
  // value "v".
  EXPECT_EQ(Dispatch(Request("web.dialogs.prompt", {{"button", L"Rename"}, {"value", L"v"}})),
            std::vector{Reply(L"JSON.stringify({\"button\":\"cancel\",\"value\":\"v\"})")});
  EXPECT_EQ(captions, (std::vector<std::wstring>{L"Rename", L"Cancel"}));
  // With no initial value, a cancel answers an empty value.
  EXPECT_EQ(Dispatch(Request("web.dialogs.prompt", {{"buttons", L"yesnocancel"}})),
            std::vector{Reply(L"JSON.stringify({\"button\":\"cancel\",\"value\":\"\"})")});
  EXPECT_EQ(captions, (std::vector<std::wstring>{L"Yes", L"No", L"Cancel"}));
}

}  // namespace
}  // namespace qh::bridge
