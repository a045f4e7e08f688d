#include <gtest/gtest.h>

#include "common/json.h"

namespace qh::json {
namespace {

using namespace std::string_literals;

std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// What a document reads as, shown through the compact writer: order, duplicates
// and number texts all survive the trip, so any loss shows up in the output.
TEST(JsonTest, ParsesAndWritesBack) {
  struct Case {
    const char* what;
    std::string input;
    std::string written;
  };
  const Case cases[] = {
      {"member order kept", R"({"b":1,"a":2,"c":3})", R"({"b":1,"a":2,"c":3})"},
      {"duplicate names kept", R"({"a":1,"a":2})", R"({"a":1,"a":2})"},
      {"numbers as written", "[1.50, -0, 1E+2, 0.1e-3, 12345678901234567890123]",
       "[1.50,-0,1E+2,0.1e-3,12345678901234567890123]"},
      {"literals and white space", " \r\n\t{ \"n\" : null , \"t\":true,\"f\":false } ",
       R"({"n":null,"t":true,"f":false})"},
      {"escapes decoded", R"(["\u00e9\ud83d\ude00\/\t"])", "[\"\xC3\xA9\xF0\x9F\x98\x80/\\t\"]"},
      {"raw UTF-8 kept", "[\"\xE2\x82\xAC\"]", "[\"\xE2\x82\xAC\"]"},
      {"escaped zero kept inside a string", R"(["a\u0000b"])", R"(["a\u0000b"])"},
      {"scalar root", "\"x\"", "\"x\""},
      {"deep but within the limit", Nested(500), Nested(500)},
      // Valid JSON though no double holds them: the reader checks the range even
      // when it keeps the text, and the document was refused.
      {"numbers past a double's range", R"({"big":1e400,"neg":-1.5E+999,"s":"1e400 \"2\"","n":[2,1e-400]})",
       R"({"big":1e400,"neg":-1.5E+999,"s":"1e400 \"2\"","n":[2,1e-400]})"},
      {"an integer of 309 digits", "[" + std::string(309, '9') + ",0.5]", "[" + std::string(309, '9') + ",0.5]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto value = Parse(c.input);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(Write(*value), c.written);
  }
}

TEST(JsonTest, RefusesWhatIsNotStrictJson) {
  struct Case {
    const char* what;
    std::string input;
  };
  const Case cases[] = {
      {"empty", ""},
      {"blank", "  \r\n"},
      {"unclosed", "{\"a\":1"},
      {"trailing comma", "{\"a\":1,}"},
      {"comment", "// note\n{}"},
      {"text after the value", "{} x"},
      {"two values", "{}{}"},
      {"zero byte then text", "{}\0x"s},
      {"NaN", "[NaN]"},
      {"single quotes", "{'a':1}"},
      {"raw control character in a string", "[\"a\x01\"]"},
      {"invalid UTF-8", "[\"\xC3\x28\"]"},
      {"overlong UTF-8", "[\"\xC0\xAF\"]"},
      {"raw surrogate", "[\"\xED\xA0\x80\"]"},
      {"truncated sequence", "[\"\xE2\x82\"]"},
      {"escaped lone high surrogate", R"(["\ud800"])"},
      {"escaped lone low surrogate", R"(["\udc00"])"},
      {"escaped lone low surrogate in a name", R"({"\udc00":1})"},
      {"too deep", Nested(513)},
      // Beside a number past a double's range, the numbers are still checked.
      {"leading zero beside a large number", "[1e400,01]"},
      {"bare fraction beside a large number", "[1e400,1.]"},
      {"two numbers run together beside a large number", "[1e400,1-2]"},
      {"a large number cut short", "[1e400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Parse(c.input).has_value());
  }
}

// A page's request keeps half a surrogate pair, as a JavaScript string may hold
// one, and gives it back as itself; the rest of the text is read as before.
TEST(JsonTest, ARequestKeepsEscapedLoneSurrogates) {
  const wchar_t high = 0xD800, low = 0xDC00;
  struct Case {
    std::string input;
    std::wstring text;
  };
  const Case cases[] = {
      {R"(["\ud800"])", {high}},
      {R"(["a\uD800b"])", {L'a', high, L'b'}},
      {R"(["\udc00"])", {low}},
      {R"(["\ud800\ud800"])", {high, high}},
      {R"(["\udc00\ud800"])", {low, high}},
      {R"(["\ud800\u0041\""])", {high, L'A', L'"'}},
      {R"(["\ud83d\ude00 \u00e9"])", L"\U0001F600 \u00e9"},
      {R"(["x\\ud800"])", L"x\\ud800"},
      {R"(["\ud800", "\\", "\ud800"])", {high}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::optional<Value> root = Parse(c.input, LoneSurrogates::Kept);
    ASSERT_TRUE(root && root->IsArray() && !root->Items().empty());
    EXPECT_EQ(root->Items()[0].WideText(), c.text);
  }
  const std::optional<Value> named = Parse(R"({"\ud800":"\ud800"})", LoneSurrogates::Kept);
  ASSERT_TRUE(named && named->IsObject());
  EXPECT_EQ(named->Members()[0].value.WideText(), std::wstring{high});

  // Raw bytes are held to UTF-8 as ever, also beside a kept escape.
  for (const std::string& refused : {"[\"\xED\xA0\x80\"]"s, "[\"\\ud800\xC3\x28\"]"s, "[\"\\ud800\""s})
    EXPECT_FALSE(Parse(refused, LoneSurrogates::Kept).has_value()) << refused;
}

TEST(JsonTest, LookupTakesTheFirstOfDuplicatesAndTellsNullFromMissing) {
  auto root = Parse(R"({"a":"first","n":null,"a":"second","o":{"a":1}})");
  ASSERT_TRUE(root.has_value());
  ASSERT_NE(root->Find("a"), nullptr);
  EXPECT_EQ(root->Find("a")->Text(), "first");
  ASSERT_NE(root->Find("n"), nullptr);
  EXPECT_TRUE(root->Find("n")->IsNull());
  EXPECT_EQ(root->Find("missing"), nullptr);
  EXPECT_EQ(root->Find("A"), nullptr);
  EXPECT_EQ(root->Find("a")->Find("a"), nullptr);  // a string has no members
  ASSERT_EQ(root->Members().size(), 4u);
  EXPECT_EQ(root->Members()[2].name, "a");
  EXPECT_EQ(root->Members()[2].value.Text(), "second");
}

TEST(JsonTest, TextOfEachKind) {
  auto root = Parse(R"(["s\u00e9", 1.0e2, true, false, null, [1], {"a":1}])");
  ASSERT_TRUE(root.has_value());
  struct Expected {
    Kind kind;
    std::wstring text;
  };
  const Expected expected[] = {
      {Kind::String, L"s\u00e9"}, {Kind::Number, L"1.0e2"}, {Kind::True, L"true"},
      {Kind::False, L"false"},    {Kind::Null, L"null"},    {Kind::Array, L""},
      {Kind::Object, L""},
  };
  auto items = root->Items();
  ASSERT_EQ(items.size(), std::size(expected));
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].kind(), expected[i].kind);
    EXPECT_EQ(items[i].WideText(), expected[i].text);
  }
}

