#include "common/json.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>

#include "common/text.h"

namespace qh::json {

Value Value::Boolean(bool value) { return Value(value ? Kind::True : Kind::False); }

Value Value::Number(std::string text) {
  Value value(Kind::Number);
  value.text_ = std::move(text);
  return value;
}

Value Value::String(std::string utf8) {
  Value value(Kind::String);
  value.text_ = std::move(utf8);
  return value;
}

Value Value::String(std::wstring_view text) { return String(WideToUtf8(text)); }
Value Value::Array() { return Value(Kind::Array); }
Value Value::Object() { return Value(Kind::Object); }

std::string_view Value::Text() const {
  switch (kind_) {
    case Kind::Null: return "null";
    case Kind::False: return "false";
    case Kind::True: return "true";
    case Kind::Number:
    case Kind::String: return text_;
    case Kind::Array:
    case Kind::Object: break;
  }
  return {};
}

std::wstring Value::WideText() const { return Utf8ToWide(Text()); }

// Objects are small (a request, a record section): a scan beats building an index.
const Value* Value::Find(std::string_view name) const {
  for (const Member& member : members_)
    if (member.name == name) return &member.value;
  return nullptr;
}

std::span<const Member> Value::Members() const { return members_; }
std::span<const Value> Value::Items() const { return items_; }

Value& Value::Add(std::string name, Value value) {
  members_.push_back(Member{std::move(name), std::move(value)});
  return members_.back().value;
}

Value& Value::Push(Value value) {
  items_.push_back(std::move(value));
  return items_.back();
}

namespace {

// Deeper documents are refused: the tree is freed and written recursively, and
// a page must not be able to exhaust the stack with a message of brackets.
constexpr size_t kMaxDepth = 512;

// The reader validates raw UTF-8 but turns an escaped lone low surrogate
// ("\udc00") into the three bytes ED B0..BF, which no valid UTF-8 holds.
bool HoldsSurrogate(const char* text, size_t length) {
  const char* end = text + length;
  for (const char* at = text; at < end; ++at) {
    at = static_cast<const char*>(std::memchr(at, '\xED', static_cast<size_t>(end - at)));
    if (!at) return false;
    if (at + 1 < end && static_cast<uint8_t>(at[1]) >= 0xA0) return true;
  }
  return false;
}

class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
public:
  Value TakeRoot() { return std::move(root_); }

  bool Null() { return Put(Value()) != nullptr; }
  bool Bool(bool value) { return Put(Value::Boolean(value)) != nullptr; }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    return Put(Value::Number(std::string(text, length))) != nullptr;
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (HoldsSurrogate(text, length)) return false;
    return Put(Value::String(std::string(text, length))) != nullptr;
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    if (HoldsSurrogate(text, length)) return false;
    key_.assign(text, length);
    return true;
  }
  bool StartObject() { return Open(Value::Object()); }
  bool StartArray() { return Open(Value::Array()); }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool EndArray(rapidjson::SizeType) { return Close(); }
  // Numbers arrive as text only; anything else means the flags changed.
  bool Default() { return false; }

private:
  // Containers are filled in place: a parent's storage does not move while one
  // of its children is still open, so the pointers on the stack stay valid.
  Value* Put(Value value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Value& parent = *open_.back();
    return parent.IsArray() ? &parent.Push(std::move(value))
                            : &parent.Add(std::move(key_), std::move(value));
  }
  bool Open(Value container) {
    if (open_.size() >= kMaxDepth) return false;
    open_.push_back(Put(std::move(container)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  Value root_;
  std::string key_;
  std::vector<Value*> open_;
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

}  // namespace

std::optional<Value> Parse(std::string_view text) {
  constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag |
                              rapidjson::kParseNumbersAsStringsFlag;
  rapidjson::MemoryStream bytes(text.data(), text.size());
  TreeBuilder builder;
  rapidjson::Reader reader;
  if (reader.Parse<kFlags>(bytes, builder).IsError()) return std::nullopt;
  // The reader takes a zero byte for the end of the input: text after one is
  // not white space, so the document is not valid JSON.
  if (bytes.Tell() != text.size()) return std::nullopt;
  return builder.TakeRoot();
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
