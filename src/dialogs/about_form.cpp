/*
 * Builds the about box in code: a panel filling the form carries a stretched background picture, a
 * brand picture at top left, a column of raised labels, a link label and a Continue button. Two
 * labels open web pages when clicked, both through OpenPage and the shared launcher.
 */
#include "dialogs/about_form.h"

#include "common/text.h"
#include "dialogs/about_pictures.h"
#include "seams/launch_service.h"

namespace qh {
namespace {

// Asks the launcher to open the address with the open verb and a normally shown window, so the
// shell picks the handler for it.
void OpenPage(const std::wstring& address) {
  LaunchRequest request;
  request.verb = L"open";
  request.file = address;
  request.show = SW_SHOWNORMAL;
  Launcher().Launch(request);
}

}  // namespace

TfrmAbout::TfrmAbout(ui::Component* owner) : Form(owner) {
  SetName(L"frmAbout");
  SetBorderStyle(ui::BorderStyle::Dialog);
  SetPlacement(ui::Placement::MainFormCenter);
  SetFont(ui::Font(L"Segoe UI", -12));

  // Each later control is owned by the form and placed on this panel, which fills the form's
  // client area.
  Panel2 = new ui::Panel(this);
  Panel2->SetName(L"Panel2");
  Panel2->SetParent(this);
  Panel2->SetBevelOuter(ui::Bevel::None);
  Panel2->SetShowCaption(false);
  Panel2->SetAlign(ui::Align::Client);

  AboutBackImage2 = new ui::Image(this);
  AboutBackImage2->SetName(L"AboutBackImage2");
  AboutBackImage2->SetParent(Panel2);
  AboutBackImage2->SetAlign(ui::Align::Client);
  AboutBackImage2->SetCenter(true);
  AboutBackImage2->SetStretch(true);
  AboutBackImage2->SetPicture(DefaultAboutBackground());

  AboutImage2 = new ui::Image(this);
  AboutImage2->SetName(L"AboutImage2");
  AboutImage2->SetParent(Panel2);
  // A 64 by 64 square at 10,10; the proportional stretch keeps the brand picture's shape inside
  // it.
  AboutImage2->SetBounds(Scaled(ui::Bounds{10, 10, 64, 64}));
  AboutImage2->SetCenter(true);
  AboutImage2->SetProportional(true);
  AboutImage2->SetStretch(true);
  AboutImage2->SetPicture(DefaultAboutBrand());

  const ui::Font tahoma(L"Tahoma", -12, 0, ui::clWindowText);
  // The labels share the left edge 84, ten past the brand picture's right edge (10 + 64), and
  // stack downwards by their tops.
  lblTitle2 = AddLabel3D(L"lblTitle2", 84, 22, ui::Font(L"Tahoma", -24, ui::fsBold, ui::clBlack));
  lblTitle2->SetBorderType(btRecessed);
  lblVersion2 = AddLabel3D(L"lblVersion2", 84, 56, tahoma);
  lblDate2 = AddLabel3D(L"lblDate2", 84, 78, tahoma);
  lblDate2->SetCaption(L"Date Compiled:");
  lbl302 = AddLabel3D(L"lbl302", 84, 102, ui::Font(L"Arial", -12, 0, ui::clWindowText));
  lbl302->SetCursor(LoadCursorW(nullptr, IDC_HAND));
  lbl302->SetLabelStyle(lsWWWAddress);
  lbl302->OnClick = [this](ui::Control&) { lbl30Click(); };
  lblCopyright2 = AddLabel3D(L"lblCopyright2", 84, 149, tahoma);

  lblCompanyUrl2 = new ui::Label(this);
  lblCompanyUrl2->SetName(L"lblCompanyUrl2");
  lblCompanyUrl2->SetParent(Panel2);
  lblCompanyUrl2->SetLeft(Scaled(84));
  lblCompanyUrl2->SetTop(Scaled(168));
  lblCompanyUrl2->SetCursor(LoadCursorW(nullptr, IDC_HAND));
  lblCompanyUrl2->SetFont(ui::Font(L"Tahoma", -12, ui::fsBold, ui::clBlue));
  // The website keeps its blue under every style.
  lblCompanyUrl2->SetStyleElements(ui::seClient | ui::seBorder);
  lblCompanyUrl2->OnClick = [this](ui::Control&) { lblCompanyUrlClick(); };

  Button2 = new ui::Button(this);
  Button2->SetName(L"Button2");
  Button2->SetParent(Panel2);
  Button2->SetBounds(Scaled(ui::Bounds{345, 152, 100, 30}));
  Button2->SetCursor(LoadCursorW(nullptr, IDC_HAND));
  Button2->SetModalResult(ui::mrOk);
  Button2->SetCaption(L"Continue");
}

// Makes a raised 3D label on the panel with the given font, its position passed through Scaled
// like every other coordinate in the constructor.
TLabel3D* TfrmAbout::AddLabel3D(const wchar_t* name, int left, int top, const ui::Font& font) {
  auto* label = new TLabel3D(this);
  label->SetName(name);
  label->SetParent(Panel2);
  label->SetLeft(Scaled(left));
  label->SetTop(Scaled(top));
  label->SetTextStyle(tsLightRaised);
  label->SetFont(font);
  return label;
}

// The page is a fixed constant, so unlike the website label no blank check is needed.
void TfrmAbout::lbl30Click() { OpenPage(kPackagingToolPage); }

// A blank address would reach the shell as the current folder: it opens nothing.
void TfrmAbout::lblCompanyUrlClick() {
  // The check is on the trimmed text, so an address of only spaces also counts as blank and opens
  // nothing.
  if (Trim(webSiteUrl).empty()) return;
  OpenPage(webSiteUrl);
}

}  // namespace qh
