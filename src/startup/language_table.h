#pragma once
#include <windows.h>

#include <string>

namespace qh {

// Loads the named language's table from the program's resources into the one
// process-wide table. False, with the loaded table kept, when there is none or it
// cannot be read.
bool LoadLanguage(const std::wstring& Name);

// The text of Key in the loaded table, each backslash + "n" as CR LF; empty when
// no table is loaded or the key is absent.
std::wstring Translate(const std::wstring& Key);

// The offered languages, names separated by commas; empty when not offered.
std::wstring ReadLanguageIndex();

// Fills a combo box (a plain Win32 one) with the offered languages and selects
// Current (letter case aside) or else the first; false when none is offered.
bool FillLanguageCombo(HWND Combo, const std::wstring& Current);

// Tests only: while it lives, the routines above read the resources of Module
// and start with no table loaded. When it goes, they read the program's own
// resources again, with no table loaded.
class ScopedLanguageModule {
public:
  explicit ScopedLanguageModule(HMODULE Module);
  ~ScopedLanguageModule();
  ScopedLanguageModule(const ScopedLanguageModule&) = delete;
  ScopedLanguageModule& operator=(const ScopedLanguageModule&) = delete;
};

}  // namespace qh
