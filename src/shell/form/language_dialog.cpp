#include "shell/form/language_dialog.h"

#include <windows.h>

#include <memory>

#include "common/text.h"
#include "dialogs/dialog_service.h"
#include "startup/language_table.h"
#include "startup/user_registry.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/form.h"
#include "ui/label.h"

namespace qh {
namespace {

// As a combo box's own search for an item: whole text, letter case aside.
bool SameItemText(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace

bool FillLanguageCombo(ui::ComboBox* Combo, const std::wstring& Current) {
  if (!Combo) return false;
  std::vector<std::wstring> names = OfferedLanguages();
  Combo->SetItems(names);
  if (names.empty()) return false;
  int selected = 0;
  for (size_t i = 0; i < names.size(); ++i)
    if (SameItemText(names[i], Current)) {
      selected = static_cast<int>(i);
      break;
    }
  Combo->SetItemIndex(selected);
  return true;
}

std::wstring SelectLanguageDialog(const std::wstring& Default) {
  auto form = std::make_unique<ui::Form>(nullptr);
  form->SetBorderStyle(ui::BorderStyle::Dialog);
  form->SetCaption(L"Select Language / Seleccionar Idioma");
  form->SetBounds(form->Scaled(ui::Bounds{0, 0, 350, 160}));
  form->SetPlacement(ui::Placement::ScreenCenter);

  auto* label = new ui::Label(form.get());
  label->SetName(L"lblPrompt");
  label->SetParent(form.get());
  label->SetAutoSize(false);
  label->SetBounds(form->Scaled(ui::Bounds{20, 20, 300, 30}));
  label->SetCaption(L"Please select your preferred language:\r\nPor favor selecciona tu idioma preferido:");

  auto* combo = new ui::ComboBox(form.get(), ui::ComboStyle::DropDownList);
  combo->SetName(L"cmbLanguage");
  combo->SetParent(form.get());
  combo->SetLeft(form->Scaled(20));
  combo->SetTop(form->Scaled(55));
  combo->SetWidth(form->Scaled(200));
  combo->SetTabStop(true);
  FillLanguageCombo(combo, Default);

  auto* ok = new ui::Button(form.get());
  ok->SetName(L"btnOK");
  ok->SetParent(form.get());
  ok->SetLeft(form->Scaled(250));
  ok->SetTop(form->Scaled(55));
  ok->SetWidth(form->Scaled(70));
  ok->SetCaption(L"OK");
  ok->SetDefault(true);
  ok->SetModalResult(ui::mrOk);
  ok->SetTabStop(true);

  if (Dialogs().ShowModal(*form) != ui::mrOk) return Default;
  // With nothing offered the list is empty: storing that would ask again at every start.
  std::wstring chosen = combo->Text();
  return chosen.empty() ? Default : chosen;
}

bool ChangeUserLanguage(const std::wstring& settingsKey, const std::wstring& fallback) {
  std::wstring current = RegReadString(settingsKey, L"UserLanguage", fallback);
  std::wstring choice = SelectLanguageDialog(current);
  if (EqualsIgnoreAsciiCase(choice, current)) return false;
  RegWriteString(settingsKey, L"UserLanguage", choice);
  // A table that does not load leaves the captions as they are; the choice
  // stays stored and comes first at the next start.
  return LoadLanguage(choice);
}

}  // namespace qh
