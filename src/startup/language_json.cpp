#include "startup/language_json.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "common/text.h"

namespace qh {
namespace {

// Streams the document once and keeps only the members of the one object that
// is the table; nothing else is built.
class TableReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TableReader> {
public:
  // No language: the root object is the table; else the root's member of that name.
  explicit TableReader(std::optional<std::string> language) : language_(std::move(language)) {}

  // A value is taken as text: a string gives its characters, a number or Boolean
  // its literal; null, objects and arrays give the empty text.
  bool Null() { return Scalar(""); }
  bool Bool(bool value) { return Scalar(value ? "true" : "false"); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) { return Scalar({text, length}); }
  bool String(const char* text, rapidjson::SizeType length, bool) { return Scalar({text, length}); }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    key_.assign(text, length);
    return true;
  }
  bool StartObject() { return Open(true); }
  bool StartArray() { return Open(false); }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

  std::optional<LanguageTexts> Take() {
    if (!found_) return std::nullopt;
    return std::move(texts_);
  }

private:
  int TableDepth() const { return language_ ? 2 : 1; }

  // Only the first member of that name counts, as with any lookup by name.
  bool AtLanguageMember() const { return language_ && depth_ == 1 && !languageSeen_ && key_ == *language_; }

  bool Open(bool isObject) {
    if (depth_ == 0 && !isObject) return false;
    if (depth_ == 0 && !language_) {
      found_ = collecting_ = true;
    } else if (AtLanguageMember()) {
      languageSeen_ = true;
      found_ = collecting_ = isObject;
    } else if (collecting_ && depth_ == TableDepth()) {
      Store("");
    }
    ++depth_;
    return true;
  }

  bool Close() {
    --depth_;
    if (depth_ == TableDepth() - 1) collecting_ = false;
    return true;
  }

  bool Scalar(std::string_view text) {
    if (depth_ == 0) return false;
    if (AtLanguageMember())
      languageSeen_ = true;
    else if (collecting_ && depth_ == TableDepth())
      Store(text);
    return true;
  }

  // The first of duplicate keys wins.
  void Store(std::string_view text) { texts_.emplace(Utf8ToWide(key_), Utf8ToWide(text)); }

  std::optional<std::string> language_;
  std::string key_;
  int depth_ = 0;
  bool collecting_ = false;
  bool languageSeen_ = false;
  bool found_ = false;
  LanguageTexts texts_;
};

std::optional<LanguageTexts> Parse(std::string_view json, std::optional<std::string> language) {
  TableReader handler(std::move(language));
  rapidjson::MemoryStream stream(json.data(), json.size());
  rapidjson::Reader reader;
  if (reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(stream, handler).IsError()) return std::nullopt;
  return handler.Take();
}

}  // namespace

std::optional<LanguageTexts> ParseLanguageTable(std::string_view json) { return Parse(json, std::nullopt); }

std::optional<LanguageTexts> ParseCombinedLanguageTable(std::string_view json, std::wstring_view Language) {
  return Parse(json, WideToUtf8(Language));
}

}  // namespace qh
