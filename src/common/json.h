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
// A value takes 16 bytes: text of up to 14 bytes lives inside it, longer text,
// items and members in one block each of just their size, so a page's message
// of a million small numbers costs a few times its text, not hundreds.
class Value {
public:
  Value() = default;  // null
  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value();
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
  // Text() as UTF-16; a half of a surrogate pair a request kept comes back as
  // itself (see LoneSurrogates).
  std::wstring WideText() const;

  // The first member of exactly this name; nullptr when there is none or this
  // value is no object.
  const Value* Find(std::string_view name) const;
  std::span<const Member> Members() const;
  std::span<const Value> Items() const;

  // Building: appends, never replaces (a name may occur twice, as when parsed).
  Value& Add(std::string name, Value value);
  Value& Push(Value value);

  // Containers made whole at once, each taking a block of exactly their size.
  static Value ArrayOf(std::span<Value> items);
  static Value ObjectOf(std::span<Member> members);

private:
  explicit Value(Kind kind) : kind_(kind) {}
  static Value MakeText(Kind kind, std::string_view text);

  static constexpr uint8_t kInlineText = 14;
  static constexpr uint8_t kOnHeap = 0xFF;  // text: in the block at data()
  static constexpr uint8_t kGrowing = 1;    // containers: room for Capacity() in the block

  void* data() const;
  uint32_t size() const;
  void SetBlock(void* data, uint32_t size);
  uint32_t Capacity() const;
  void Release() noexcept;
  template <typename T>
  T& Append(T element);

  // Inline text, or the block's address (8 bytes) and its element count (4).
  alignas(8) char storage_[kInlineText] = {};
  uint8_t layout_ = 0;  // inline text length, kOnHeap, or kGrowing
  Kind kind_ = Kind::Null;
};

struct Member {
  std::string name;
  Value value;
};

// What an escaped half of a surrogate pair without its other half ("\ud800")
// does. Refused: the document is no valid text, as no UTF-8 holds one. Kept:
// the string holds the three bytes UTF-8's rule would give it, and WideText
// gives the half back. A page's requests keep them: a JavaScript string may hold
// one, and so may a file name the page was given.
enum class LoneSurrogates : uint8_t { Refused, Kept };

// Strict: one value and nothing after it but white space, valid UTF-8 only (an
// escaped lone surrogate included, unless kept), no comments or trailing commas.
// Nothing on a syntax error.
std::optional<Value> Parse(std::string_view text, LoneSurrogates lone = LoneSurrogates::Refused);

// Compact JSON text with every string escaped as JSON requires.
std::string Write(const Value& value);

// The same text indented by four spaces per level, one member or item per line
// ("name": value), lines ended by LF, an empty object or array as "{}" or "[]",
// no line end after the last bracket.
std::string WriteIndented(const Value& value);

}  // namespace qh::json
