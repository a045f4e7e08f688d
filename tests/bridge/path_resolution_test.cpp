#include <gtest/gtest.h>
#include <windows.h>

#include "bridge/path_resolution.h"
#include "common/failure.h"
#include "startup/data_folder.h"

namespace qh::bridge {
namespace {

std::wstring SystemFullPath(const std::wstring& path) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, buffer, nullptr);
  return std::wstring(buffer, length);
}

TEST(PathResolutionTest, RelativePathsCountFromTheExecutablesFolder) {
  const std::wstring exe = L"C:\\app\\";
  struct Case {
    const wchar_t* path;
    std::wstring full;
  };
  const Case cases[] = {
      {L"a", L"C:\\app\\a"},  // one character: still the executable's folder
      {L"sub\\a.txt", L"C:\\app\\sub\\a.txt"},
      {L"sub/../b.txt", L"C:\\app\\b.txt"},
      {L".\\x\\.\\y", L"C:\\app\\x\\y"},
      {L"..\\up", L"C:\\up"},
      {L"D:\\data\\x", L"D:\\data\\x"},
      {L"D:\\data\\..\\x", L"D:\\x"},
      {L"\\root\\x", SystemFullPath(L"\\root\\x")},  // the current drive
      {L"/root/x", SystemFullPath(L"/root/x")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
    EXPECT_EQ(ResolveBridgePath(c.path, exe), c.full);
  }
  EXPECT_EQ(ResolveBridgePath(L"b"), GetExeFolder() + L"b");
}

TEST(PathResolutionTest, EmptyInvalidAndOverlongPathsFail) {
  const std::wstring tooLong(40000, L'a');
  const std::wstring cases[] = {L"", L"   ", L"a<b", L"a>b", L"a|b", L"a\"b", L"a?b", L"a*b", L"ab:c", L"a\x01",
                                std::wstring(L"a\0b", 3), tooLong};
  for (const std::wstring& path : cases) {
    SCOPED_TRACE(testing::PrintToString(path.substr(0, 20)));
    EXPECT_THROW(ResolveBridgePath(path, L"C:\\app\\"), Failure);
  }
}

}  // namespace
}  // namespace qh::bridge
