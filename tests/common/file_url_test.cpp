/*
 * Tests turning file addresses into Windows paths and strict percent-decoding.
 */
#include <gtest/gtest.h>

#include "common/file_url.h"

namespace qh {
namespace {

TEST(FileUrlTest, AddressBecomesAWindowsPath) {
  struct Case {
    const wchar_t* url;
    const wchar_t* path;
  };
  // The scheme is matched in any case, and escapes are decoded as UTF-8 bytes while '+' stays
  // literal. Broken escapes such as "100%" and "a%2" are kept as written rather than failing. Text
  // without the scheme only has its slashes turned into backslashes.
  const Case cases[] = {
      {L"file:///C:/My%20Files/a.txt", L"C:\\My Files\\a.txt"},
      {L"FILE:///C:/x.txt", L"C:\\x.txt"},
      {L"file://server/share/x", L"server\\share\\x"},
      {L"file:///C:/a+b.txt", L"C:\\a+b.txt"},
      {L"file:///%E2%82%AC/%e2%82%ac.txt", L"\u20AC\\\u20AC.txt"},
      {L"file:///100%/a%2", L"100%\\a%2"},
      {L"file:///caf\u00E9%20x", L"caf\u00E9 x"},
      {L"relative/path", L"relative\\path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.url)));
    EXPECT_EQ(FileUrlToPath(c.url), c.path);
  }
}

}  // namespace
}  // namespace qh

namespace qh {
namespace {

TEST(FileUrlTest, StrictDecodingRefusesBrokenEscapesAndBytes) {
  EXPECT_EQ(PercentDecodeStrict(L"a%20b%E2%82%AC+"), L"a b\u20AC+");
  EXPECT_EQ(PercentDecodeStrict(L""), L"");
  // Unlike FileUrlToPath, strict decoding returns nullopt for a bare or short percent sign,
  // non-hex digits, an incomplete UTF-8 sequence or bytes that are not valid UTF-8.
  for (const wchar_t* text : {L"100%", L"a%2", L"%zz", L"%C3", L"%FF%FE"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
    EXPECT_EQ(PercentDecodeStrict(text), std::nullopt);
  }
}

}  // namespace
}  // namespace qh
