#pragma once
#include <string>

namespace qh {

namespace ui {
class ComboBox;
}

// Fills the combo box with the offered languages and selects Current (letter
// case aside) or else the first; false, with the box left empty, when none is
// offered.
bool FillLanguageCombo(ui::ComboBox* Combo, const std::wstring& Current);

// Asks for the interface language in a small modal dialog with Default
// selected. Default when the user does not confirm, or confirms an empty
// choice because no language is offered.
std::wstring SelectLanguageDialog(const std::wstring& Default);

// The language menu's choice without the menus: asks with the stored
// "UserLanguage" of `settingsKey` (else `fallback`) selected, stores a choice
// that differs other than in letter case, and loads its table. True when a new
// table is loaded, so the captions must follow.
bool ChangeUserLanguage(const std::wstring& settingsKey, const std::wstring& fallback);

}  // namespace qh
