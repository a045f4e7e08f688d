#pragma once
#include <windows.h>

#include <string>
#include <vector>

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

// The names in the language index, trimmed, in order, empty pieces left out.
std::vector<std::wstring> OfferedLanguages();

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
