#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qh {

// Numbered keys to texts as stored: a line break is still backslash + "n".
using LanguageTexts = std::unordered_map<std::wstring, std::wstring>;

// The table in a UTF-8 JSON object; nothing when the text is not JSON or its root
// is not an object.
std::optional<LanguageTexts> ParseLanguageTable(std::string_view json);

// The table held by the member named exactly Language (letter case counts) of a
// JSON object that maps language names to tables; nothing when there is no such
// member or it is not an object.
std::optional<LanguageTexts> ParseCombinedLanguageTable(std::string_view json, std::wstring_view Language);

}  // namespace qh
