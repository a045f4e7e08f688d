#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qh::json {

enum class Kind : uint8_t { Null, False, True, Number, String, Array, Object };

struct Member;

// One JSON value. Objects keep their members in document order, duplicates
// included; numbers keep their text exactly as written; text is UTF-8.
class Value {
public:
  Value() = default;  // null
  static Value Boolean(bool value);
  // `text` must be a JSON number: the writer puts it out unchanged.
  static Value Number(std::string text);
  static Value String(std::string utf8);
  static Value String(std::wstring_view text);
  static Value Array();
  static Value Object();

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsBoolean() const { return kind_ == Kind::False || kind_ == Kind::True; }
  bool IsNumber() const { return kind_ == Kind::Number; }
  bool IsString() const { return kind_ == Kind::String; }
  bool IsArray() const { return kind_ == Kind::Array; }
  bool IsObject() const { return kind_ == Kind::Object; }

  // A scalar's own text: a string's characters, a number as written, "true",
  // "false" or "null"; empty for an array or an object.
  std::string_view Text() const;
  std::wstring WideText() const;

  // The first member of exactly this name; nullptr when there is none or this
  // value is no object.
  const Value* Find(std::string_view name) const;
  std::span<const Member> Members() const;
  std::span<const Value> Items() const;

  // Building: appends, never replaces (a name may occur twice, as when parsed).
  Value& Add(std::string name, Value value);
  Value& Push(Value value);

private:
  explicit Value(Kind kind) : kind_(kind) {}

  Kind kind_ = Kind::Null;
  std::string text_;
  std::vector<Value> items_;
  std::vector<Member> members_;
};

struct Member {
  std::string name;
  Value value;
};

// Strict: one value and nothing after it but white space, valid UTF-8 only (an
// escaped lone surrogate included), no comments or trailing commas. Nothing on a
// syntax error.
std::optional<Value> Parse(std::string_view text);

// Compact JSON text with every string escaped as JSON requires.
std::string Write(const Value& value);

// The same text indented by four spaces per level, one member or item per line
// ("name": value), lines ended by LF, an empty object or array as "{}" or "[]",
// no line end after the last bracket.
std::string WriteIndented(const Value& value);

}  // namespace qh::json
