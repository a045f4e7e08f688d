#include "common/json.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>

#include "common/text.h"

namespace qh::json {

static_assert(sizeof(Value) == 16, "a value's size is what a tree of small values costs");

namespace {

template <typename T>
T* NewBlock(size_t count) {
  return count ? static_cast<T*>(::operator new(count * sizeof(T))) : nullptr;
}

// Moves `count` elements into a fresh block of `capacity` and frees the old one.
template <typename T>
T* Relocate(T* from, uint32_t count, size_t capacity) {
  T* to = NewBlock<T>(capacity);
  for (uint32_t i = 0; i < count; ++i) {
    new (&to[i]) T(std::move(from[i]));
    from[i].~T();
  }
  ::operator delete(from);
  return to;
}

template <typename T>
T* CopyBlock(const T* from, uint32_t count) {
  T* to = NewBlock<T>(count);
  uint32_t made = 0;
  try {
    for (; made < count; ++made) new (&to[made]) T(from[made]);
  } catch (...) {
    while (made > 0) to[--made].~T();
    ::operator delete(to);
    throw;
  }
  return to;
}

template <typename T>
void FreeBlock(T* block, uint32_t count) noexcept {
  for (uint32_t i = 0; i < count; ++i) block[i].~T();
  ::operator delete(block);
}

// Where the next surrogate half held as its three bytes (ED A0..BF 80..BF)
// begins: no valid UTF-8 holds one, only a string a request kept.
size_t FindSurrogate(std::string_view text, size_t from) {
  for (size_t at = text.find('\xED', from); at != std::string_view::npos; at = text.find('\xED', at + 1)) {
    if (at + 2 >= text.size()) return std::string_view::npos;
    const auto second = static_cast<uint8_t>(text[at + 1]), third = static_cast<uint8_t>(text[at + 2]);
    if (second >= 0xA0 && second <= 0xBF && third >= 0x80 && third <= 0xBF) return at;
  }
  return std::string_view::npos;
}

}  // namespace

void* Value::data() const {
  void* block;
  std::memcpy(&block, storage_, sizeof(block));
  return block;
}

uint32_t Value::size() const {
  uint32_t count;
  std::memcpy(&count, storage_ + sizeof(void*), sizeof(count));
  return count;
}

void Value::SetBlock(void* block, uint32_t count) {
  std::memcpy(storage_, &block, sizeof(block));
  std::memcpy(storage_ + sizeof(void*), &count, sizeof(count));
}

// A container built whole has a block of exactly its size; one that has grown
// by Add or Push has room for the next power of two.
uint32_t Value::Capacity() const {
  if (layout_ != kGrowing) return size();
  return std::max<uint32_t>(4, std::bit_ceil(size()));
}

void Value::Release() noexcept {
  switch (kind_) {
    case Kind::Number:
    case Kind::String:
      if (layout_ == kOnHeap) ::operator delete(data());
      break;
    case Kind::Array: FreeBlock(static_cast<Value*>(data()), size()); break;
    case Kind::Object: FreeBlock(static_cast<Member*>(data()), size()); break;
    default: break;
  }
  std::memset(storage_, 0, sizeof(storage_));
  layout_ = 0;
  kind_ = Kind::Null;
}

Value::~Value() { Release(); }

Value::Value(Value&& other) noexcept : layout_(other.layout_), kind_(other.kind_) {
  std::memcpy(storage_, other.storage_, sizeof(storage_));
  other.layout_ = 0;
  other.kind_ = Kind::Null;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    Release();
    std::memcpy(storage_, other.storage_, sizeof(storage_));
    layout_ = other.layout_;
    kind_ = other.kind_;
    other.layout_ = 0;
    other.kind_ = Kind::Null;
  }
  return *this;
}

Value::Value(const Value& other) : layout_(other.layout_), kind_(other.kind_) {
  std::memcpy(storage_, other.storage_, sizeof(storage_));
  bool text = kind_ == Kind::Number || kind_ == Kind::String;
  if (text && layout_ != kOnHeap) return;
  if (!text && kind_ != Kind::Array && kind_ != Kind::Object) return;
  // The copy gets blocks of its own, of exactly its size.
  uint32_t count = other.size();
  void* block = nullptr;
  try {
    if (text) {
      block = NewBlock<char>(count);
      std::memcpy(block, other.data(), count);
    } else if (kind_ == Kind::Array) {
      block = CopyBlock(static_cast<const Value*>(other.data()), count);
    } else {
      block = CopyBlock(static_cast<const Member*>(other.data()), count);
    }
  } catch (...) {
    layout_ = 0;
    kind_ = Kind::Null;
    throw;
  }
  SetBlock(block, count);
  if (!text) layout_ = 0;
}

