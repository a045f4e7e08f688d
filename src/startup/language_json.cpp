#include "startup/language_json.h"

#include "common/json.h"
#include "common/text.h"

namespace qh {
namespace {

// A value is taken as text: a string gives its characters, a number or Boolean its
// literal; null, objects and arrays give the empty text. The first of duplicate
// keys wins.
std::optional<LanguageTexts> TableFrom(const json::Value* table) {
  if (!table || !table->IsObject()) return std::nullopt;
  LanguageTexts texts;
  for (const json::Member& member : table->Members())
    texts.emplace(Utf8ToWide(member.name), member.value.IsNull() ? std::wstring() : member.value.WideText());
  return texts;
}

}  // namespace

std::optional<LanguageTexts> ParseLanguageTable(std::string_view json) {
  auto root = json::Parse(json);
  return root ? TableFrom(&*root) : std::nullopt;
}

std::optional<LanguageTexts> ParseCombinedLanguageTable(std::string_view json, std::wstring_view Language) {
  auto root = json::Parse(json);
  if (!root || !root->IsObject()) return std::nullopt;
  return TableFrom(root->Find(WideToUtf8(Language)));
}

}  // namespace qh
