/*
 * Tests ShowUrlInputDialog along two paths. The first uses the scripted service
 * test::AnsweringDialogs, whose onModalForm callback stands in for the modal loop: it inspects the
 * built form, types into its edit box and returns a modal result. The second installs the Win32
 * service through ScopedDialogService and closes the real window from a task posted to the UI
 * thread. Together they check that the in/out address is written only on mrOk, that the form
 * belongs to the owner passed in, and that a real run disables that owner until the dialog closes.
 */
#include <gtest/gtest.h>

#include "dialogs/dialog_service.h"
#include "dialogs/url_input_dialog.h"
#include "support/answering_dialogs.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/ui_thread.h"

namespace qh {
namespace {

// The layout is checked against the client size, not the 450x150 outer size. With client width W,
// the edit runs from 16 to W-16, OK spans W-180 to W-105 and Cancel spans W-95 to W-20. That
// leaves 10 pixels between the buttons and 20 to the right edge.
TEST(UrlInputDialogTest, LayoutTabOrderAndTheTypedAddress) {
  test::AnsweringDialogs dialogs;
  ui::Form owner(nullptr);
  dialogs.onModalForm = [&](ui::Form& form) {
    EXPECT_EQ(form.Owner(), &owner);
    EXPECT_EQ(form.GetBorderStyle(), ui::BorderStyle::Dialog);
    EXPECT_EQ(form.GetPlacement(), ui::Placement::ScreenCenter);
    EXPECT_EQ(form.Width(), 450);
    EXPECT_EQ(form.Height(), 150);
    const int width = form.ClientWidth(), height = form.ClientHeight();
    auto* label = form.FindComponentOf<ui::Label>(L"lblPrompt");
    auto* edit = form.FindComponentOf<ui::Edit>(L"edtUrl");
    auto* ok = form.FindComponentOf<ui::Button>(L"btnOK");
    auto* cancel = form.FindComponentOf<ui::Button>(L"btnCancel");
    // Returning cancel here stops the callback before any null control is dereferenced. The outer
    // expectations then fail as well.
    if (!label || !edit || !ok || !cancel) {
      ADD_FAILURE() << "a control is missing";
      return int{ui::mrCancel};
    }
    EXPECT_EQ(label->Caption(), L"Please enter a URL:");
    EXPECT_EQ(label->Left(), 16);
    EXPECT_EQ(label->Top(), 16);
    EXPECT_EQ(edit->GetBounds(), (ui::Bounds{16, 40, width - 32, edit->Height()}));
    EXPECT_EQ(edit->Text(), L"https://start.example.org/");
    EXPECT_EQ(ok->GetBounds(), (ui::Bounds{width - 180, height - 40, 75, ok->Height()}));
    EXPECT_EQ(cancel->GetBounds(), (ui::Bounds{width - 95, height - 40, 75, cancel->Height()}));
    EXPECT_EQ(ok->Caption(), L"OK");
    EXPECT_EQ(cancel->Caption(), L"Cancel");
    EXPECT_TRUE(ok->Default());
    EXPECT_EQ(ok->ModalResult(), ui::mrOk);
    EXPECT_TRUE(cancel->Cancel());
    EXPECT_EQ(cancel->ModalResult(), ui::mrCancel);
    // GetNextDlgTabItem with a null start gives the first tab stop. Following the chain from there
    // proves the order edit, OK, Cancel, and shows the label is skipped.
    HWND window = form.Handle();
    HWND first = GetNextDlgTabItem(window, nullptr, FALSE);
    EXPECT_EQ(first, edit->Handle());
    EXPECT_EQ(GetNextDlgTabItem(window, first, FALSE), ok->Handle());
    EXPECT_EQ(GetNextDlgTabItem(window, ok->Handle(), FALSE), cancel->Handle());
    // The text is set on the raw window rather than through the Edit wrapper. The dialog therefore
    // has to take the address from the control's current text when OK is returned.
    SetWindowTextW(edit->Handle(), L"https://typed.example.org/");
    return int{ui::mrOk};
  };
  std::wstring address = L"https://start.example.org/";
  EXPECT_TRUE(ShowUrlInputDialog(address, L"Enter Website Address", L"Please enter a URL:", &owner));
  EXPECT_EQ(address, L"https://typed.example.org/");
  // The scripted service records one entry per modal form, named by its caption. Exactly one form
  // was shown, and it carries the title argument.
  EXPECT_EQ(dialogs.asked, (std::vector<std::wstring>{L"MODALFORM: Enter Website Address"}));
  EXPECT_TRUE(owner.Components().empty());  // the dialog is freed
}

// Cancel leaves the string untouched even after the edit text changed. An OK with an empty edit
// returns true and writes the empty string, so empty is not treated as cancel. A null owner is
// accepted.
TEST(UrlInputDialogTest, CancelKeepsTheAddressAndAnEmptyConfirmationGivesEmpty) {
  test::AnsweringDialogs dialogs;
  std::wstring address = L"kept";
  dialogs.onModalForm = [](ui::Form& form) {
    SetWindowTextW(form.FindComponentOf<ui::Edit>(L"edtUrl")->Handle(), L"typed but cancelled");
    return int{ui::mrCancel};
  };
  EXPECT_FALSE(ShowUrlInputDialog(address, L"Enter Website Address", L"Please enter a URL:", nullptr));
  EXPECT_EQ(address, L"kept");
  dialogs.onModalForm = [](ui::Form& form) {
    SetWindowTextW(form.FindComponentOf<ui::Edit>(L"edtUrl")->Handle(), L"");
    return int{ui::mrOk};
  };
  EXPECT_TRUE(ShowUrlInputDialog(address, L"Enter Website Address", L"Please enter a URL:", nullptr));
  EXPECT_EQ(address, L"");
}

// The posted task runs only once the modal loop pumps messages. While the dialog is up, it finds
// the dialog by the title passed in, records its owner window and the owner's enabled state, then
// posts WM_CLOSE, which ends the run without OK.
TEST(UrlInputDialogTest, RealRunIsOwnedAndDisablesItsOwnerUntilClosed) {
  auto service = CreateWin32DialogService();
  ScopedDialogService installed(*service);
  ui::Form owner(nullptr);
  owner.Show();
  HWND dialogOwner = nullptr;
  bool ownerEnabledDuring = true;
  ui::PostToUiThread([&] {
    HWND dialog = FindWindowW(nullptr, L"Enter Website Address");
    dialogOwner = GetWindow(dialog, GW_OWNER);
    ownerEnabledDuring = IsWindowEnabled(owner.Handle());
    PostMessageW(dialog, WM_CLOSE, 0, 0);
  });
  std::wstring address = L"unchanged";
  EXPECT_FALSE(ShowUrlInputDialog(address, L"Enter Website Address", L"Please enter a URL:", &owner));
  EXPECT_EQ(address, L"unchanged");
  EXPECT_EQ(dialogOwner, owner.Handle());
  EXPECT_FALSE(ownerEnabledDuring);
  // Once the dialog has closed, the owner is enabled again.
  EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
}

}  // namespace
}  // namespace qh
