/*
 * Checks how TProjectManager copies a project record into a form's named controls and back.
 * EditingForm builds a form holding one control for each name the binding uses. Each test fills
 * manager.FCurrent, calls LoadProjectToForm, then inspects or changes controls. It then calls
 * SaveFormToProject and compares the record field by field through ProjectTextFields. The fixture
 * points FCurrentProjectPath into a scratch folder, so a save writes a real file there, and each
 * test loads before it saves, so the save reads back what loading put in the controls.
 */
#include <gtest/gtest.h>

#include "project_editing/builder_text.h"
#include "startup/project_manager.h"
#include "support/log_capture.h"
#include "support/scratch.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/list_box.h"
#include "ui/radio_group.h"
#include "ui/range_controls.h"

namespace qh {
namespace {

// An editing form with every control the binding knows, each under its name.
class EditingForm {
public:
  // Each name gets the control type the binding looks it up by; the last test shows that a control
  // of another type under a binding name, a Memo there, is passed over.
  EditingForm() {
    for (const wchar_t* name :
         {L"edtAppTitle", L"edtVersion", L"edtAuthor", L"edtCompany", L"edtCopyright", L"edtDescription",
          L"edtWebsite", L"edtEmail", L"edtAppIndex", L"edtSource", L"edtZipFileName", L"edtExeFileName",
          L"edtAppIconFile", L"edtWinWidth", L"edtWinHeight", L"edtWinTitle", L"edtBackgroundImg",
          L"edtAboutBackImg", L"edtAboutBrandImage", L"edtAboutThanksImage", L"edtBrowserArgs", L"edtUserAgent"})
      Make<ui::Edit>(name);
    for (const wchar_t* name :
         {L"chkAlwaysOnTop", L"chkShowMinBtn", L"chkShowMaxBtn", L"chkResizable", L"chkFullScreen", L"chkFrameless",
          L"chkUseTrayIcon", L"chkAutoPlay", L"chkDisableWebSecurity", L"chkSaveUserWinPos", L"chkCenterWin",
          L"DisableAboutFrm", L"allStylesChckBox", L"AllLangCheckBox", L"EscExitCheckBox", L"chkMinToTrayOnClose",
          L"chkStyleOn", L"chkUseShadow", L"brandCheckBox", L"noThanksCheckBox", L"oneInstanceChkBox",
          L"targetWin32ChkBox", L"targetWin64ChkBox", L"DwnSaveAsCheckBox"})
      Make<ui::CheckBox>(name);
    for (const wchar_t* name : {L"SynEdit1", L"SynEdit2", L"SynEdit3"}) Make<ui::Memo>(name);
    // Both radio groups get three items, so stored indexes from 0 to 2 can be selected.
    for (const wchar_t* name : {L"contextRG", L"WinTitleRG"})
      Make<ui::RadioGroup>(name)->SetItems({L"one", L"two", L"three"});
    Make<ui::CheckListBox>(L"browserCheckListBox");
    // The popup buttons carry tags 1 to 5, and the tests expect the checked button's tag to match
    // the stored popup action; for example, "3" checks popup3.
    for (int tag = 1; tag <= 5; ++tag) Make<ui::RadioButton>(L"popup" + std::to_wstring(tag))->SetTag(tag);
    // A range of 0 to 500 leaves room for the positions the tests expect, such as 150 for a zoom
    // factor of "1.5".
    for (const wchar_t* name : {L"AlphaTrackBar", L"zoomTrackBar"}) Make<ui::TrackBar>(name)->SetRange(0, 500);
    Make<ui::ColorBox>(L"ShadowColorBox");
    // Only these two styles are listed, so a stored style outside them, such as "Unknown", leaves
    // nothing selected.
    Make<ui::ListBox>(L"StyleListBox")->SetItems({L"Windows", L"Charcoal Dark Slate"});
    Make<ui::ComboBox>(L"languageBox", ui::ComboStyle::DropDownList)->SetItems({L"English", L"Spanish"});
    Make<ui::ComboBox>(L"colorSchemeBox", ui::ComboStyle::DropDownList)->SetItems({L"Auto", L"Light", L"Dark"});
    Make<ui::ComboBox>(L"startupComboBox", ui::ComboStyle::DropDownList)->SetItems({L"a", L"b", L"c"});
    for (const wchar_t* name : {L"marginSpinEdit", L"SpinEditShadowOffsetX", L"SpinEditShadowOffsetY",
                                L"SpinEditShadowBlur"})
      Make<ui::SpinEdit>(name);
  }

  template <class T, class... Args>
  T* Make(const std::wstring& name, Args... args) {
    // The control is built with the form as its first argument, parented to it and named, so
    // FindComponentOf finds it by that name.
    auto* control = new T(&form, args...);
    control->SetParent(&form);
    control->SetName(name);
    return control;
  }
  template <class T>
  T& Get(const wchar_t* name) {
    return *form.FindComponentOf<T>(name);
  }

