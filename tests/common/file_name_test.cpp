/*
 * Tests IsPlainFileName, which accepts a single file name with no path separator, drive prefix,
 * forbidden character, trailing dot or space, reserved device name, or length over 255.
 */
#include <gtest/gtest.h>

#include "common/path_text.h"

namespace qh {
namespace {

TEST(FileNameTest, OnlyOnePlainNameIsAccepted) {
  struct Case {
    const wchar_t* name;
    bool plain;
  };
  // Device names are refused even with an extension or a trailing space and in any case, as
  // "con.json" and "Nul " show. Longer names that only start with one, like CONSOLE and COM10,
  // pass.
  const Case cases[] = {
      {L"{6F9619FF-8B86-D011-B42D-00C04FC964FF}", true},
      {L"my app", true},
      {L"caf\u00e9.v2", true},
      {L"CONSOLE", true},
      {L"COM10", true},
      {L"", false},
      {L".", false},
      {L"..", false},
      {L"..\\x", false},
      {L"a/b", false},
      {L"a\\b", false},
      {L"c:x", false},
      {L"what?", false},
      {L"tab\there", false},
      {L"ends.", false},
      {L"ends ", false},
      {L"CON", false},
      {L"con.json", false},
      {L"Nul ", false},
      {L"LPT1", false},
      {L"com\u00b9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    EXPECT_EQ(IsPlainFileName(c.name), c.plain);
  }
  // 255 characters is the longest name accepted; one more is refused.
  EXPECT_TRUE(IsPlainFileName(std::wstring(255, L'a')));
  EXPECT_FALSE(IsPlainFileName(std::wstring(256, L'a')));
}

}  // namespace
}  // namespace qh
