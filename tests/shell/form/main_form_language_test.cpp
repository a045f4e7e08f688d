#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "shell/form/main_form_fixture.h"
#include "startup/language_table.h"
#include "startup/user_registry.h"
#include "ui/combo_box.h"
#include "ui/menu.h"

namespace qh {
namespace {

constexpr const wchar_t* kQuestion = L"MODALFORM: Select Language / Seleccionar Idioma";

class MainFormLanguageTest : public test::MainFormTest {
protected:
  MainFormLanguageTest() { record().FAllLanguages = L"true"; }
  ~MainFormLanguageTest() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, ProjectKey().c_str());
    LoadLanguage(L"English");  // for the tests after these
  }

  std::wstring ProjectKey() { return L"Software\\Hollisford\\Brindlecart\\" + record().FGUID; }
  std::wstring SettingsKey() { return ProjectKey() + L"\\Settings"; }

  // The language dialog is answered with this language, as a packaged index
  // would have offered it; null closes it.
  void AnswerWith(const wchar_t* pick) {
    dialogs.onModalForm = [pick](ui::Form& dialog) -> int {
      auto* combo = dialog.FindComponentOf<ui::ComboBox>(L"cmbLanguage");
      if (!pick || !combo) return ui::mrCancel;
      combo->AddItem(pick);
      combo->SetItemIndex(combo->ItemCount() - 1);
      return ui::mrOk;
    };
  }
};

