/*
 * Tests the alignment layout. LaidOutForm stacks a 40-high top panel, a 65-high bottom memo and a
 * client panel with 30-pixel margins; that panel holds a 50-wide right-aligned side panel inside a
 * 5-pixel border. The tests check the computed bounds after resizes, hides and margin changes. The
 * last test checks that items added through combo and list window messages are seen through the
 * wrapper objects.
 */
#include <gtest/gtest.h>

#include "ui/combo_box.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/list_box.h"
#include "ui/panel.h"

namespace qh::ui {
namespace {

Bounds B(int left, int top, int width, int height) { return {left, top, width, height}; }

// A form laid out the way the main window is: a bar on top, a memo at the
// bottom, and a content panel filling the rest inside its margins.
struct LaidOutForm {
  Form form{nullptr};
  Panel* top = new Panel(&form);
  Memo* bottom = new Memo(&form);
  Panel* content = new Panel(&form);
  Panel* side = new Panel(&form);

  LaidOutForm() {
    top->SetParent(&form);
    top->SetHeight(40);
    top->SetAlign(Align::Top);
    bottom->SetParent(&form);
    bottom->SetHeight(65);
    bottom->SetAlign(Align::Bottom);
    content->SetParent(&form);
    content->SetAlignWithMargins(true);
    content->SetMargins({30, 30, 30, 30});
    content->SetAlign(Align::Client);
    side->SetParent(content);
    side->SetWidth(50);
    side->SetAlign(Align::Right);
    content->SetBorderWidth(5);
    form.SetClientSize(400, 300);
  }
};

TEST(LayoutTest, AlignedControlsFollowTheFormWhenItIsResized) {
  LaidOutForm f;
  EXPECT_EQ(f.top->GetBounds(), B(0, 0, 400, 40));
  EXPECT_EQ(f.bottom->GetBounds(), B(0, 235, 400, 65));
  // At 400 by 300, content has 0,40 to 400,235, and the margins leave 30,70 sized 340 by 135.
  // Inside the 5-pixel border, side takes the right 50: its left is 340-5-50 = 285 and its height
  // 135-10 = 125.
  EXPECT_EQ(f.content->GetBounds(), B(30, 70, 340, 135));
  EXPECT_EQ(f.side->GetBounds(), B(285, 5, 50, 125));

  f.form.SetClientSize(600, 400);
  EXPECT_EQ(f.top->GetBounds(), B(0, 0, 600, 40));
  EXPECT_EQ(f.bottom->GetBounds(), B(0, 335, 600, 65));
  EXPECT_EQ(f.content->GetBounds(), B(30, 70, 540, 235));
  EXPECT_EQ(f.side->GetBounds(), B(485, 5, 50, 225));

  // The windows themselves sit where the bounds say.
  RECT rect;
  GetWindowRect(f.content->Handle(), &rect);
  MapWindowPoints(nullptr, f.form.Handle(), reinterpret_cast<POINT*>(&rect), 2);
  EXPECT_EQ(rect.left, 30);
  EXPECT_EQ(rect.top, 70);
  EXPECT_EQ(rect.right - rect.left, 540);
}

TEST(LayoutTest, HiddenOrReMarginedControlsGiveTheirRoomBack) {
  LaidOutForm f;
  f.bottom->Hide();
  // Without the memo, content reaches 300-30, so it is 200 high. Margins of 0,10,0,0 then give
  // 0,40+10 = 50, sized 400 by 300-50 = 250.
  EXPECT_EQ(f.content->GetBounds(), B(30, 70, 340, 200));
  f.content->SetMargins({0, 10, 0, 0});
  EXPECT_EQ(f.content->GetBounds(), B(0, 50, 400, 250));
  f.content->SetAlignWithMargins(false);
  EXPECT_EQ(f.content->GetBounds(), B(0, 40, 400, 260));
  f.top->SetHeight(60);  // an aligned control that grows pushes the rest
  EXPECT_EQ(f.content->GetBounds(), B(0, 60, 400, 240));
}

TEST(LayoutTest, ControlWithoutAlignmentKeepsItsBounds) {
  Form form(nullptr);
  auto* edit = new Edit(&form);
  edit->SetParent(&form);
  edit->SetBounds(16, 40, 200, 23);
  form.SetClientSize(300, 100);
  form.SetClientSize(500, 300);
  // An unaligned control keeps its bounds through both client resizes.
  EXPECT_EQ(edit->GetBounds(), B(16, 40, 200, 23));
}


// Helpers of other parts of the program fill lists through the window handle.
TEST(ListControlTest, ItemsAddedThroughTheWindowAreSeen) {
  Form form(nullptr);
  auto* combo = new ComboBox(&form, ComboStyle::DropDownList);
  combo->SetParent(&form);
  combo->SetItems({L"English"});
  HWND window = combo->Handle();
  // Items are added and selected by raw CB_ messages, so Items and Text must reflect the list held
  // by the window.
  SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Deutsch"));
  SendMessageW(window, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(combo->Items(), (std::vector<std::wstring>{L"English", L"Deutsch"}));
  EXPECT_EQ(combo->Text(), L"Deutsch");

  auto* list = new CheckListBox(&form);
  list->SetParent(&form);
  list->SetItems({L"Clear browser cache when closing app", L"Delete user data folder on exit"});
  list->SetChecked(1, true);
  // IndexOfExact finds the item despite the different case, and returns -1 when nothing matches.
  list->SetItemIndex(list->IndexOfExact(L"DELETE USER DATA FOLDER ON EXIT"));
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_TRUE(list->Checked(1));
  EXPECT_FALSE(list->Checked(0));
  EXPECT_EQ(list->IndexOfExact(L"nothing"), -1);
}

}  // namespace
}  // namespace qh::ui
