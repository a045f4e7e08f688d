/*
 * Tests TWebView2InstallForm, a fixed-layout dialog telling the user the runtime is missing. One
 * test reads its caption, fonts, texts and control bounds straight after construction. Another
 * shows it through the scripted service, whose callback clicks a named button and returns the
 * form's resulting modal result. test::RecordingLauncher captures shell-open requests instead of
 * running them, so the launches made by each button can be counted. The last test shows the form
 * with the real Win32 service and closes it with WM_CLOSE.
 */
#include <gtest/gtest.h>

#include "dialogs/dialog_service.h"
#include "dialogs/webview2_install_form.h"
#include "support/answering_dialogs.h"
#include "support/recording_launcher.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/ui_thread.h"

namespace qh {
namespace {

TEST(WebView2InstallFormTest, ControlsTextsAndPlaces) {
  TWebView2InstallForm form(nullptr);
  EXPECT_EQ(form.Caption(), L"WebView2 Runtime Required");
  EXPECT_EQ(form.GetBorderStyle(), ui::BorderStyle::Dialog);
  EXPECT_EQ(form.BorderIcons(), unsigned{ui::biSystemMenu});
  EXPECT_EQ(form.GetPlacement(), ui::Placement::ScreenCenter);
  EXPECT_EQ(form.ClientWidth(), 450);
  EXPECT_EQ(form.ClientHeight(), 180);
  EXPECT_EQ(form.GetFont(), ui::Font(L"Tahoma", -11));

  struct Expected {
    const wchar_t* name;
    ui::Bounds bounds;
  };
  // Bounds are {left, top, width, height}. pnlMain fills the whole 450x180 client area. Both
  // buttons sit at top 135, with Download spanning 200 to 320 and Cancel spanning 330 to 430,
  // leaving 10 pixels between them and 20 to the right edge.
  const Expected places[] = {{L"pnlMain", {0, 0, 450, 180}},      {L"imgWarning", {20, 20, 32, 32}},
                             {L"lblDownloadInfo", {70, 50, 360, 75}}, {L"btnDownload", {200, 135, 120, 30}},
                             {L"btnCancel", {330, 135, 100, 30}}};
  for (const Expected& place : places) {
    SCOPED_TRACE(place.name);
    auto* control = form.FindComponentOf<ui::Control>(place.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetBounds(), place.bounds);
  }
  // lblMessage has only its position checked, not its size. The lookup by name must return the
  // same object as the public field.
  auto* message = form.FindComponentOf<ui::Label>(L"lblMessage");
  ASSERT_EQ(message, form.lblMessage);
  EXPECT_EQ(message->Left(), 70);
  EXPECT_EQ(message->Top(), 20);
  EXPECT_EQ(message->GetFont(), ui::Font(L"Tahoma", -13, ui::fsBold));
  EXPECT_EQ(message->Caption(), L"WebView2 Runtime is required but not installed.");
  EXPECT_EQ(form.lblDownloadInfo->Caption(),
            L"This application requires the Microsoft Edge WebView2 Runtime to function.\r\n\r\n"
            L"Click \"Download & Install\" to open the download page, or click \"Cancel\" to exit.");
  EXPECT_TRUE(form.lblDownloadInfo->WordWrap());
  EXPECT_FALSE(form.lblDownloadInfo->AutoSize());
  EXPECT_FALSE(form.imgWarning->GetPicture().Empty());
  EXPECT_EQ(form.pnlMain->BevelOuter(), ui::Bevel::None);
  EXPECT_EQ(form.pnlMain->Padding(), 10);
  // "&&" is how a button caption shows one ampersand.
  EXPECT_EQ(form.btnDownload->Caption(), L"Download && Install");
  EXPECT_TRUE(form.btnDownload->Default());
  EXPECT_EQ(form.btnDownload->ModalResult(), ui::mrOk);
  EXPECT_EQ(form.btnCancel->Caption(), L"Cancel");
  EXPECT_TRUE(form.btnCancel->Cancel());
}

TEST(WebView2InstallFormTest, DownloadOpensThePageAndCancelOpensNothing) {
  test::AnsweringDialogs dialogs;
  test::RecordingLauncher launcher;
  struct Case {
    const wchar_t* button;
    int result;
    size_t launches;
  };
  // Each case builds a fresh form and clears the recorded requests, so the count belongs to that
  // button alone. Download gives mrOk and one normal-window open of kWebView2DownloadPage. Cancel
  // gives mrCancel and no launch.
  for (const Case& c : {Case{L"btnDownload", ui::mrOk, 1}, Case{L"btnCancel", ui::mrCancel, 0}}) {
    SCOPED_TRACE(c.button);
    launcher.requests.clear();
    TWebView2InstallForm form(nullptr);
    dialogs.onModalForm = [&](ui::Form& shown) {
      shown.FindComponentOf<ui::Button>(c.button)->Click();
      // The callback returns whatever result the click left on the form. The button's own handling
      // therefore decides what ShowModal reports.
      return shown.GetModalResult();
    };
    EXPECT_EQ(Dialogs().ShowModal(form), c.result);
    ASSERT_EQ(launcher.requests.size(), c.launches);
    if (c.launches) {
      EXPECT_EQ(launcher.requests[0].verb, L"open");
      EXPECT_EQ(launcher.requests[0].file, kWebView2DownloadPage);
      EXPECT_EQ(launcher.requests[0].show, SW_SHOWNORMAL);
    }
  }
  // Only the last recorded form is checked. It must carry the form's caption.
  EXPECT_EQ(dialogs.asked.back(), L"MODALFORM: WebView2 Runtime Required");
}

TEST(WebView2InstallFormTest, TheCloseButtonCountsAsCancel) {
  test::RecordingLauncher launcher;
  TWebView2InstallForm form(nullptr);
  // The close is posted so that it runs inside the modal loop. A window close with no button
  // pressed must report mrCancel and open nothing.
  ui::PostToUiThread([&] { PostMessageW(form.Handle(), WM_CLOSE, 0, 0); });
  EXPECT_EQ(CreateWin32DialogService()->ShowModal(form), ui::mrCancel);
  EXPECT_TRUE(launcher.requests.empty());
}

}  // namespace
}  // namespace qh
