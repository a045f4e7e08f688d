/*
 * Checks that state set on controls before their windows exist is kept once form.Handle() creates
 * the windows. The values are read back through the controls and, for some, through Win32
 * messages. State changed in the windows must read back too. A second test fills a memo and an
 * edit past thirty thousand characters.
 */
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/list_box.h"
#include "ui/radio_group.h"
#include "ui/range_controls.h"

namespace qh::ui {
namespace {

// What the program sets on a control before its window exists (the editing-form
// binding fills forms that were never shown) must be there once it exists, and
// what the window changes must read back.
TEST(ControlStateTest, StateSetBeforeTheWindowExistsSurvivesItsCreation) {
  Form form(nullptr);
  // Parents each control to the form, so that the form's handle brings its window into being. It
  // returns a Control*, which is why each result is cast back.
  auto place = [&](Control* control) {
    control->SetParent(&form);
    return control;
  };
  auto* edit = static_cast<Edit*>(place(new Edit(&form)));
  edit->SetText(L"edtAppTitle text");
  auto* check = static_cast<CheckBox*>(place(new CheckBox(&form)));
  check->SetChecked(true);
  auto* group = static_cast<RadioGroup*>(place(new RadioGroup(&form)));
  group->SetItems({L"None", L"Own", L"Engine"});
  group->SetItemIndex(2);
  auto* track = static_cast<TrackBar*>(place(new TrackBar(&form)));
  track->SetRange(10, 500);
  track->SetPosition(40);
  auto* spin = static_cast<SpinEdit*>(place(new SpinEdit(&form)));
  spin->SetText(L"30");
  auto* colors = static_cast<ColorBox*>(place(new ColorBox(&form)));
  colors->SetSelected(0x123456);
  auto* combo = static_cast<ComboBox*>(place(new ComboBox(&form, ComboStyle::DropDownList)));
  combo->SetItems({L"Auto", L"Light", L"Dark"});
  combo->SetItemIndex(2);
  auto* bar = static_cast<ProgressBar*>(place(new ProgressBar(&form)));
  bar->SetPosition(60);

  // No window may exist yet, or nothing set before creation would be tested.
  ASSERT_FALSE(form.HandleAllocated());
  form.Handle();
  ASSERT_TRUE(edit->HandleAllocated());
  EXPECT_EQ(edit->Text(), L"edtAppTitle text");
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(SendMessageW(check->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(group->ItemIndex(), 2);
  EXPECT_EQ(track->Position(), 40);
  EXPECT_EQ(spin->Text(), L"30");
  EXPECT_EQ(spin->Value(), 30);
  EXPECT_EQ(colors->Selected(), 0x123456u);
  EXPECT_EQ(combo->Text(), L"Dark");
  EXPECT_EQ(SendMessageW(bar->Handle(), PBM_GETPOS, 0, 0), 60);

  // Changed through the windows, as a user would.
  SetWindowTextW(edit->Handle(), L"typed");
  SendMessageW(check->Handle(), BM_CLICK, 0, 0);
  SendMessageW(group->Button(0)->Handle(), BM_CLICK, 0, 0);
  // 999 is outside the range 10 to 500 set above, so the position reads back as 500.
  SendMessageW(track->Handle(), TBM_SETPOS, TRUE, 999);
  EXPECT_EQ(edit->Text(), L"typed");
  EXPECT_FALSE(check->Checked());
  EXPECT_EQ(group->ItemIndex(), 0);
  EXPECT_EQ(track->Position(), 500);
  // Text that is not a number gives a value of 0.
  spin->SetText(L"abc");
  EXPECT_EQ(spin->Value(), 0);
  colors->SetSelected(clRed);
  EXPECT_EQ(colors->Text(), L"Red");
}

TEST(ControlStateTest, EditsTakeFarMoreThanThirtyThousandCharacters) {
  Form form(nullptr);
  auto* memo = new Memo(&form);
  memo->SetWordWrap(false);
  memo->SetParent(&form);
  std::wstring line(98, L'a');
  for (int i = 0; i < 400; ++i) memo->AppendLine(line);  // the way a log grows
  // Each line is 98 characters plus a two-character break. There are 400 lines and the last has no
  // break, so 400 × 100 − 2 = 39,998.
  EXPECT_EQ(memo->Text().size(), 400u * 100 - 2);
  EXPECT_EQ(memo->LineCount(), 400);
  auto* edit = new Edit(&form);
  edit->SetParent(&form);
  edit->SetText(std::wstring(35000, L'c'));
  // Typing two characters at the end through the window checks that the window itself accepts the
  // longer text.
  SendMessageW(edit->Handle(), EM_SETSEL, 35000, 35000);
  SendMessageW(edit->Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"dd"));
  EXPECT_EQ(edit->Text().size(), 35002u);
}

}  // namespace
}  // namespace qh::ui
