/*
 * Builds the missing-runtime dialog in code. The constructor creates the window first so every
 * size is scaled at that window's DPI, then places a client-aligned panel holding an icon, two
 * labels and two buttons from 96-DPI design bounds, and last calls FormCreate to set the icon,
 * placement, border icons and default texts. Download opens the download page through the launcher
 * service and closes the dialog with OK; Cancel closes it with Cancel.
 */
#include "dialogs/webview2_install_form.h"

#include "seams/launch_service.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/panel.h"

namespace qh {
namespace {

// `bounds` as designed, at 96 DPI.
template <class T>
T* Place(ui::Component* owner, ui::WinControl* parent, const wchar_t* name, const ui::Bounds& bounds) {
  auto* control = new T(owner);
  control->SetName(name);
  control->SetParent(parent);
  // Each control scales its own bounds, so the parent must already be set, and the form's window
  // must already exist, for the scale to be the monitor's and not the screen's.
  control->SetBounds(control->Scaled(bounds));
  return control;
}

}  // namespace

TWebView2InstallForm::TWebView2InstallForm(ui::Component* owner) : ui::Form(owner) {
  SetBorderStyle(ui::BorderStyle::Dialog);
  SetCaption(L"WebView2 Runtime Required");
  SetFont(ui::Font(L"Tahoma", -11));
  // Sized once its window exists, at that window's scale: measured before, at
  // the screen's, the client kept that scale while the controls took the
  // window's, and from a screen at 96 onto a monitor at 144 the buttons fell
  // outside it.
  Handle();
  SetClientSize(Scaled(450), Scaled(180));

  // Client alignment then stretches the panel over the form's client area, so the 450x180 design
  // size only matters until the panel is aligned.
  pnlMain = Place<ui::Panel>(this, this, L"pnlMain", {0, 0, 450, 180});
  pnlMain->SetAlign(ui::Align::Client);
  pnlMain->SetBevelOuter(ui::Bevel::None);
  pnlMain->SetShowCaption(false);
  pnlMain->SetBorderWidth(Scaled(10));

  imgWarning = Place<ui::Image>(this, pnlMain, L"imgWarning", {20, 20, 32, 32});
  // A zero width and height leave this label to its own sizing, while the label below turns
  // auto-size off so its fixed 360x75 box word-wraps the longer text.
  lblMessage = Place<ui::Label>(this, pnlMain, L"lblMessage", {70, 20, 0, 0});
  lblMessage->SetFont(ui::Font(L"Tahoma", -13, ui::fsBold));
  lblDownloadInfo = Place<ui::Label>(this, pnlMain, L"lblDownloadInfo", {70, 50, 360, 75});
  lblDownloadInfo->SetAutoSize(false);
  lblDownloadInfo->SetWordWrap(true);

  btnDownload = Place<ui::Button>(this, pnlMain, L"btnDownload", {200, 135, 120, 30});
  // A doubled ampersand shows one literal "&" in the caption instead of underlining the next
  // letter as a mnemonic.
  btnDownload->SetCaption(L"Download && Install");
  btnDownload->SetDefault(true);
  btnDownload->SetModalResult(ui::mrOk);
  btnDownload->SetTabStop(true);
  btnDownload->OnClick = [this](ui::Control& sender) { btnDownloadClick(sender); };

  btnCancel = Place<ui::Button>(this, pnlMain, L"btnCancel", {330, 135, 100, 30});
  btnCancel->SetCaption(L"Cancel");
  btnCancel->SetCancel(true);
  btnCancel->SetTabStop(true);
  // This button sets no modal result of its own, so its click handler is what ends the dialog with
  // Cancel.
  btnCancel->OnClick = [this](ui::Control& sender) { btnCancelClick(sender); };

  // Called last because it writes into imgWarning and both labels, which exist only after the
  // lines above.
  FormCreate();
}

void TWebView2InstallForm::FormCreate() {
  // Without a loadable stock warning icon, the image control is left empty and the dialog still
  // shows.
  if (auto icon = ui::Picture::FromIcon(LoadIconW(nullptr, IDI_WARNING))) imgWarning->SetPicture(std::move(*icon));
  SetPlacement(ui::Placement::ScreenCenter);
  SetBorderStyle(ui::BorderStyle::Dialog);
  SetBorderIcons(ui::biSystemMenu);
  // English defaults; the main window may overwrite both labels with its own language's texts.
  lblMessage->SetCaption(L"WebView2 Runtime is required but not installed.");
  lblDownloadInfo->SetCaption(
      L"This application requires the Microsoft Edge WebView2 Runtime to function.\r\n\r\n"
      L"Click \"Download & Install\" to open the download page, or click \"Cancel\" to exit.");
}

void TWebView2InstallForm::btnDownloadClick(ui::Control&) {
  Launcher().Launch({.verb = L"open", .file = kWebView2DownloadPage, .show = SW_SHOWNORMAL});
  SetModalResult(ui::mrOk);
}

void TWebView2InstallForm::btnCancelClick(ui::Control&) { SetModalResult(ui::mrCancel); }

}  // namespace qh
