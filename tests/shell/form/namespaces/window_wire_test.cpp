/*
 * Checks the window namespace's wire helpers. Names of window states, border styles and corner
 * kinds convert both ways in exact lower case and match no other kind's names. The size reply is
 * an object literal with its own spacing. Size members read from a request are 32-bit whole
 * numbers or digit strings, and fall back to the given value when null or missing.
 */
#include <gtest/gtest.h>

#include <optional>

#include "shell/form/namespaces/window_wire.h"
#include "common/failure.h"
#include "common/json.h"

namespace qh::bridge {
namespace {

TEST(WindowWireTest, NamesBothWaysExactCaseEachForItsOwnKind) {
  using ui::BorderStyle;
  using ui::WindowState;
  const std::pair<const wchar_t*, WindowState> states[] = {
      {L"normal", WindowState::Normal}, {L"minimized", WindowState::Minimized}, {L"maximized", WindowState::Maximized}};
  for (const auto& [name, state] : states) {
    SCOPED_TRACE(name);
    EXPECT_EQ(WindowStateOfName(name), state);
    EXPECT_EQ(NameOf(state), name);
  }
  const std::pair<const wchar_t*, BorderStyle> borders[] = {
      {L"none", BorderStyle::None},     {L"single", BorderStyle::Single},         {L"sizeable", BorderStyle::Sizeable},
      {L"dialog", BorderStyle::Dialog}, {L"toolwindow", BorderStyle::ToolWindow}, {L"sizetoolwindow", BorderStyle::SizeToolWin}};
  for (const auto& [name, border] : borders) {
    SCOPED_TRACE(name);
    EXPECT_EQ(BorderStyleOfName(name), border);
    EXPECT_EQ(NameOf(border), name);
  }
  const std::pair<const wchar_t*, TRoundedCornerType> corners[] = {
      {L"default", rcDefault}, {L"off", rcOff}, {L"on", rcOn}, {L"small", rcSmall}};
  for (const auto& [name, corner] : corners) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CornersOfName(name), corner);
    EXPECT_EQ(NameOf(corner), name);
  }
  // Other case, other kinds' names, made-up and empty names are none of them.
  for (const wchar_t* name : {L"Maximized", L"NORMAL", L"fullscreen", L"none", L"off", L"", L" normal"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(WindowStateOfName(name), std::nullopt);
  }
  // A border name in another case, a window state's name, the shortened "sizetoolwin" and a corner
  // name are not border styles.
  for (const wchar_t* name : {L"Sizeable", L"normal", L"sizetoolwin", L"on"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(BorderStyleOfName(name), std::nullopt);
  }
  for (const wchar_t* name : {L"Off", L"none", L"round", L"normal"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CornersOfName(name), std::nullopt);
  }
}

TEST(WindowWireTest, SizeTextIsAnObjectLiteralInTheReplysOwnSpacing) {
  EXPECT_EQ(WindowSizeText(50, 100, 1024, 768), L"{\"top\": 50, \"left\": 100, \"width\": 1024, \"height\": 768}");
  // Negative offsets, a zero width and the largest int32 height go through unchanged, with no
  // digit grouping.
  EXPECT_EQ(WindowSizeText(-8, -1920, 0, 2147483647),
            L"{\"top\": -8, \"left\": -1920, \"width\": 0, \"height\": 2147483647}");
}

TEST(WindowWireTest, SizeMembersAre32BitWholeNumbersOrThePresentValue) {
  // "missing" is left out on purpose, so it takes the fallback just as null does.
  const json::Value request = *json::Parse(
      R"({"n":640,"neg":-20,"s":"480","nul":null,"max":2147483647,"min":-2147483648,"over":2147483648,
          "under":-2147483649,"f":1.5,"abc":"abc","t":true,"o":{},"sneg":"-5"})");
  const RunInPage run;
  const BridgeCall call(&request, L"cb", nullptr, run);
  struct Case {
    const char* name;
    std::optional<int32_t> value;  // none: the read fails
  };
  // A digit string is read as its number ("s" gives 480), but a signed string ("sneg") fails.
  // 2147483648 is one past INT32_MAX and fails, as do fractions, booleans, objects and words.
  const Case cases[] = {{"n", 640},          {"neg", -20},         {"s", 480},           {"nul", 77},
                        {"missing", 77},     {"max", 2147483647},  {"min", INT32_MIN},   {"over", std::nullopt},
                        {"under", std::nullopt}, {"f", std::nullopt}, {"abc", std::nullopt}, {"t", std::nullopt},
                        {"o", std::nullopt}, {"sneg", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 77 comes back only for the null and missing members.
    if (c.value) EXPECT_EQ(Int32MemberOr(call, c.name, 77), *c.value);
    else EXPECT_THROW(Int32MemberOr(call, c.name, 77), Failure);
  }
}

}  // namespace
}  // namespace qh::bridge
