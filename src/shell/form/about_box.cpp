#include "shell/form/about_box.h"

#include <memory>
#include <utility>

#include "common/date_time_text.h"
#include "common/path_text.h"
#include "common/text.h"
#include "dialogs/about_form.h"
#include "dialogs/dialog_service.h"
#include "shell/services/shell_routines.h"
#include "startup/language_table.h"
#include "startup/project_record.h"
#include "ui/application.h"

namespace qh {
namespace {

// Owned by the main window, so that a close from outside can end it.
HWND MainWindowOwner() {
  ui::Form* main = ui::App().MainForm();
  return main ? main->HandleIfAllocated() : nullptr;
}

// The packaging tool's product name, kept rotated so that it does not stand in
// the executable as plain text.
constexpr const wchar_t* kPackagingToolName = L"Dhvyyunira Cnpxntre ";

TfrmAbout* frmAbout = nullptr;

// Loads "<prefix><file name of `picture`>"; a failure is told to the user.
void LoadAboutPicture(const std::wstring& prefix, const std::wstring& picture, ui::Image& image,
                      const AboutPictureLookup& lookup) {
  const std::wstring entry = prefix + std::wstring(FileNameOf(picture));
  if (lookup && lookup(entry, image)) return;
  Dialogs().ShowMessage(MainWindowOwner(),
                        L"Failed to load image from VFS. Check if " + entry + L" exists in the zip archive.",
                        ui::App().Title(), MB_OK);
}

}  // namespace

void FillAboutBox(TfrmAbout& form, const TProjectItem& record, const AboutPictureLookup& lookup) {
  const bool styleColours = EqualsIgnoreAsciiCase(record.FUseStyleFontColor, L"True");
  for (TLabel3D* label : {form.lblTitle2, form.lblVersion2, form.lblDate2, form.lbl302, form.lblCopyright2})
    label->SetUseStyleColors(styleColours);

  form.SetBounds(form.Left(), form.Top(), form.Scaled(472), form.Scaled(240));
  form.Panel2->Show();
  form.Panel2->SetAlign(ui::Align::Client);

  if (!record.FAboutBrandImage.empty())
    LoadAboutPicture(L"abtbrand-", record.FAboutBrandImage, *form.AboutImage2, lookup);
  // The thanks picture belongs to a layout that is never shown; only its lookup
  // and its message remain.
  if (EqualsIgnoreAsciiCase(record.FNoThanks, L"False") && !record.FAboutThanksImage.empty()) {
    ui::Image thanks(nullptr);
    LoadAboutPicture(L"abtthanks-", record.FAboutThanksImage, thanks, lookup);
  }
  if (!record.FAboutBackImg.empty())
    LoadAboutPicture(L"abtbackimg-", record.FAboutBackImg, *form.AboutBackImage2, lookup);

  form.SetCaption(record.FAppTitle + L" " + record.FVersion);
  form.lblTitle2->SetCaption(record.FAppTitle);
  form.lblVersion2->SetCaption(record.FVersion);
  const std::wstring compiled =
      record.FAppCompileTime.empty() ? DateTimeToStr(GetExeLinkTime()) : record.FAppCompileTime;
  form.lblDate2->SetCaption(Translate(L"0459") + compiled);
  form.lbl302->SetVisible(!EqualsIgnoreAsciiCase(record.FNoBranding, L"True"));
  form.lbl302->SetCaption(Translate(L"0460") + Rot13(kPackagingToolName) + record.FBuilder + L" - Core: " +
                          kCoreVersion + L" ");
  form.lblCopyright2->SetCaption(record.FCopyright);
  form.lblCompanyUrl2->SetCaption(record.FWebsite);
  form.webSiteUrl = record.FWebsite;
  form.Button2->SetCaption(Translate(L"0433"));
}

void ShowAboutBox(ui::Form* owner, const TProjectItem& record, const AboutPictureLookup& lookup) {
  // A page message handled inside the box's own modal loop must not open a second box.
  if (frmAbout) {
    if (frmAbout->HandleAllocated()) SetForegroundWindow(frmAbout->HandleIfAllocated());
    return;
  }
  auto form = std::make_unique<TfrmAbout>(owner);
  frmAbout = form.get();
  struct Forget {
    ~Forget() { frmAbout = nullptr; }
  } forget;
  FillAboutBox(*form, record, lookup);
  Dialogs().ShowModal(*form);
}

TfrmAbout* AboutBox() { return frmAbout; }

}  // namespace qh