Value& Value::operator=(const Value& other) {
  if (this != &other) *this = Value(other);
  return *this;
}

Value Value::MakeText(Kind kind, std::string_view text) {
  if (text.size() > UINT32_MAX) throw std::length_error("JSON text too long");
  Value value(kind);
  if (text.size() <= kInlineText) {
    std::memcpy(value.storage_, text.data(), text.size());
    value.layout_ = static_cast<uint8_t>(text.size());
  } else {
    char* block = NewBlock<char>(text.size());
    std::memcpy(block, text.data(), text.size());
    value.SetBlock(block, static_cast<uint32_t>(text.size()));
    value.layout_ = kOnHeap;
  }
  return value;
}

Value Value::Boolean(bool value) { return Value(value ? Kind::True : Kind::False); }
Value Value::Number(std::string text) { return MakeText(Kind::Number, text); }
Value Value::String(std::string utf8) { return MakeText(Kind::String, utf8); }
Value Value::String(std::wstring_view text) { return String(WideToUtf8(text)); }
Value Value::Array() { return Value(Kind::Array); }
Value Value::Object() { return Value(Kind::Object); }

Value Value::ArrayOf(std::span<Value> items) {
  Value value(Kind::Array);
  Value* block = NewBlock<Value>(items.size());
  for (size_t i = 0; i < items.size(); ++i) new (&block[i]) Value(std::move(items[i]));
  value.SetBlock(block, static_cast<uint32_t>(items.size()));
  return value;
}

Value Value::ObjectOf(std::span<Member> members) {
  Value value(Kind::Object);
  Member* block = NewBlock<Member>(members.size());
  for (size_t i = 0; i < members.size(); ++i) new (&block[i]) Member(std::move(members[i]));
  value.SetBlock(block, static_cast<uint32_t>(members.size()));
  return value;
}

std::string_view Value::Text() const {
  switch (kind_) {
    case Kind::Null: return "null";
    case Kind::False: return "false";
    case Kind::True: return "true";
    case Kind::Number:
    case Kind::String:
      if (layout_ == kOnHeap) return {static_cast<const char*>(data()), size()};
      return {storage_, layout_};
    case Kind::Array:
    case Kind::Object: break;
  }
  return {};
}

std::wstring Value::WideText() const {
  const std::string_view text = Text();
  std::wstring wide;
  size_t done = 0;
  for (size_t at = FindSurrogate(text, 0); at != std::string_view::npos; at = FindSurrogate(text, done)) {
    wide += Utf8ToWide(text.substr(done, at - done));
    wide += static_cast<wchar_t>(0xD000 | ((text[at + 1] & 0x3F) << 6) | (text[at + 2] & 0x3F));
    done = at + 3;
  }
  return wide + Utf8ToWide(text.substr(done));
}

// Objects are small (a request, a record section): a scan beats building an index.
const Value* Value::Find(std::string_view name) const {
  for (const Member& member : Members())
    if (member.name == name) return &member.value;
  return nullptr;
}

std::span<const Member> Value::Members() const {
  if (kind_ != Kind::Object) return {};
  return {static_cast<const Member*>(data()), size()};
}

std::span<const Value> Value::Items() const {
  if (kind_ != Kind::Array) return {};
  return {static_cast<const Value*>(data()), size()};
}

template <typename T>
T& Value::Append(T element) {
  uint32_t count = size();
  T* block = static_cast<T*>(data());
  if (count == Capacity()) {
    block = Relocate(block, count, std::max<size_t>(4, std::bit_ceil(size_t{count} + 1)));
    layout_ = kGrowing;
  }
  new (&block[count]) T(std::move(element));
  SetBlock(block, count + 1);
  return block[count];
}

// Building on a value of another kind makes it an empty container first.
Value& Value::Add(std::string name, Value value) {
  if (kind_ != Kind::Object) *this = Object();
  return Append(Member{std::move(name), std::move(value)}).value;
}

Value& Value::Push(Value value) {
  if (kind_ != Kind::Array) *this = Array();
  return Append(std::move(value));
}

