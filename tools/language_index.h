#pragma once
#include <filesystem>
#include <string>

#include "startup/project_record.h"

namespace qh {

// The name of the resource that lists the languages a package offers.
inline constexpr const wchar_t* kLanguageIndexResourceName = L"Language_index";

// True when the project offers the user every language ("allLanguages" true in
// any letter case).
bool OffersAllLanguages(const TProjectItem& record);

// Every language table the runtime carries, named as the user reads them and
// the runtime loads them ("English,Spanish"), UTF-8. Empty when it carries none.
std::string LanguageIndexOf(const std::filesystem::path& runtime);

}  // namespace qh
