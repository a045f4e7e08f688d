#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "shell/form/namespaces/app_values.h"
#include "startup/project_record.h"
#include "startup/user_registry.h"
#include "support/scratch.h"

namespace qh::bridge {
namespace {

TEST(AppValuesTest, ArgumentsJoinedWithBarsEachEscapedAsAString) {
  const std::vector<std::wstring> arguments = {L"C:\\Program Files\\App\\app.exe", L"a|b", L"say \"hi\"", L"",
                                               L"line\r\nbreak"};
  EXPECT_EQ(JoinedArguments(arguments),
            L"C:\\\\Program Files\\\\App\\\\app.exe|a|b|say \\\"hi\\\"||line\\r\\nbreak");
  EXPECT_EQ(JoinedArguments(std::vector<std::wstring>{L"C:\\a.exe"}), L"C:\\\\a.exe");
}

TEST(AppValuesTest, AboutObjectHasTwelveMembersInOrderWithCarriageReturnsDropped) {
  TProjectItem record(L"My \"App\"", L"1.2.3", L"{guid}");
  record.FAuthor = L"Ann";
  record.FCompany = L"Co";
  record.FCopyright = L"(c) 2026\r\nAll rights\\reserved";
  record.FDescription = L"";
  record.FWebsite = L"https://example.org";
  record.FEmail = L"a@example.org";
  record.FAboutBackImg = L"back.png";
  record.FAboutBrandImage = L"brand.png";
  record.FAboutThanksImage = L"";
  record.FAppCompileTime = L"2026-12-12 18:00";
  EXPECT_EQ(AboutInfoText(record),
            L"{\"appTitle\":\"My \\\"App\\\"\",\"version\":\"1.2.3\",\"author\":\"Ann\",\"company\":\"Co\","
            L"\"copyright\":\"(c) 2026\\nAll rights\\\\reserved\",\"description\":\"\","
            L"\"website\":\"https://example.org\",\"email\":\"a@example.org\",\"aboutBackImg\":\"back.png\","
            L"\"aboutBrandImage\":\"brand.png\",\"aboutThanksImage\":\"\",\"appCompileTime\":\"2026-12-12 18:00\"}");
}

TEST(AppValuesTest, LanguageFromTheUserKeyOnlyWhenEveryLanguageIsOffered) {
  test::ScratchRegistryKey key;
  TProjectItem record(L"App", L"1", L"{guid}");
  record.FTargetLanguage = L"English";
  struct Case {
    const wchar_t* allLanguages;
    bool stored;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"True", false, L"English"}, {L"true", true, L"Deutsch"}, {L"TRUE", true, L"Deutsch"},
      {L"False", true, L"English"}, {L"1", true, L"English"},    {L"", true, L"English"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.allLanguages << "\" stored " << c.stored);
    RegDeleteTreeW(HKEY_CURRENT_USER, key.path().c_str());
    if (c.stored) RegWriteString(key.path() + L"\\Settings", L"UserLanguage", L"Deutsch");
    record.FAllLanguages = c.allLanguages;
    EXPECT_EQ(UserLanguageName(record, key.path()), c.expected);
  }
}

}  // namespace
}  // namespace qh::bridge