namespace {

// Deeper documents are refused: the tree is freed and written recursively, and
// a page must not be able to exhaust the stack with a message of brackets.
constexpr size_t kMaxDepth = 512;

// The reader validates raw UTF-8 but turns an escaped lone low surrogate
// ("\udc00") into the three bytes ED B0..BF, which no valid UTF-8 holds.
bool HoldsSurrogate(const char* text, size_t length) {
  return FindSurrogate(std::string_view(text, length), 0) != std::string_view::npos;
}

struct Discard {
  void Put(char) {}
};

bool IsValidUtf8(std::string_view text) {
  rapidjson::MemoryStream in(text.data(), text.size());
  Discard out;
  while (in.Tell() < text.size())
    if (!rapidjson::UTF8<>::Validate(in, out)) return false;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The unit of a "\uXXXX" escape at `at`, or -1.
int EscapedUnit(std::string_view text, size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  int unit = 0;
  for (size_t i = at + 2; i < at + 6; ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

// The reader refuses an escaped high surrogate without a low one after it (it
// takes lone low ones, as the bytes above): `rewritten` gets the text with such
// escapes in strings replaced by those three bytes. False when there is none.
bool WithLoneHighSurrogatesAsBytes(std::string_view text, std::string& rewritten) {
  if (text.find("\\u") == std::string_view::npos) return false;  // large data holds no escape
  bool changed = false;
  bool inString = false;
  size_t copied = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (!inString) {
      inString = c == '"';
      continue;
    }
    if (c == '"') {
      inString = false;
      continue;
    }
    if (c != '\\') continue;
    const int unit = EscapedUnit(text, at);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const int next = EscapedUnit(text, at + 6);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        at += 11;
        continue;
      }
      rewritten.append(text.substr(copied, at - copied));
      rewritten += static_cast<char>(0xED);
      rewritten += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      rewritten += static_cast<char>(0x80 | (unit & 0x3F));
      copied = at + 6;
      changed = true;
      at += 5;
      continue;
    }
    ++at;  // the escaped character, a quote or a backslash among them
  }
  if (changed) rewritten.append(text.substr(copied));
  return changed;
}

// Whether `text` is one JSON number, whole: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(std::string_view text) {
  size_t at = 0;
  const auto digits = [&] {
    const size_t first = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at - first;
  };
  if (at < text.size() && text[at] == '-') ++at;
  const size_t integerStart = at;
  const size_t integerDigits = digits();
  if (integerDigits == 0 || (integerDigits > 1 && text[integerStart] == '0')) return false;
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (digits() == 0) return false;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (digits() == 0) return false;
  }
  return at == text.size();
}

// The reader checks a number's range though it keeps only its text, and so
// would refuse valid JSON holding a number past a double's (1e400, an integer
// of 309 digits). Such a document is read again as this text: each number
// outside the strings written as 0, its own text added to `numbers` in order.
// A run of number characters that is no JSON number stays, for the reader to
// refuse; in valid JSON no such character follows a number directly.
std::string WithNumbersAsZero(std::string_view text, std::vector<std::string_view>& numbers) {
  constexpr std::string_view kNumberCharacters = "0123456789+-.eE";
  std::string zeroed;
  size_t copied = 0;
  bool inString = false;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (inString) {
      if (c == '\\') ++at;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) continue;
    size_t end = at;
    while (end < text.size() && kNumberCharacters.find(text[end]) != std::string_view::npos) ++end;
    const std::string_view run = text.substr(at, end - at);
    if (IsJsonNumber(run)) {
      zeroed.append(text.substr(copied, at - copied));
      zeroed += '0';
      copied = end;
      numbers.push_back(run);
    }
    at = end - 1;
  }
  zeroed.append(text.substr(copied));
  return zeroed;
}

class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
public:
  // `numbers`: the texts of the document's numbers in order, when the reader
  // is given each of them as 0 (see WithNumbersAsZero).
  explicit TreeBuilder(LoneSurrogates lone, std::span<const std::string_view> numbers = {})
      : keepsSurrogates_(lone == LoneSurrogates::Kept), numbers_(numbers) {}
  Value TakeRoot() { return std::move(root_); }

  bool Null() { return Put(Value()); }
  bool Bool(bool value) { return Put(Value::Boolean(value)); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    if (numbers_.empty()) return Put(Value::Number(std::string(text, length)));
    if (nextNumber_ == numbers_.size()) return false;
    return Put(Value::Number(std::string(numbers_[nextNumber_++])));
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (!keepsSurrogates_ && HoldsSurrogate(text, length)) return false;
    return Put(Value::String(std::string(text, length)));
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    if (!keepsSurrogates_ && HoldsSurrogate(text, length)) return false;
    key_.assign(text, length);
    return true;
  }
  bool StartObject() { return Open(true); }
  bool StartArray() { return Open(false); }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool EndArray(rapidjson::SizeType) { return Close(); }
  // Numbers arrive as text only; anything else means the flags changed.
  bool Default() { return false; }

