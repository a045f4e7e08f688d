/*
 * Copies values between the project editor form's controls and the current project record,
 * matching each control by name through fixed rule tables. Each rule pairs a control name with a
 * pointer to one of the record's std::wstring members, so binding a new control means adding one
 * row. Loading visits every component of the form and dispatches on its dynamic type, turning
 * stored text into checks, indices, positions and selections. Saving goes the other way, writing
 * "True"/"False" and decimal text. SaveFormToProject stamps the builder text, copies the form in
 * and then calls SaveCurrentProject; with no current record, both entry points leave everything
 * untouched.
 */
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "common/failure.h"
#include "common/log.h"
#include "common/text.h"
#include "project_editing/builder_text.h"
#include "shell/services/shell_routines.h"
#include "startup/project_manager.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/list_box.h"
#include "ui/radio_group.h"
#include "ui/range_controls.h"

namespace qh {
namespace {

using Field = std::wstring TProjectItem::*;
using P = TProjectItem;

// One row per edit box, holding either a stored field or a derive method. Load shows whichever is
// set, but save writes back only stored fields, so derived paths are read-only on the form.
struct TextRule {
  const wchar_t* name;
  Field field;                                // nullptr for a shown, derived path
  std::wstring (TProjectItem::*derive)() const;  // the derived path shown
};

// The three rows with a derive method (project root, zip file, exe file) are worked out again from
// the record on each load and are never saved.
constexpr std::array<TextRule, 22> kEditRules = {{
    {L"edtAppTitle", &P::FAppTitle, nullptr},
    {L"edtVersion", &P::FVersion, nullptr},
    {L"edtAuthor", &P::FAuthor, nullptr},
    {L"edtCompany", &P::FCompany, nullptr},
    {L"edtCopyright", &P::FCopyright, nullptr},
    {L"edtDescription", &P::FDescription, nullptr},
    {L"edtWebsite", &P::FWebsite, nullptr},
    {L"edtEmail", &P::FEmail, nullptr},
    {L"edtAppIndex", &P::FHomePage, nullptr},
    {L"edtSource", nullptr, &P::GetProjectRoot},
    {L"edtZipFileName", nullptr, &P::GetSourceZipFile},
    {L"edtExeFileName", nullptr, &P::GetOutputExeFile},
    {L"edtAppIconFile", &P::FAppIconFile, nullptr},
    {L"edtWinWidth", &P::FWinWidth, nullptr},
    {L"edtWinHeight", &P::FWinHeight, nullptr},
    {L"edtWinTitle", &P::FWinTitle, nullptr},
    {L"edtBackgroundImg", &P::FBackgroundImg, nullptr},
    {L"edtAboutBackImg", &P::FAboutBackImg, nullptr},
    {L"edtAboutBrandImage", &P::FAboutBrandImage, nullptr},
    {L"edtAboutThanksImage", &P::FAboutThanksImage, nullptr},
    {L"edtBrowserArgs", &P::FBrowserArgs, nullptr},
    {L"edtUserAgent", &P::FUserAgent, nullptr},
}};

// A name-to-field pair used where the control's text or state maps straight onto one field.
struct NamedField {
  const wchar_t* name;
  Field field;
};

// Check state is stored as text. Load checks the box only when the field reads "True" in any
// letter case, and save always writes "True" or "False".
constexpr std::array<NamedField, 24> kCheckBoxRules = {{
    {L"chkAlwaysOnTop", &P::FWinStayOnTop},
    {L"chkShowMinBtn", &P::FWinShowMinBtn},
    {L"chkShowMaxBtn", &P::FWinShowMaxBtn},
    {L"chkResizable", &P::FWinResizable},
    {L"chkFullScreen", &P::FWinFullScreen},
    {L"chkFrameless", &P::FWinFrameless},
    {L"chkUseTrayIcon", &P::FUseTrayIcon},
    {L"chkAutoPlay", &P::FAutoPlay},
    {L"chkDisableWebSecurity", &P::FDisableWebSecurity},
    {L"chkSaveUserWinPos", &P::FSaveUserWinPos},
    {L"chkCenterWin", &P::FCenterWin},
    {L"DisableAboutFrm", &P::FDisableAboutFrm},
    {L"allStylesChckBox", &P::FAllStyles},
    {L"AllLangCheckBox", &P::FAllLanguages},
    {L"EscExitCheckBox", &P::FEscExit},
    {L"chkMinToTrayOnClose", &P::FMinToTrayOnClose},
    {L"chkStyleOn", &P::FUseStyleFontColor},
    {L"chkUseShadow", &P::FUseShadow},
    {L"brandCheckBox", &P::FNoBranding},
    {L"noThanksCheckBox", &P::FNoThanks},
    {L"oneInstanceChkBox", &P::FOneInstance},
    {L"targetWin32ChkBox", &P::FWin32},
    {L"targetWin64ChkBox", &P::FWin64},
    {L"DwnSaveAsCheckBox", &P::FUseSaveAsDownloader},
}};

// The code editor (a memo stands for it) holds the three page scripts.
constexpr std::array<NamedField, 3> kEditorRules = {{
    {L"SynEdit1", &P::FJavaScript},
    {L"SynEdit2", &P::FJavaScript2},
    {L"SynEdit3", &P::FJavaScript3},
}};

// Spin edits copy their text both ways without any number check.
constexpr std::array<NamedField, 4> kSpinRules = {{
    {L"marginSpinEdit", &P::FAppMargin},
    {L"SpinEditShadowOffsetX", &P::FShadowOffsetX},
    {L"SpinEditShadowOffsetY", &P::FShadowOffsetY},
    {L"SpinEditShadowBlur", &P::FShadowBlur},
}};

// A radio group stores its selected index as decimal text.
struct RadioGroupRule {
  const wchar_t* name;
  Field field;
  int fallback;  // the selection for a field that is no integer
};

// For example, an FContextMenu of "abc" selects item 1 on load. Saving writes ItemIndex as is, so
// a group with no selection stores "-1".
constexpr std::array<RadioGroupRule, 2> kRadioGroupRules = {{
    {L"contextRG", &P::FContextMenu, 1},
    {L"WinTitleRG", &P::FTitleType, 0},
}};

// Only the check list with this exact name is bound; any other check list is skipped.
constexpr const wchar_t* kBrowserListName = L"browserCheckListBox";
// Item i of the check list is field i, so this array and kBrowserListCaptions must keep the same
// order and length.
constexpr std::array<Field, 7> kBrowserListFields = {
    &P::FClearCache,  &P::FDelUserDataFolder,  &P::FDeveloper, &P::FUseStatusBar,
    &P::FUseUrlInput, &P::FAllowExternalDrop, &P::FAreBrowserAcceleratorKeysEnabled};
constexpr std::array<const wchar_t*, 7> kBrowserListCaptions = {
    L"Clear browser cache when closing app", L"Delete user data folder on exit", L"Enable developer tools",
    L"Enable status bar", L"Use Alt+W to open URL input", L"Allow external drop",
    L"Are Browser Accelerator Keys Enabled"};

// Combo boxes in this table are matched by the text of their items, not by index.
struct ComboTextRule {
  const wchar_t* name;
  Field field;
};
constexpr std::array<ComboTextRule, 2> kComboTextRules = {{
    {L"languageBox", &P::FTargetLanguage},
    {L"colorSchemeBox", &P::FBrowserColorScheme},
}};

// Linear, case-sensitive search on the control name. With duplicate names the first row wins, and
// nullptr means the control is unbound and callers skip it.
template <class Rule, size_t N>
const Rule* FindRule(const std::array<Rule, N>& rules, std::wstring_view name) {
  for (const Rule& rule : rules)
    if (name == rule.name) return &rule;
  return nullptr;
}

// Accepts an optional leading '+' and then decimal digits that must fill the whole text. For
// example, "+12" gives 12, while " 12", "12a", "" and out-of-range numbers give nullopt.
std::optional<int> ReadInteger(std::wstring_view text) {
  std::string narrow;
  for (wchar_t c : text) {
    // Wide characters are refused before narrowing, so a character such as U+0131 cannot be
    // truncated into the ASCII digit '1'.
    if (c > 0x7F) return std::nullopt;
    narrow += static_cast<char>(c);
  }
  int value = 0;
  const char* begin = narrow.data();
  if (!narrow.empty() && narrow[0] == '+') ++begin;
  auto [end, error] = std::from_chars(begin, narrow.data() + narrow.size(), value);
  if (narrow.empty() || error != std::errc() || end != narrow.data() + narrow.size()) return std::nullopt;
  return value;
}

const wchar_t* TrueFalse(bool value) { return value ? L"True" : L"False"; }
bool IsTrue(const std::wstring& text) { return EqualsIgnoreAsciiCase(text, L"True"); }

// A color with a known name is saved by that name; any other is saved as "$" followed by Hex8's
// digits.
std::wstring ColorText(ui::Color color) {
  if (std::optional<std::wstring> name = ui::ColorName(color)) return *name;
  return L"$" + Hex8(color);
}

// A derived path that cannot be made shows empty: one bad home page must not
// keep the rest of the form from showing the record.
std::wstring Derived(const TProjectItem& record, std::wstring (TProjectItem::*derive)() const) {
  try {
    return (record.*derive)();
  } catch (const Failure& failure) {
    DebugLog(L"LoadProjectToForm: " + failure.message());
    return {};
  }
}

// Only the first branch whose type matches runs, so a component of more than one of these types is
// handled by the earliest one.
void LoadComponent(const TProjectItem& r, ui::Component& component) {
  const std::wstring& name = component.Name();
  if (auto* memo = dynamic_cast<ui::Memo*>(&component)) {
    if (const NamedField* rule = FindRule(kEditorRules, name)) memo->SetText(r.*rule->field);
  } else if (auto* edit = dynamic_cast<ui::Edit*>(&component)) {
    if (const TextRule* rule = FindRule(kEditRules, name))
      edit->SetText(rule->field ? r.*rule->field : Derived(r, rule->derive));
  } else if (auto* box = dynamic_cast<ui::CheckBox*>(&component)) {
    if (const NamedField* rule = FindRule(kCheckBoxRules, name)) box->SetChecked(IsTrue(r.*rule->field));
  } else if (auto* radio = dynamic_cast<ui::RadioButton*>(&component)) {
    // Radio buttons are bound by Tag 1 to 5, not by name. The button whose tag equals FPopupAction
    // is checked and the others are cleared; if the action is not an integer, every button keeps
    // its state.
    std::optional<int> action = ReadInteger(r.FPopupAction);
    if (action && radio->Tag() >= 1 && radio->Tag() <= 5) radio->SetChecked(radio->Tag() == *action);
  } else if (auto* group = dynamic_cast<ui::RadioGroup*>(&component)) {
    // A field that is not an integer selects the rule's fallback index instead.
    if (const RadioGroupRule* rule = FindRule(kRadioGroupRules, name))
      group->SetItemIndex(ReadInteger(r.*rule->field).value_or(rule->fallback));
  } else if (auto* checks = dynamic_cast<ui::CheckListBox*>(&component)) {
    if (name != kBrowserListName) return;
    // Captions are filled in only when the list holds fewer than seven items. Existing items are
    // otherwise kept, so their order must already match kBrowserListFields.
    if (checks->ItemCount() < static_cast<int>(kBrowserListCaptions.size()))
      checks->SetItems(std::vector<std::wstring>(kBrowserListCaptions.begin(), kBrowserListCaptions.end()));
    for (size_t i = 0; i < kBrowserListFields.size(); ++i)
      checks->SetChecked(static_cast<int>(i), IsTrue(r.*kBrowserListFields[i]));
  } else if (auto* list = dynamic_cast<ui::ListBox*>(&component)) {
    if (name == L"StyleListBox") list->SetItemIndex(list->IndexOfExact(r.FStyle));
  } else if (auto* track = dynamic_cast<ui::TrackBar*>(&component)) {
    // A shadow alpha that is not an integer places the bar at 40.
    if (name == L"AlphaTrackBar") track->SetPosition(ReadInteger(r.FShadowAlpha).value_or(40));
    // The factor read by StrToZoomFactor is scaled by 100 and rounded, so 1.25 gives position 125.
    if (name == L"zoomTrackBar")
      track->SetPosition(static_cast<int>(std::lround(StrToZoomFactor(r.FZoomFactor) * 100)));
  } else if (auto* colors = dynamic_cast<ui::ColorBox*>(&component)) {
    ui::Color color = 0;
    // When the stored text is not a color, the box keeps its current selection.
    if (name == L"ShadowColorBox" && TryStrToColor(r.FShadowColor, color)) colors->SetSelected(color);
  } else if (auto* combo = dynamic_cast<ui::ComboBox*>(&component)) {
    if (const ComboTextRule* rule = FindRule(kComboTextRules, name)) SelectComboItemByText(*combo, r.*rule->field);
    // A startup behaviour that is not an integer selects item 0.
    if (name == L"startupComboBox") combo->SetItemIndex(ReadInteger(r.FStartupBehavior).value_or(0));
  } else if (auto* spin = dynamic_cast<ui::SpinEdit*>(&component)) {
    if (const NamedField* rule = FindRule(kSpinRules, name)) spin->SetText(r.*rule->field);
  }
}

// Mirrors LoadComponent branch by branch; edit boxes that show derived paths are never written
// back.
void SaveComponent(TProjectItem& r, ui::Component& component) {
  const std::wstring& name = component.Name();
  if (auto* memo = dynamic_cast<ui::Memo*>(&component)) {
    if (const NamedField* rule = FindRule(kEditorRules, name)) r.*rule->field = memo->Text();
  } else if (auto* edit = dynamic_cast<ui::Edit*>(&component)) {
    const TextRule* rule = FindRule(kEditRules, name);
    if (rule && rule->field) r.*rule->field = edit->Text();
  } else if (auto* box = dynamic_cast<ui::CheckBox*>(&component)) {
    if (const NamedField* rule = FindRule(kCheckBoxRules, name)) r.*rule->field = TrueFalse(box->Checked());
  } else if (auto* radio = dynamic_cast<ui::RadioButton*>(&component)) {
    // Only a checked button with tag 1 to 5 writes. If none is checked, FPopupAction is kept; if
    // several are, the last one in component order wins.
    if (radio->Checked() && radio->Tag() >= 1 && radio->Tag() <= 5) r.FPopupAction = std::to_wstring(radio->Tag());
  } else if (auto* group = dynamic_cast<ui::RadioGroup*>(&component)) {
    if (const RadioGroupRule* rule = FindRule(kRadioGroupRules, name))
      r.*rule->field = std::to_wstring(group->ItemIndex());
  } else if (auto* checks = dynamic_cast<ui::CheckListBox*>(&component)) {
    // A list with fewer than seven items writes nothing, so Checked is never asked for an index
    // the list lacks.
    if (name != kBrowserListName || checks->ItemCount() < static_cast<int>(kBrowserListFields.size())) return;
    for (size_t i = 0; i < kBrowserListFields.size(); ++i)
      r.*kBrowserListFields[i] = TrueFalse(checks->Checked(static_cast<int>(i)));
  } else if (auto* list = dynamic_cast<ui::ListBox*>(&component)) {
    // With no selection, FStyle keeps its value.
    if (name == L"StyleListBox" && list->ItemIndex() >= 0) r.FStyle = list->Item(list->ItemIndex());
  } else if (auto* track = dynamic_cast<ui::TrackBar*>(&component)) {
    if (name == L"AlphaTrackBar") r.FShadowAlpha = std::to_wstring(track->Position());
    // The reverse of the load scaling: position 125 is passed on as 1.25.
    if (name == L"zoomTrackBar") r.FZoomFactor = ZoomFactorToStr(track->Position() / 100.0);
  } else if (auto* colors = dynamic_cast<ui::ColorBox*>(&component)) {
    if (name == L"ShadowColorBox") r.FShadowColor = ColorText(colors->Selected());
  } else if (auto* combo = dynamic_cast<ui::ComboBox*>(&component)) {
    // A box that shows no choice keeps the field: saving it would store an
    // empty text or "-1" that no reader takes.
    if (const ComboTextRule* rule = FindRule(kComboTextRules, name)) {
      std::wstring text = combo->Text();
      if (!text.empty() || combo->ItemIndex() >= 0) r.*rule->field = text;
    }
    // Index -1 (no choice) keeps the stored behaviour.
    if (name == L"startupComboBox" && combo->ItemIndex() >= 0) r.FStartupBehavior = std::to_wstring(combo->ItemIndex());
  } else if (auto* spin = dynamic_cast<ui::SpinEdit*>(&component)) {
    if (const NamedField* rule = FindRule(kSpinRules, name)) r.*rule->field = spin->Text();
  }
}

}  // namespace

// The record is only read, and the form keeps its values when no project is current.
void TProjectManager::LoadProjectToForm(ui::Form& Form) const {
  if (!FCurrent) return;
  for (ui::Component* component : Form.Components()) LoadComponent(*FCurrent, *component);
}

// Returns false without a current record. Otherwise the record is changed in memory before saving,
// so it keeps the form's values even when SaveCurrentProject returns false.
bool TProjectManager::SaveFormToProject(ui::Form& Form) {
  if (!FCurrent) return false;
  FCurrent->FBuilder = kBuilderText;
  for (ui::Component* component : Form.Components()) SaveComponent(*FCurrent, *component);
  DebugLog(L"Calling SaveCurrentProject from SaveFormToProject");
  bool saved = SaveCurrentProject();
  DebugLog(L"Finished SaveCurrentProject from SaveFormToProject");
  return saved;
}

}  // namespace qh
