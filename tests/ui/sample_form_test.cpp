/*
 * Builds a form the way the program's dialogs are built, with aligned panels, placed controls, a
 * default OK button and a menu, and runs it with ShowModal. Each test first posts a task to the UI
 * thread. ShowModal's loop runs that task while the form is shown, and the task closes the form by
 * pressing a key or clicking. ShowModal then returns the modal result the task caused. The first
 * test also loads a style resource, checks the layout and the painted colours, and ends by
 * switching back to the system style.
 */
#include <gtest/gtest.h>

#include "support/pump.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/list_box.h"
#include "ui/menu.h"
#include "ui/panel.h"
#include "ui/range_controls.h"
#include "ui/style_manager.h"
#include "ui/message_loop.h"
#include "ui/ui_thread.h"

namespace qh::ui {
namespace {

// A small form made the way the program's dialogs are made.
class SampleForm : public Form {
public:
  SampleForm() : Form(nullptr) {
    SetCaption(L"Sample form");
    SetBorderStyle(BorderStyle::Dialog);
    SetPlacement(Placement::ScreenCenter);
    header->SetParent(this);
    header->SetAlign(Align::Top);
    header->SetHeight(40);
    header->SetBevelOuter(Bevel::None);
    title->SetParent(header);
    title->SetBounds(10, 10, 0, 0);
    title->SetCaption(L"Choose a style");
    footer->SetParent(this);
    footer->SetAlign(Align::Bottom);
    footer->SetHeight(17);
    body->SetParent(this);
    body->SetAlign(Align::Client);
    body->SetAlignWithMargins(true);
    body->SetMargins({20, 20, 20, 20});
    body->SetBevelOuter(Bevel::None);
    name->SetParent(body);
    name->SetBounds(10, 10, 200, 23);
    choices->SetParent(body);
    choices->SetBounds(10, 40, 200, 80);
    choices->SetItems({L"Amber Dusk", L"Sage Meadow"});
    // The lookup is given the text in another case; the first test expects index 1, so this has to
    // match "Sage Meadow" regardless of case.
    choices->SetItemIndex(choices->IndexOfExact(L"sage meadow"));
    kind->SetParent(body);
    kind->SetBounds(10, 130, 200, 23);
    kind->SetItems({L"Light", L"Dark"});
    ok->SetParent(body);
    ok->SetCaption(L"OK");
    ok->SetBounds(220, 10, 75, 25);
    ok->SetDefault(true);
    // A click on this button ends ShowModal with mrOk; SetDefault also makes it the button that
    // Enter presses.
    ok->SetModalResult(mrOk);
    auto* file = new MenuItem(this, L"&File");
    menu->Items().Add(*file);
    file->Add(*new MenuItem(this, L"E&xit"));
    SetMenu(menu);
    // With a 400 x 300 client, the header takes rows 0 to 40 and the footer takes 283 to 300. The
    // body gets what is left inside its 20-pixel margins: left 20, top 40 + 20 = 60, width 400 -
    // 40 = 360, height 300 - 40 - 17 - 40 = 203.
    SetClientSize(400, 300);
  }

  Panel* header = new Panel(this);
  Label* title = new Label(this);
  ProgressBar* footer = new ProgressBar(this);
  Panel* body = new Panel(this);
  Edit* name = new Edit(this);
  ListBox* choices = new ListBox(this);
  ComboBox* kind = new ComboBox(this, ComboStyle::DropDownList);
  Button* ok = new Button(this);
  MainMenu* menu = new MainMenu(this);
};

// Reads what is on screen through the window's DC, so the window has to have painted first; the
// test calls UpdateWindow before reading.
COLORREF ScreenPixel(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  COLORREF color = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return color;
}

TEST(SampleFormTest, OpensLaysOutPaintsItsStyleAndCloses) {
  const Style* style = Styles().LoadFromResource(GetModuleHandleW(nullptr), L"SAGE MEADOW");
  ASSERT_TRUE(style);
  SampleForm form;
  bool checked = false;
  // The task runs only once ShowModal's loop pumps messages, so the window exists and is visible
  // when the checks run.
  PostToUiThread([&] {
    HWND window = form.Handle();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_NE(GetMenu(window), nullptr);
    EXPECT_EQ(form.ClientWidth(), 400);
    EXPECT_EQ(form.header->GetBounds(), (Bounds{0, 0, 400, 40}));
    EXPECT_EQ(form.footer->GetBounds(), (Bounds{0, 283, 400, 17}));
    EXPECT_EQ(form.body->GetBounds(), (Bounds{20, 60, 360, 203}));
    UpdateWindow(window);
    EXPECT_EQ(ScreenPixel(window, 5, 50), style->Get(StyleColor::Window));  // the form between its panels
    EXPECT_EQ(ScreenPixel(window, 390, 20), style->Get(StyleColor::Panel));
    EXPECT_EQ(ScreenPixel(form.body->Handle(), 350, 150), style->Get(StyleColor::Panel));
    checked = true;
    form.name->SetFocus();
    // SendMessageW goes straight to the edit's window procedure and skips PreTranslateMessage,
    // which the next test shows is where Enter presses the default button.
    SendMessageW(form.name->Handle(), WM_KEYDOWN, VK_RETURN, 0);  // Enter is not how the test closes it
    SendMessageW(form.ok->Handle(), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(IsWindowVisible(form.Handle()));
  EXPECT_EQ(form.choices->ItemIndex(), 1);
  Styles().TrySetStyle(Style::kSystemName);
}

TEST(SampleFormTest, EnterPressesTheDefaultButton) {
  SampleForm form;
  PostToUiThread([&] {
    form.name->SetFocus();
    MSG enter{form.name->Handle(), WM_KEYDOWN, VK_RETURN, 0};
    // If the key is not handled, mrAbort still ends ShowModal, so the test fails instead of
    // waiting forever.
    if (!PreTranslateMessage(enter)) form.SetModalResult(mrAbort);
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
}

TEST(SampleFormTest, EscCancelsAModalFormWithoutACancelButton) {
  SampleForm form;
  PostToUiThread([&] {
    form.name->SetFocus();
    MSG escape{form.name->Handle(), WM_KEYDOWN, VK_ESCAPE, 0};
    // The form has no Cancel button, yet Escape must still end the modal loop with mrCancel.
    if (!PreTranslateMessage(escape)) form.SetModalResult(mrAbort);
  });
  EXPECT_EQ(form.ShowModal(), mrCancel);
}

}  // namespace
}  // namespace qh::ui