TEST(JsonTest, WriterEscapesWhatJsonRequires) {
  Value root = Value::Object();
  root.Add("quote\"name", Value::String(L"a\"b\\c\r\n\t\x01</script>\u2028\U0001F600"));
  root.Add("n", Value::Number("-1.5e3"));
  root.Add("b", Value::Boolean(true));
  root.Add("z", Value());
  Value& list = root.Add("list", Value::Array());
  list.Push(Value::String(std::string("nul\0inside", 10)));
  std::string text = Write(root);
  EXPECT_EQ(text,
            "{\"quote\\\"name\":\"a\\\"b\\\\c\\r\\n\\t\\u0001</script>\xE2\x80\xA8\xF0\x9F\x98\x80\","
            "\"n\":-1.5e3,\"b\":true,\"z\":null,\"list\":[\"nul\\u0000inside\"]}");
  auto back = Parse(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(Write(*back), text);
  EXPECT_EQ(back->Find("quote\"name")->WideText(), L"a\"b\\c\r\n\t\x01</script>\u2028\U0001F600");
}

// Values keep short text inside themselves and containers in blocks of their
// exact size once parsed: copies, moves and growth after parsing must keep
// every value, short and long, where it was.
TEST(JsonTest, ParsedTreesCopyMoveAndGrow) {
  const std::string longText(100, 'L');
  std::optional<Value> parsed =
      Parse("{\"short\":\"abc\",\"long\":\"" + longText + "\",\"list\":[1,\"fourteen bytes\",\"fifteen bytes!!\",[]]}");
  ASSERT_TRUE(parsed.has_value());
  const std::string text = Write(*parsed);
  Value copy = *parsed;
  EXPECT_EQ(Write(copy), text);
  // Adding moves the members, as a vector's growth would: find the list after.
  copy.Add("added", Value::String(longText));
  Value& list = const_cast<Value&>(*copy.Find("list"));
  for (int i = 0; i < 100; ++i) list.Push(Value::Number(std::to_string(i)));
  ASSERT_EQ(list.Items().size(), 104u);
  EXPECT_EQ(list.Items()[2].Text(), "fifteen bytes!!");
  EXPECT_EQ(list.Items()[103].Text(), "99");
  EXPECT_EQ(copy.Find("added")->Text(), longText);
  EXPECT_EQ(Write(*parsed), text);  // the original is untouched
  Value moved = std::move(copy);
  EXPECT_EQ(moved.Find("long")->Text(), longText);
  EXPECT_TRUE(copy.IsNull());
  moved = *parsed;
  EXPECT_EQ(Write(moved), text);
}

}  // namespace
}  // namespace qh::json