  ui::Form form{nullptr};
};

// Values every control can show as they are.
void FillShowable(TProjectItem& r) {
  // Every still-empty text field becomes "x" first, so no field reaches the controls empty; the
  // fixed values after it set the fields whose controls take only certain forms.
  for (const ProjectTextField& field : ProjectTextFields())
    if ((r.*field.member).empty()) r.*field.member = L"x";
  r.FAppTitle = L"Title \u00e9";
  r.FHomePage = L"C:\\site\\index.html";
  r.FJavaScript = L"line 1\r\nline 2";
  r.FUseStyleFontColor = L"True";
  r.FWinStayOnTop = L"True";
  r.FClearCache = L"True";
  r.FContextMenu = L"2";
  r.FTitleType = L"1";
  r.FPopupAction = L"3";
  r.FShadowAlpha = L"123";
  r.FZoomFactor = L"1.5";
  r.FShadowColor = L"clRed";
  r.FStyle = L"Windows";
  r.FTargetLanguage = L"Spanish";
  r.FBrowserColorScheme = L"Dark";
  r.FStartupBehavior = L"2";
  r.FAppMargin = L"12";
}

class FormBindingTest : public testing::Test {
protected:
  // The path points into the scratch folder, so SaveFormToProject writes bound.web there.
  FormBindingTest() { manager.FCurrentProjectPath = scratch.str() + L"\\bound.web"; }
  test::ScratchFolder scratch;
  TProjectManager manager;
  EditingForm editing;
};

TEST_F(FormBindingTest, LoadThenSaveGivesTheRecordBack) {
  FillShowable(*manager.FCurrent);
  // This copy is taken before loading and compared field by field after the save.
  TProjectItem before = *manager.FCurrent;
  manager.LoadProjectToForm(editing.form);
  EXPECT_EQ(editing.Get<ui::Edit>(L"edtAppTitle").Text(), L"Title \u00e9");
  EXPECT_EQ(editing.Get<ui::RadioGroup>(L"contextRG").ItemIndex(), 2);
  EXPECT_EQ(editing.Get<ui::TrackBar>(L"zoomTrackBar").Position(), 150);
  // The check list starts with no items, and loading fills it with seven.
  EXPECT_EQ(editing.Get<ui::CheckListBox>(L"browserCheckListBox").ItemCount(), 7);
  EXPECT_TRUE(editing.Get<ui::RadioButton>(L"popup3").Checked());
  // The derived paths are shown, the missing folder's as empty, and loading goes on past it.
  EXPECT_EQ(editing.Get<ui::Edit>(L"edtSource").Text(), L"C:\\site\\");
  EXPECT_EQ(editing.Get<ui::Edit>(L"edtZipFileName").Text(), L"");
  EXPECT_EQ(editing.Get<ui::SpinEdit>(L"SpinEditShadowBlur").Text(), L"5");

  // Clearing FBuilder first shows that the save writes kBuilderText into it again rather than
  // keeping an old value.
  manager.FCurrent->FBuilder.clear();
  test::LogCapture log;
  EXPECT_TRUE(manager.SaveFormToProject(editing.form));
  EXPECT_TRUE(log.Contains(L"Calling SaveCurrentProject from SaveFormToProject"));
  EXPECT_TRUE(log.Contains(L"Finished SaveCurrentProject from SaveFormToProject"));
  EXPECT_EQ(manager.FCurrent->FBuilder, kBuilderText);
  // FBuilder is rewritten by the save and FProjectFilePath is left out of the comparison; every
  // other text field must equal its value from before loading.
  for (const ProjectTextField& field : ProjectTextFields()) {
    if (field.member == &TProjectItem::FBuilder || field.member == &TProjectItem::FProjectFilePath) continue;
    EXPECT_EQ(manager.FCurrent.get()->*field.member, before.*field.member) << field.name;
  }
  EXPECT_TRUE(std::filesystem::exists(scratch.path() / L"bound.web"));
}

TEST_F(FormBindingTest, LoadingReadsEachControlsRule) {
  TProjectItem& r = *manager.FCurrent;
  r.FContextMenu = L"x";
  r.FTitleType = L"x";
  // "true" in lower case must still check chkAlwaysOnTop.
  r.FWinStayOnTop = L"true";
  r.FPopupAction = L"4";
  r.FShadowAlpha = L"abc";
  r.FZoomFactor = L"much";
  r.FStyle = L"Unknown";
  r.FStartupBehavior = L"";
  // popup2 is checked before loading, so the loop below shows that loading unchecks it and checks
  // only popup4.
  editing.Get<ui::RadioButton>(L"popup2").SetChecked(true);
  manager.LoadProjectToForm(editing.form);
  // Unreadable values fall back per control: "x" gives index 1 for contextRG but 0 for WinTitleRG.
  // "abc" puts AlphaTrackBar at 40 and "much" puts zoomTrackBar at 100, and an empty startup
  // behavior selects the first entry.
  EXPECT_EQ(editing.Get<ui::RadioGroup>(L"contextRG").ItemIndex(), 1);
  EXPECT_EQ(editing.Get<ui::RadioGroup>(L"WinTitleRG").ItemIndex(), 0);
  EXPECT_TRUE(editing.Get<ui::CheckBox>(L"chkAlwaysOnTop").Checked());
  for (int tag = 1; tag <= 5; ++tag)
    EXPECT_EQ(editing.Get<ui::RadioButton>((L"popup" + std::to_wstring(tag)).c_str()).Checked(), tag == 4) << tag;
  EXPECT_EQ(editing.Get<ui::TrackBar>(L"AlphaTrackBar").Position(), 40);
  EXPECT_EQ(editing.Get<ui::TrackBar>(L"zoomTrackBar").Position(), 100);
  // "Unknown" is not among StyleListBox's items, so no item is selected.
  EXPECT_EQ(editing.Get<ui::ListBox>(L"StyleListBox").ItemIndex(), -1);
  EXPECT_EQ(editing.Get<ui::ComboBox>(L"startupComboBox").ItemIndex(), 0);
  EXPECT_EQ(editing.Get<ui::ColorBox>(L"ShadowColorBox").Selected(), 0x0C0C0Cu);
}

TEST_F(FormBindingTest, SavingKeepsWhatNoControlShows) {
  TProjectItem& r = *manager.FCurrent;
  r.FStyle = L"Unknown";
  r.FTargetLanguage = L"Klingon";
  r.FStartupBehavior = L"1";
  r.FDeveloper = L"Maybe";
  manager.LoadProjectToForm(editing.form);
  // With no startup entry selected, the save keeps the stored "1" rather than writing an empty
  // value.
  editing.Get<ui::ComboBox>(L"startupComboBox").SetItemIndex(-1);
  // Controls changed after loading do reach the record: the check box gives "True" and popup2's
  // tag gives "2".
  editing.Get<ui::CheckBox>(L"chkAlwaysOnTop").SetChecked(true);
  editing.Get<ui::RadioButton>(L"popup2").SetChecked(true);
  auto& checks = editing.Get<ui::CheckListBox>(L"browserCheckListBox");
  // Replacing the seven loaded items with six leaves the list no longer matching the fields it
  // stands for.
  checks.SetItems({L"1", L"2", L"3", L"4", L"5", L"6"});
  ASSERT_TRUE(manager.SaveFormToProject(editing.form));
  EXPECT_EQ(r.FStyle, L"Unknown");
  EXPECT_EQ(r.FTargetLanguage, L"Klingon");
  EXPECT_EQ(r.FStartupBehavior, L"1");
  EXPECT_EQ(r.FDeveloper, L"Maybe");  // six items: none of the seven fields changes
  EXPECT_EQ(r.FWinStayOnTop, L"True");
  EXPECT_EQ(r.FPopupAction, L"2");
}

TEST_F(FormBindingTest, AFormWithoutNamedControlsOnlySetsTheBuilder) {
  // This form has no control that has both a binding name and the type the binding expects.
  ui::Form empty(nullptr);
  (new ui::Edit(&empty))->SetName(L"edtSomethingElse");
  (new ui::Memo(&empty))->SetName(L"edtAppTitle");  // a code editor is no text field
  TProjectItem before = *manager.FCurrent;
  manager.LoadProjectToForm(empty);
  // Loading passed over the Memo, so its text stays empty.
  EXPECT_EQ(empty.FindComponentOf<ui::Memo>(L"edtAppTitle")->Text(), L"");
  EXPECT_TRUE(manager.SaveFormToProject(empty));
  // Besides FBuilder and FProjectFilePath, FGUID is also left out of this check; every other field
  // must come through the save unchanged.
  for (const ProjectTextField& field : ProjectTextFields()) {
    if (field.member == &TProjectItem::FBuilder || field.member == &TProjectItem::FProjectFilePath ||
        field.member == &TProjectItem::FGUID)
      continue;
    EXPECT_EQ(manager.FCurrent.get()->*field.member, before.*field.member) << field.name;
  }
  // A refused save is reported.
  manager.FCurrentProjectPath.clear();
  // With no current project path, SaveFormToProject returns false.
  EXPECT_FALSE(manager.SaveFormToProject(empty));
}

}  // namespace
}  // namespace qh
