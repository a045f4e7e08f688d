/*
 * Tests for the about box. Each test edits the project record and the map of stored pictures, then
 * calls Show. Show hooks the answering dialogs' modal-form call and calls ShowAboutBox with a
 * picture loader that logs every entry name it is asked for and supplies a solid-colour picture
 * only for names in the map. The inspect callback runs while the form is modal. After Show
 * returns, tests check the recorded dialog texts, the entries looked up, that the form's life
 * token has expired and that AboutBox() is null again. TearDown restores the system style because
 * one test switches to another style.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/date_time_text.h"
#include "common/json.h"
#include "dialogs/about_form.h"
#include "project_editing/builder_text.h"
#include "shell/form/about_box.h"
#include "shell/services/shell_routines.h"
#include "startup/language_table.h"
#include "startup/project_json.h"
#include "startup/project_record.h"
#include "support/answering_dialogs.h"
#include "support/recording_launcher.h"
#include "ui/application.h"
#include "ui/gdi.h"
#include "ui/style_manager.h"

namespace qh {
namespace {

// Builds a size×size picture in one opaque colour by repacking the COLORREF's channels into a BGRA
// word with alpha 0xFF; for example, RGB(200, 0, 0) becomes 0xFFC80000.
ui::Picture Solid(COLORREF color, int size = 16) {
  ui::Pixels pixels{size, size, {}};
  DWORD bgra = 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  pixels.pixels.assign(static_cast<size_t>(size * size), bgra);
  return ui::Picture::FromPixels(std::move(pixels));
}

// Rebuilds the message-box text that the answering dialogs record when the loader reports an entry
// as missing; it includes the application title.
std::wstring FailureText(const std::wstring& entry) {
  return L"MESSAGEBOX: " + ui::App().Title() + L": Failed to load image from VFS. Check if " + entry +
         L" exists in the zip archive.";
}

class AboutBoxTest : public testing::Test {
protected:
  // The record's flags are strings such as "True", so tests can set the exact text for each case
  // before calling Show.
  AboutBoxTest() : record(L"Sample App", L"1.2.3", L"{0D7C5D3E-3C1B-4B36-9C59-5B3E0D3A1F10}") {
    LoadLanguage(L"english");
    record.FBuilder = L"3.1";
    record.FCopyright = L"(c) Sample Makers";
    record.FWebsite = L"https://www.example.com/sample";
    record.FAppCompileTime = L"2026-01-02 10:11";
    record.FNoThanks = L"True";
  }
  void TearDown() override { ui::Styles().TrySetStyle(ui::Style::kSystemName); }

  // Shows the box; `inspect` runs while it is "open".
  void Show(const std::function<void(TfrmAbout&)>& inspect) {
    // The hook captures by reference and fires when the box is shown modally. Returning mrOk ends
    // the modal call as if the user had closed the box. The weak life token lets the test check
    // afterwards that the form was destroyed.
    dialogs.onModalForm = [&](ui::Form& form) {
      auto* about = dynamic_cast<TfrmAbout*>(&form);
      EXPECT_NE(about, nullptr);
      if (about) {
        life = about->LifeToken();
        if (inspect) inspect(*about);
      }
      return static_cast<int>(ui::mrOk);
    };
    // Each entry name is logged before the lookup, so misses appear in looked too. A false return
    // makes the box raise a failure message, as FailureText models.
    ShowAboutBox(nullptr, record, [this](const std::wstring& entry, ui::Image& image) {
      looked.push_back(entry);
      auto found = stored.find(entry);
      if (found == stored.end()) return false;
      image.SetPicture(Solid(found->second));
      return true;
    });
  }

  ScopedLanguageModule language{GetModuleHandleW(nullptr)};
  TProjectItem record;
  test::AnsweringDialogs dialogs;
  test::RecordingLauncher launcher;
  std::map<std::wstring, COLORREF> stored;  // entries and the colour of their picture
  std::vector<std::wstring> looked;
  std::weak_ptr<const void> life;
};

// After the box closes, exactly one modal dialog was recorded and no pictures were looked up
// because the record names none. The expired token and the null AboutBox() show the form was
// freed.
TEST_F(AboutBoxTest, FillsTheBoxFromTheRecordAndFreesIt) {
  Show([](TfrmAbout& form) {
    EXPECT_EQ(form.Caption(), L"Sample App 1.2.3");
    EXPECT_EQ(form.Width(), 472);
    EXPECT_EQ(form.Height(), 240);
    EXPECT_EQ(form.GetBorderStyle(), ui::BorderStyle::Dialog);
    EXPECT_EQ(form.Panel2->GetAlign(), ui::Align::Client);
    EXPECT_TRUE(form.Panel2->Visible());
    EXPECT_EQ(form.lblTitle2->Caption(), L"Sample App");
    EXPECT_EQ(form.lblTitle2->GetFont(), ui::Font(L"Tahoma", -24, ui::fsBold, ui::clBlack));
    EXPECT_EQ(form.lblTitle2->BorderType(), btRecessed);
    EXPECT_EQ(form.lblVersion2->Caption(), L"1.2.3");
    EXPECT_EQ(form.lblDate2->Caption(), L"Compiled 2026-01-02 10:11");
    EXPECT_TRUE(form.lbl302->Visible());
    EXPECT_EQ(form.lbl302->Caption(), L"Created with Quillhaven Packager 3.1 - Core: 2026.06.13.0034 ");
    EXPECT_EQ(form.lbl302->LabelStyle(), lsWWWAddress);
    EXPECT_EQ(form.lblCopyright2->Caption(), L"(c) Sample Makers");
    EXPECT_EQ(form.lblCompanyUrl2->Caption(), L"https://www.example.com/sample");
    EXPECT_EQ(form.webSiteUrl, L"https://www.example.com/sample");
    EXPECT_EQ(form.Button2->Caption(), L"Continue");
    EXPECT_EQ(form.Button2->GetBounds(), (ui::Bounds{345, 152, 100, 30}));
    for (TLabel3D* label : {form.lblTitle2, form.lblVersion2, form.lblDate2, form.lbl302, form.lblCopyright2})
      EXPECT_EQ(label->TextStyle(), tsLightRaised);
    // Without picture names the default pictures stay.
    EXPECT_FALSE(form.AboutImage2->GetPicture().Empty());
    EXPECT_FALSE(form.AboutBackImage2->GetPicture().Empty());
    // While the box is open, AboutBox() returns the form being shown.
    EXPECT_EQ(AboutBox(), &form);
  });
  EXPECT_EQ(dialogs.asked, (std::vector<std::wstring>{L"MODALFORM: Sample App 1.2.3"}));
  EXPECT_TRUE(looked.empty());
  EXPECT_TRUE(life.expired());
  EXPECT_EQ(AboutBox(), nullptr);
}

TEST_F(AboutBoxTest, WithoutACompileTimeTheDateIsTheLinkTime) {
  // With an empty compile time, the date caption falls back to the executable's link time,
  // formatted by DateTimeToStr.
  record.FAppCompileTime = L"";
  Show([](TfrmAbout& form) {
    EXPECT_EQ(form.lblDate2->Caption(), L"Compiled " + DateTimeToStr(GetExeLinkTime()));
  });
  // Headers without a link time give the zero date.
  EXPECT_NE(DateTimeToStr(0).find(L"1899"), std::wstring::npos);
}

TEST_F(AboutBoxTest, BrandingLineHiddenOnlyByTrue) {
  // Any casing of "true" hides the branding line. Every other value, including empty and "yes",
  // leaves it visible, and its caption is filled either way.
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"true", false}, {L"TRUE", false}, {L"False", true}, {L"", true}, {L"yes", true}};
  for (auto [value, shown] : cases) {
    SCOPED_TRACE(value);
    record.FNoBranding = value;
    // The structured binding is copied into an init-capture because the lambda cannot capture the
    // binding itself.
    Show([shown = shown](TfrmAbout& form) {
      EXPECT_EQ(form.lbl302->Visible(), shown);
      EXPECT_FALSE(form.lbl302->Caption().empty());
    });
  }
}

// The sample application's record, built into this test program.
TProjectItem SampleRecord() {
  // Reads the SAMPLE_PROJECT RCDATA resource from the test executable. If it is missing, the text
  // is empty, the project lookup is null, the expectations fail, and an empty record is returned.
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(self, L"SAMPLE_PROJECT", RT_RCDATA);
  EXPECT_NE(found, nullptr);
  std::string_view text(found ? static_cast<const char*>(LockResource(LoadResource(self, found))) : "",
                        found ? SizeofResource(self, found) : 0);
  std::optional<json::Value> root = json::Parse(text);
  TProjectItem sample(L"", L"", L"");
  const json::Value* project = root ? root->Find("project") : nullptr;
  EXPECT_NE(project, nullptr);
  if (project) ReadProjectObject(*project, sample, L"");
  return sample;
}

// The line puts the tool's name before the record's builder text, so what the
// packaging side writes there, and the sample's record, must not name it again.
TEST_F(AboutBoxTest, TheToolLineNamesThePackagingToolOnce) {
  // The same expected caption must hold for the packaging side's builder text and for the sample
  // record's builder field.
  for (const std::wstring& builder : {std::wstring(kBuilderText), SampleRecord().FBuilder}) {
    SCOPED_TRACE(testing::PrintToString(builder));
    record.FBuilder = builder;
    Show([](TfrmAbout& form) {
      EXPECT_EQ(form.lbl302->Caption(), L"Created with Quillhaven Packager 1.0 - Core: 2026.06.13.0034 ");
    });
  }
}

TEST_F(AboutBoxTest, MissingPicturesAreToldOneByOneBeforeTheBoxShows) {
  // Only the file name is kept, with a per-kind prefix, so "C:\\art\\logo.png" is looked up as
  // "abtbrand-logo.png". Setting FNoThanks to false makes the thanks picture be looked up as well.
  record.FAboutBrandImage = L"C:\\art\\logo.png";
  record.FNoThanks = L"false";
  record.FAboutThanksImage = L"thanks.png";
  record.FAboutBackImg = L"images\\back.jpg";
  stored[L"abtbackimg-back.jpg"] = RGB(0, 160, 0);
  Show([](TfrmAbout& form) {
    ui::MemoryCanvas canvas(472, 240);
    form.Panel2->PaintTo(canvas.dc(), {0, 0, 472, 240});
    EXPECT_EQ(canvas.Pixel(300, 225), RGB(0, 160, 0));  // the stored background, stretched
  });
  EXPECT_EQ(looked, (std::vector<std::wstring>{L"abtbrand-logo.png", L"abtthanks-thanks.png", L"abtbackimg-back.jpg"}));
  // Lookups run in the order brand, thanks, background. Each miss is reported as its own message
  // box before the modal form is shown.
  EXPECT_EQ(dialogs.asked, (std::vector<std::wstring>{FailureText(L"abtbrand-logo.png"),
                                                      FailureText(L"abtthanks-thanks.png"),
                                                      L"MODALFORM: Sample App 1.2.3"}));
}

TEST_F(AboutBoxTest, StoredBrandPictureShowsInTheBrandArea) {
  // A stored brand picture causes no failure message, which leaves the modal-form entry as the
  // only dialog recorded.
  record.FAboutBrandImage = L"logo.png";
  stored[L"abtbrand-logo.png"] = RGB(200, 0, 0);
  Show([](TfrmAbout& form) {
    ui::MemoryCanvas canvas(472, 240);
    form.Panel2->PaintTo(canvas.dc(), {0, 0, 472, 240});
    // Sample points inside the brand area are checked, at (42, 42) and (12, 72).
    EXPECT_EQ(canvas.Pixel(42, 42), RGB(200, 0, 0));
    EXPECT_EQ(canvas.Pixel(12, 72), RGB(200, 0, 0));
  });
  EXPECT_EQ(dialogs.asked.size(), 1u);
}

TEST_F(AboutBoxTest, LabelsFollowTheStyleOnlyWhenTheRecordSaysSo) {
  // The style is loaded from the test executable's resources; TearDown switches back to the system
  // style.
  const ui::Style* style = ui::Styles().LoadFromResource(GetModuleHandleW(nullptr), L"CHARCOAL DARK SLATE");
  ASSERT_NE(style, nullptr);
  // Any casing of "true" makes labels take the style's colours. Otherwise the text is black and
  // the raise colour is the system button highlight.
  const std::pair<const wchar_t*, bool> cases[] = {{L"true", true}, {L"True", true}, {L"False", false}, {L"", false}};
  for (auto [value, follows] : cases) {
    SCOPED_TRACE(value);
    record.FUseStyleFontColor = value;
    Show([style, follows = follows](TfrmAbout& form) {
      EXPECT_EQ(form.lblTitle2->UseStyleColors(), follows);
      EXPECT_EQ(form.lblTitle2->GetTextColor(),
                follows ? style->Get(ui::StyleColor::WindowTextNormal) : RGB(0, 0, 0));
      EXPECT_EQ(form.lblVersion2->GetRaiseColor(),
                follows ? style->Get(ui::StyleColor::ButtonHighlight) : GetSysColor(COLOR_BTNHIGHLIGHT));
    });
  }
}

TEST_F(AboutBoxTest, LinksOpenTheWebsiteAndTheToolsPage) {
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"https://www.example.com/sample", true}, {L"", false}, {L"   ", false}};
  for (auto [website, opens] : cases) {
    SCOPED_TRACE(website);
    record.FWebsite = website;
    // The launcher is shared across iterations, so its requests are cleared for each case.
    launcher.requests.clear();
    Show([](TfrmAbout& form) {
      form.lblCompanyUrlClick();
      form.lbl30Click();
    });
    // A blank or whitespace-only website opens nothing. The tools page link always adds one
    // request, which is the last one.
    ASSERT_EQ(launcher.requests.size(), opens ? 2u : 1u);
    if (opens) {
      EXPECT_EQ(launcher.requests[0].verb, L"open");
      EXPECT_EQ(launcher.requests[0].file, website);
      EXPECT_EQ(launcher.requests[0].parameters, L"");
      EXPECT_EQ(launcher.requests[0].show, SW_SHOWNORMAL);
    }
    EXPECT_EQ(launcher.requests.back().file, kPackagingToolPage);
  }
}

TEST_F(AboutBoxTest, AskedAgainWhileOpenShowsNoSecondBox) {
  Show([this](TfrmAbout& form) {
    // A second request while a box is open records no further modal dialog, and AboutBox() still
    // points at the open form.
    ShowAboutBox(nullptr, record, nullptr);
    EXPECT_EQ(AboutBox(), &form);
  });
  EXPECT_EQ(dialogs.asked, (std::vector<std::wstring>{L"MODALFORM: Sample App 1.2.3"}));
  EXPECT_EQ(AboutBox(), nullptr);
}

}  // namespace
}  // namespace qh