private:
  // An open container's children wait on one shared stack until it closes,
  // then move into a block of exactly their number: no container is left with
  // room it will never use.
  struct OpenContainer {
    bool object;
    size_t first;     // its first child on the stack
    std::string key;  // its name in the object around it
  };

  bool Put(Value value) {
    if (open_.empty()) {
      root_ = std::move(value);
    } else if (open_.back().object) {
      members_.push_back(Member{std::move(key_), std::move(value)});
    } else {
      items_.push_back(std::move(value));
    }
    return true;
  }
  bool Open(bool object) {
    if (open_.size() >= kMaxDepth) return false;
    open_.push_back({object, object ? members_.size() : items_.size(), std::move(key_)});
    return true;
  }
  bool Close() {
    OpenContainer closing = std::move(open_.back());
    open_.pop_back();
    Value container;
    if (closing.object) {
      container = Value::ObjectOf(std::span(members_).subspan(closing.first));
      members_.erase(members_.begin() + static_cast<ptrdiff_t>(closing.first), members_.end());
    } else {
      container = Value::ArrayOf(std::span(items_).subspan(closing.first));
      items_.erase(items_.begin() + static_cast<ptrdiff_t>(closing.first), items_.end());
    }
    key_ = std::move(closing.key);
    return Put(std::move(container));
  }

  bool keepsSurrogates_;
  std::span<const std::string_view> numbers_;
  size_t nextNumber_ = 0;
  Value root_;
  std::string key_;
  std::vector<OpenContainer> open_;
  std::vector<Value> items_;
  std::vector<Member> members_;
};

template <class Writer>
void WriteValue(const Value& value, Writer& writer) {
  switch (value.kind()) {
    case Kind::Null: writer.Null(); break;
    case Kind::False: writer.Bool(false); break;
    case Kind::True: writer.Bool(true); break;
    case Kind::Number: {
      std::string_view text = value.Text();
      writer.RawValue(text.data(), text.size(), rapidjson::kNumberType);
      break;
    }
    case Kind::String: {
      std::string_view text = value.Text();
      writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
      break;
    }
    case Kind::Array:
      writer.StartArray();
      for (const Value& item : value.Items()) WriteValue(item, writer);
      writer.EndArray();
      break;
    case Kind::Object:
      writer.StartObject();
      for (const Member& member : value.Members()) {
        writer.Key(member.name.data(), static_cast<rapidjson::SizeType>(member.name.size()));
        WriteValue(member.value, writer);
      }
      writer.EndObject();
      break;
  }
}

// One reading of the whole of `text` into `builder`: what was wrong, if anything.
rapidjson::ParseErrorCode ReadInto(std::string_view text, bool checkEncoding, TreeBuilder& builder) {
  constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
  rapidjson::Reader reader;
  rapidjson::MemoryStream bytes(text.data(), text.size());
  constexpr unsigned kChecked = kFlags | rapidjson::kParseValidateEncodingFlag;
  const rapidjson::ParseResult result =
      checkEncoding ? reader.Parse<kChecked>(bytes, builder) : reader.Parse<kFlags>(bytes, builder);
  if (result.IsError()) return result.Code();
  // The reader takes a zero byte for the end of the input: text after one is
  // not white space, so the document is not valid JSON.
  return bytes.Tell() == text.size() ? rapidjson::kParseErrorNone : rapidjson::kParseErrorDocumentRootNotSingular;
}

}  // namespace

std::optional<Value> Parse(std::string_view text, LoneSurrogates lone) {
  std::string rewritten;
  bool checkEncoding = true;
  if (lone == LoneSurrogates::Kept && WithLoneHighSurrogatesAsBytes(text, rewritten)) {
    // The bytes put in would fail the reader's own check: the text is checked
    // before they are.
    if (!IsValidUtf8(text)) return std::nullopt;
    text = rewritten;
    checkEncoding = false;
  }
  TreeBuilder builder(lone);
  const rapidjson::ParseErrorCode read = ReadInto(text, checkEncoding, builder);
  if (read == rapidjson::kParseErrorNone) return builder.TakeRoot();
  if (read != rapidjson::kParseErrorNumberTooBig) return std::nullopt;
  std::vector<std::string_view> numbers;
  const std::string zeroed = WithNumbersAsZero(text, numbers);
  TreeBuilder again(lone, numbers);
  if (numbers.empty() || ReadInto(zeroed, checkEncoding, again) != rapidjson::kParseErrorNone) return std::nullopt;
  return again.TakeRoot();
}

std::string Write(const Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  WriteValue(value, writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::string WriteIndented(const Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
  writer.SetIndent(' ', 4);
  WriteValue(value, writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace qh::json
