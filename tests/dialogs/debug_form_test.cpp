/*
 * Tests for the debug-output window: EnsureDebugForm makes one hidden window and then reuses it,
 * DebugFormLog shows it and appends time-stamped lines, and its menu items and key shortcuts copy,
 * select, clear and close. The fixture holds the shared clipboard for the whole test, saves its
 * text in SetUp, and in TearDown frees the window before restoring or emptying the clipboard, so
 * tests neither depend on nor disturb one another. Keys go through ui::PreTranslateMessage before
 * normal dispatch, with Ctrl and Shift faked in the thread's keyboard state.
 */
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "common/text.h"
#include "dialogs/debug_form.h"
#include "support/answering_dialogs.h"
#include "support/exclusive_resource.h"
#include "ui/clipboard.h"
#include "ui/message_loop.h"

namespace qh {
namespace {

// Each test starts without the window and leaves the clipboard as it found it.
class DebugFormTest : public testing::Test {
protected:
  // As a member it is held from before SetUp reads the clipboard until after TearDown has restored
  // it.
  test::ExclusiveClipboard clipboard_;  // other test programs use it too
  void SetUp() override { savedClipboard_ = ui::ClipboardText(); }
  void TearDown() override {
    // Freed first so that the next test's DebugForm() starts as nullptr, as the first test checks.
    FreeDebugForm();
    if (savedClipboard_) {
      ui::SetClipboardText(*savedClipboard_);
    } else if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
  }

  std::wstring Text() const { return DebugForm()->Memo->Text(); }
  // Matches a recorded question by its ending ": text", so the kind and caption in front are
  // ignored; for example "MESSAGEBOX: Caption: No text selected" matches "No text selected".
  bool Asked(const std::wstring& text) const {
    for (const std::wstring& line : dialogs.asked)
      if (line.ends_with(L": " + text)) return true;
    return false;
  }
  // A key pressed in the log with the given modifier keys held.
  void Press(WORD key, bool ctrl = false, bool shift = false) {
    // The whole keyboard state is saved and only Ctrl and Shift are replaced (0x80 marks a key as
    // down), so every other key keeps its state and all of it is put back after dispatch.
    BYTE saved[256], state[256];
    GetKeyboardState(saved);
    std::copy(std::begin(saved), std::end(saved), std::begin(state));
    state[VK_CONTROL] = ctrl ? 0x80 : 0;
    state[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(state);
    MSG message{DebugForm()->Memo->Handle(), WM_KEYDOWN, key, 0};
    // A shortcut taken by PreTranslateMessage is not dispatched again; only an unhandled key
    // reaches the memo's window procedure, as a real WM_KEYDOWN would.
    if (!ui::PreTranslateMessage(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    SetKeyboardState(saved);
  }

  // Answers the dialogs the window raises and records each one as "KIND: caption: text" for Asked.
  test::AnsweringDialogs dialogs;

private:
  std::optional<std::wstring> savedClipboard_;
};

TEST_F(DebugFormTest, LoggingShowsTheWindowWithEveryLine) {
  EXPECT_EQ(DebugForm(), nullptr);
  EnsureDebugForm();
  TDebugForm* form = DebugForm();
  ASSERT_NE(form, nullptr);
  // A second call returns the same window instead of making another.
  EnsureDebugForm();
  EXPECT_EQ(DebugForm(), form);
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(form->Caption(), L"Debug Output");
  EXPECT_EQ(form->Width(), 600);
  EXPECT_EQ(form->Height(), 400);
  EXPECT_EQ(form->Memo->GetFont().Name(), L"Courier New");
  EXPECT_TRUE(form->Memo->ReadOnly());
  EXPECT_EQ(form->Memo->GetPopupMenu(), form->PopupMenu);
  ASSERT_EQ(form->PopupMenu->Items().Count(), 5);
  EXPECT_TRUE(form->Separator1->IsSeparator());

  DebugFormLog(L"first");
  EXPECT_TRUE(form->Visible());
  // Closing only hides the window; the next log shows the same window and keeps the earlier line.
  form->CloseItemClick();
  EXPECT_FALSE(form->Visible());
  DebugFormLog(L"second");
  EXPECT_EQ(DebugForm(), form);
  EXPECT_TRUE(form->Visible());
  // Each line is a time with milliseconds, " - ", then the message, with lines joined by CRLF and
  // no break after the last.
  const std::wregex lines(L"\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d - first\r\n\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d - second");
  EXPECT_TRUE(std::regex_match(Text(), lines)) << WideToUtf8(Text());
  EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(DebugFormTest, LongLogsAreKeptWhole) {
  const std::wstring line(200, L'x');
  for (int i = 0; i < 200; ++i) DebugFormLog(line);
  // 200 lines show that none was dropped or split, and 200 by 200 characters is over 40,000 in
  // all.
  EXPECT_EQ(DebugForm()->Memo->LineCount(), 200);
  EXPECT_GT(Text().size(), 40000u);
}

TEST_F(DebugFormTest, CopiesAllOrTheSelectionToTheClipboard) {
  DebugFormLog(L"one");
  DebugFormLog(L"two");
  TDebugForm& form = *DebugForm();
  form.CopyAllItemClick();
  // Copy All adds a final CRLF, while Copy Selected below copies exactly the selection.
  EXPECT_EQ(ui::ClipboardText(), Text() + L"\r\n");
  EXPECT_NE(Text().find(L" - one\r\n"), std::wstring::npos);

  // The sentinel shows that a refused copy leaves the clipboard untouched.
  ui::SetClipboardText(L"sentinel");
  form.CopySelectedItemClick();
  EXPECT_TRUE(Asked(L"No text selected"));
  EXPECT_EQ(ui::ClipboardText(), L"sentinel");
  form.Memo->SelectAll();
  form.CopySelectedItemClick();
  EXPECT_EQ(ui::ClipboardText(), Text());

  ui::SetClipboardText(L"sentinel");
  form.ClearItemClick();
  EXPECT_EQ(Text(), L"");
  form.CopyAllItemClick();
  EXPECT_TRUE(Asked(L"No text to copy"));
  EXPECT_EQ(ui::ClipboardText(), L"sentinel");
}

TEST_F(DebugFormTest, KeysSelectCopyAndClose) {
  DebugFormLog(L"keys");
  TDebugForm& form = *DebugForm();
  form.Memo->SetFocus();
  ui::SetClipboardText(L"sentinel");

  Press('A', true, true);  // Ctrl+Shift+A: Copy All, not select all
  EXPECT_EQ(ui::ClipboardText(), Text() + L"\r\n");
  EXPECT_EQ(form.Memo->SelText(), L"");

  // Ctrl alone makes A select all.
  Press('A', true);
  EXPECT_EQ(form.Memo->SelText(), Text());

  Press(VK_ESCAPE);
  EXPECT_FALSE(form.Visible());
  // Offset 12 is the length of one "hh:mm:ss.mmm" stamp, so " - keys" follows the first stamp
  // directly.
  EXPECT_EQ(Text().find(L" - keys"), 12u);  // closing keeps the log
}

}  // namespace
}  // namespace qh