TEST_F(MainFormLanguageTest, FirstStartAsksStoresAndLoadsTheChoice) {
  struct Case {
    const char* what;
    const wchar_t* allLanguages;
    const wchar_t* stored;  // null: none
    const wchar_t* pick;    // null: the dialog is closed
    bool asked;
    const wchar_t* storedAfter;
    const wchar_t* about;
  };
  const Case cases[] = {
      {"answered", L"true", nullptr, L"Spanish", true, L"Spanish", L"Acerca de"},
      {"closed: the project's language", L"True", nullptr, nullptr, true, L"English", L"About"},
      {"chosen before", L"TRUE", L"Spanish", nullptr, false, L"Spanish", L"Acerca de"},
      {"no choice offered", L"False", L"Spanish", nullptr, false, L"Spanish", L"About"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegDeleteTreeW(HKEY_CURRENT_USER, ProjectKey().c_str());
    record().FAllLanguages = c.allLanguages;
    if (c.stored) RegWriteString(SettingsKey(), L"UserLanguage", c.stored);
    dialogs.asked.clear();
    AnswerWith(c.pick);
    form = std::make_unique<TfrmMain>(nullptr, manager_);
    EXPECT_EQ(std::count(dialogs.asked.begin(), dialogs.asked.end(), kQuestion), c.asked ? 1 : 0);
    EXPECT_EQ(RegReadString(SettingsKey(), L"UserLanguage", L"(none)"), c.storedAfter);
    EXPECT_EQ(Translate(L"0001"), c.about);
    form.reset();
  }
}

// The menus take the loaded table's texts; a hidden "Language..." item keeps its caption.
TEST_F(MainFormLanguageTest, MenusTakeTheLoadedLanguage) {
  record().FAllLanguages = L"false";
  Create();
  ASSERT_TRUE(form->About1 && form->Exit2 && form->Language1);
  form->Language1->SetVisible(false);
  form->Language1->SetCaption(L"kept");
  ASSERT_TRUE(LoadLanguage(L"Spanish"));
  form->ApplyLanguageToMenus();
  EXPECT_EQ(form->About1->Caption(), Translate(L"0001"));
  EXPECT_EQ(form->Exit2->Caption(), Translate(L"0475"));
  EXPECT_EQ(form->A1->Caption(), Translate(L"0001"));
  EXPECT_EQ(form->Language1->Caption(), L"kept");
  EXPECT_NE(form->About1->Caption(), L"About");
}

// What a table cannot give stays: an item whose key the loaded table lacks keeps
// the caption it had, and without a tray icon the window menu's minimise item
// keeps saying "Minimize Window", which is what it does then.
TEST_F(MainFormLanguageTest, CaptionsTheLanguageCannotGiveStay) {
  record().FAllLanguages = L"false";
  constexpr const wchar_t* kSpanishExit = L"Salir de la aplicaci\u00F3n";
  struct Case {
    const char* what;
    const wchar_t* tray;
    std::vector<const wchar_t*> languages;  // loaded and applied in turn
    const wchar_t* about;                   // About1, key 0001
    const wchar_t* exit;                    // Exit2, key 0475
    const wchar_t* minimizeToTray;          // MinimizetoTray1, key 0474
    const wchar_t* captionMinimize;         // M1, key 0474
  };
  const Case cases[] = {
      {"tray", L"true", {L"Spanish"}, L"Acerca de", kSpanishExit, L"Minimizar a la bandeja", L"Minimizar a la bandeja"},
      {"no tray", L"false", {L"Spanish"}, L"Acerca de", kSpanishExit, L"Minimize Window", L"Minimizar a la bandeja"},
      {"tray, a table lacking keys", L"true", {L"Spanish", L"Partial"}, L"Partial about", kSpanishExit,
       L"Partial minimise", L"Partial minimise"},
      {"no tray, a table lacking keys", L"false", {L"Spanish", L"Partial"}, L"Partial about", kSpanishExit,
       L"Minimize Window", L"Partial minimise"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    record().FUseTrayIcon = c.tray;
    Create();
    ASSERT_TRUE(form->About1 && form->Exit2 && form->MinimizetoTray1 && form->M1);
    for (const wchar_t* language : c.languages) {
      ASSERT_TRUE(LoadLanguage(language));
      form->ApplyLanguageToMenus();
    }
    EXPECT_EQ(form->About1->Caption(), c.about);
    EXPECT_EQ(form->Exit2->Caption(), c.exit);
    EXPECT_EQ(form->MinimizetoTray1->Caption(), c.minimizeToTray);
    EXPECT_EQ(form->M1->Caption(), c.captionMinimize);
    form.reset();
    DestroyGlobalLoaderInstance();
    ASSERT_TRUE(LoadLanguage(L"English"));
  }
}

// The user changes the language from the main menu or the tray menu: the
// choice is stored and every menu takes it at once; a closed dialog changes
// nothing.
TEST_F(MainFormLanguageTest, ChangingTheLanguageFromTheMenusStoresItAndRecaptions) {
  RegWriteString(SettingsKey(), L"UserLanguage", L"English");  // chosen before: no question at start
  Create();
  ASSERT_TRUE(form->About1 && form->Exit2 && form->Language1 && form->LanguageMenuItem);
  ASSERT_EQ(form->About1->Caption(), L"About");
  struct Case {
    const char* what;
    ui::MenuItem* item;
    const wchar_t* pick;  // null: the dialog is closed
    const wchar_t* stored;
    const wchar_t* about;
  };
  const Case cases[] = {
      {"main menu", form->Language1, L"Spanish", L"Spanish", L"Acerca de"},
      {"tray menu, closed", form->LanguageMenuItem, nullptr, L"Spanish", L"Acerca de"},
      {"tray menu", form->LanguageMenuItem, L"English", L"English", L"About"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.asked.clear();
    AnswerWith(c.pick);
    c.item->Click();
    EXPECT_EQ(std::count(dialogs.asked.begin(), dialogs.asked.end(), kQuestion), 1);
    EXPECT_EQ(RegReadString(SettingsKey(), L"UserLanguage", L"(none)"), c.stored);
    EXPECT_EQ(form->About1->Caption(), c.about);
    EXPECT_EQ(form->Exit2->Caption(), Translate(L"0475"));
    EXPECT_EQ(form->Language1->Caption(), Translate(L"0807"));
    EXPECT_EQ(form->LanguageMenuItem->Caption(), Translate(L"0807"));
  }
}

}  // namespace
}  // namespace qh
