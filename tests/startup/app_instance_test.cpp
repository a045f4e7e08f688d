#include <gtest/gtest.h>

#include "startup/app_instance.h"

namespace qh {
namespace {

// Expected values computed independently (a short Python loop over UTF-16 units).
TEST(HashStringROL5Test, MatchesIndependentVectors) {
  struct Case {
    std::wstring text;
    uint32_t hash;
  };
  const Case cases[] = {
      {L"", 0x00000000},
      {L"A", 0x00000041},
      {L"ab", 0x00000C42},
      {L"abcdefg", 0x820398BF},  // seven characters: the rotation wraps round
      {L"C:\\Apps\\MyApp.exe", 0x9E939238},
      {L"c:\\apps\\myapp.exe", 0x9EB3B270},
      {L"Z:\\x\\\u00E9\U0001F600.exe", 0xF7F56002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(HashStringROL5(c.text), c.hash);
  }
}

TEST(BuildAppInstanceIdTest, JoinsFileNameAndHashOfTheFullPath) {
  EXPECT_EQ(BuildAppInstanceIdFor(L"C:\\Apps\\MyApp.exe"), L"{APP-MyApp.exe-9E939238}");
  // Another folder or spelling is another identity.
  EXPECT_EQ(BuildAppInstanceIdFor(L"c:\\apps\\myapp.exe"), L"{APP-myapp.exe-9EB3B270}");
}

TEST(BuildAppInstanceIdTest, LongFileNameIsShortenedToAClassNameKeepingTheHash) {
  std::wstring path = L"C:\\Apps\\" + std::wstring(300, L'n') + L".exe";
  std::wstring id = BuildAppInstanceIdFor(path);
  EXPECT_EQ(id.size(), kMaxWindowClassName);
  EXPECT_TRUE(id.starts_with(L"{APP-nnnn"));
  wchar_t hash[16];
  swprintf(hash, 16, L"-%08X}", HashStringROL5(path));
  EXPECT_TRUE(id.ends_with(hash));
}

TEST(BuildAppInstanceIdTest, ShorteningNeverSplitsASurrogatePair) {
  // 240 characters fit; the emoji's high surrogate would be the 240th.
  std::wstring name = std::wstring(239, L'a') + L"\U0001F600" + L".exe";
  std::wstring id = BuildAppInstanceIdFor(L"C:\\" + name);
  EXPECT_LE(id.size(), kMaxWindowClassName);
  EXPECT_EQ(id.find(L'\xD83D'), std::wstring::npos);
}

TEST(AppInstanceIdTest, IsBuiltFromTheRunningExecutable) {
  EXPECT_EQ(AppInstanceId(), BuildAppInstanceIdFor(RunningExecutablePath()));
  EXPECT_TRUE(AppInstanceId().find(L"startup_tests.exe") != std::wstring::npos);
}

}  // namespace
}  // namespace qh
