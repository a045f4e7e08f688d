// Runs in the language tests' program: it reads their fixture index
// (" English , Spanish,, Pirate ,  ") and carries the runtime's tables.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "shell/form/language_dialog.h"
#include "startup/language_table.h"
#include "startup/user_registry.h"
#include "support/answering_dialogs.h"
#include "support/scratch.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/form.h"
#include "ui/label.h"

namespace qh {
namespace {

// The fixture index trimmed, with its empty entries dropped, in index order.
const std::vector<std::wstring> kOffered = {L"English", L"Spanish", L"Pirate"};

class LanguageDialogTest : public testing::Test {
protected:
  // Points language lookups at this program's module, where the fixture index and tables are, for
  // each test's lifetime.
  ScopedLanguageModule module_{GetModuleHandleW(nullptr)};
  // Intercepts modal forms: onModalForm answers them with a modal result instead of showing them.
  test::AnsweringDialogs dialogs_;

  // Answers the dialog by picking `pick` (none: leaves the selection; one not
  // offered is added first) and
  // ending with `result`; notes what the dialog offered and had selected.
  void Answer(const wchar_t* pick, int result) {
    dialogs_.onModalForm = [this, pick, result](ui::Form& form) -> int {
      auto* combo = form.FindComponentOf<ui::ComboBox>(L"cmbLanguage");
      // No combo gives Cancel, so the dialog returns its default.
      if (!combo) return ui::mrCancel;
      // Recorded before any pick, so it shows what the dialog itself offered and preselected.
      offered = combo->Items();
      selected = combo->Text();
      if (pick) {
        std::vector<std::wstring> items = combo->Items();
        // Searches a copy of the items, so found is measured against the list as it was before any
        // addition.
        auto found = std::find(items.begin(), items.end(), pick);
        // A language offered without a table of its own.
        if (found == items.end()) combo->AddItem(pick);
        // For a pick not offered, found is the end: its offset equals the old count, which is the
        // index of the item just appended, e.g. 3 for "Klingon" after three languages.
        combo->SetItemIndex(static_cast<int>(found - items.begin()));
      }
      return result;
    };
  }
  std::vector<std::wstring> offered;
  std::wstring selected;
};

TEST_F(LanguageDialogTest, ComboOffersTheIndexedLanguagesWithTheCurrentSelected) {
  struct Case {
    const wchar_t* current;
    const wchar_t* selected;
  };
  const Case cases[] = {
      {L"Spanish", L"Spanish"},
      {L"PIRATE", L"Pirate"},  // as the combo's own search, letter case aside
      {L"Klingon", L"English"},
      {L"", L"English"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    // A fresh combo holding a stray item, which the fill must clear, as the equality with kOffered
    // below shows.
    ui::ComboBox combo(nullptr, ui::ComboStyle::DropDownList);
    combo.AddItem(L"left over");
    // Returns true for a combo; a null combo returns false.
    EXPECT_TRUE(FillLanguageCombo(&combo, c.current));
    EXPECT_EQ(combo.Items(), kOffered);
    // A current language that is unknown or empty selects "English", the first offered.
    EXPECT_EQ(combo.Text(), c.selected);
  }
  EXPECT_FALSE(FillLanguageCombo(nullptr, L"English"));
}

TEST_F(LanguageDialogTest, LaysOutItsFormAsAsked) {
  dialogs_.onModalForm = [](ui::Form& form) -> int {
    EXPECT_EQ(form.Caption(), L"Select Language / Seleccionar Idioma");
    EXPECT_EQ(form.Owner(), nullptr);
    EXPECT_EQ(form.GetBorderStyle(), ui::BorderStyle::Dialog);
    EXPECT_EQ(form.GetPlacement(), ui::Placement::ScreenCenter);
    EXPECT_EQ(std::make_pair(form.Width(), form.Height()), std::make_pair(350, 160));
    auto* label = form.FindComponentOf<ui::Label>(L"lblPrompt");
    auto* combo = form.FindComponentOf<ui::ComboBox>(L"cmbLanguage");
    auto* ok = form.FindComponentOf<ui::Button>(L"btnOK");
    EXPECT_TRUE(label && combo && ok);
    if (!label || !combo || !ok) return ui::mrCancel;
    EXPECT_EQ(label->Caption(), L"Please select your preferred language:\r\nPor favor selecciona tu idioma preferido:");
    EXPECT_EQ((std::vector<int>{label->Left(), label->Top(), label->Width(), label->Height()}),
              (std::vector<int>{20, 20, 300, 30}));
    EXPECT_EQ(combo->Style(), ui::ComboStyle::DropDownList);
    EXPECT_EQ((std::vector<int>{combo->Left(), combo->Top(), combo->Width()}), (std::vector<int>{20, 55, 200}));
    EXPECT_EQ(ok->Caption(), L"OK");
    EXPECT_EQ((std::vector<int>{ok->Left(), ok->Top(), ok->Width()}), (std::vector<int>{250, 55, 70}));
    EXPECT_TRUE(ok->Default());
    return ui::mrCancel;
  };
  SelectLanguageDialog(L"English");
  // The only dialog shown is the one modal form, recorded by its caption.
  EXPECT_EQ(dialogs_.asked, (std::vector<std::wstring>{L"MODALFORM: Select Language / Seleccionar Idioma"}));
}

TEST_F(LanguageDialogTest, ConfirmedChoiceOrTheDefault) {
  struct Case {
    const char* what;
    const wchar_t* pick;
    int result;
    const wchar_t* chosen;
  };
  // A closed dialog returns the current language exactly as passed, lower case included.
  const Case cases[] = {
      {"confirmed", L"Pirate", ui::mrOk, L"Pirate"},
      {"confirmed as selected", nullptr, ui::mrOk, L"Spanish"},
      {"closed", L"Pirate", ui::mrCancel, L"spanish"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Answer(c.pick, c.result);
    EXPECT_EQ(SelectLanguageDialog(L"spanish"), c.chosen);
    EXPECT_EQ(offered, kOffered);
    // "spanish" always preselects "Spanish": the match ignores letter case.
    EXPECT_EQ(selected, L"Spanish");
  }
}

TEST_F(LanguageDialogTest, NothingOfferedConfirmsTheDefault) {
  // A module without the fixture index, so the combo offers nothing.
  HMODULE noIndex = GetModuleHandleW(L"kernel32.dll");
  ScopedLanguageModule module(noIndex);
  Answer(nullptr, ui::mrOk);
  // Confirming with nothing offered returns the current language unchanged.
  EXPECT_EQ(SelectLanguageDialog(L"English"), L"English");
  EXPECT_TRUE(offered.empty());
}

TEST_F(LanguageDialogTest, ChangingStoresAndLoadsANewChoiceOnly) {
  struct Case {
    const char* what;
    const wchar_t* stored;  // null: none stored
    const wchar_t* pick;
    int result;
    const wchar_t* storedAfter;  // null: none
    bool reloaded;
    const wchar_t* about;        // the text of "0001" afterwards
  };
  // A choice is stored only when confirmed and different, letter case aside, from the stored one
  // or, with none stored, from the current "English"; it reloads only when the new language has a
  // table.
  const Case cases[] = {
      {"a new language", L"English", L"Spanish", ui::mrOk, L"Spanish", true, L"Acerca de"},
      {"the stored one in other letter case", L"spanish", L"Spanish", ui::mrOk, L"spanish", false, L"About"},
      {"closed", L"English", L"Spanish", ui::mrCancel, L"English", false, L"About"},
      {"nothing stored: the project's is current", nullptr, L"English", ui::mrOk, nullptr, false, L"About"},
      {"nothing stored, another chosen", nullptr, L"Spanish", ui::mrOk, L"Spanish", true, L"Acerca de"},
      {"without a table: stored, captions kept", L"English", L"Klingon", ui::mrOk, L"Klingon", false, L"About"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh scratch key per case, so no stored choice carries over.
    test::ScratchRegistryKey key;
    if (c.stored) RegWriteString(key.path(), L"UserLanguage", c.stored);
    // Every case starts with English captions, so a reload is seen in the text of "0001".
    ASSERT_TRUE(LoadLanguage(L"English"));
    Answer(c.pick, c.result);
    EXPECT_EQ(ChangeUserLanguage(key.path(), L"English"), c.reloaded);
    EXPECT_EQ(RegReadString(key.path(), L"UserLanguage", L"(none)"), c.storedAfter ? c.storedAfter : L"(none)");
    EXPECT_EQ(Translate(L"0001"), c.about);
  }
}

}  // namespace
}  // namespace qh
