#pragma once
#include <string>

#include "dialogs/label3d.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/panel.h"

namespace qh {

// The packaging tool's maker's page that the tool's line opens.
inline constexpr const wchar_t* kPackagingToolPage = L"https://www.example.com/quillhaven/";

// The about box: the application's title, version, build date, copyright and
// website over a background picture, beside a brand picture.
class TfrmAbout : public ui::Form {
public:
  explicit TfrmAbout(ui::Component* owner);

  ui::Panel* Panel2;
  ui::Image* AboutBackImage2;
  ui::Image* AboutImage2;
  TLabel3D* lblTitle2;
  TLabel3D* lblVersion2;
  TLabel3D* lblDate2;
  TLabel3D* lbl302;
  TLabel3D* lblCopyright2;
  ui::Label* lblCompanyUrl2;
  ui::Button* Button2;

  // The address the website label opens.
  std::wstring webSiteUrl;

  void lbl30Click();
  void lblCompanyUrlClick();

private:
  TLabel3D* AddLabel3D(const wchar_t* name, int left, int top, const ui::Font& font);
};

}  // namespace qh
