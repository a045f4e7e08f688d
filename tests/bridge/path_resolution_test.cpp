/*
 * Checks that bridge paths resolve to full paths against the executable's folder, and that
 * malformed paths, devices, streams, device prefixes and remote pipes or mailslots are refused
 * with a Failure.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "bridge/path_resolution.h"
#include "common/failure.h"
#include "startup/data_folder.h"

namespace qh::bridge {
namespace {

// Gives the expected value for rooted paths with no drive, which take the process's current drive;
// a MAX_PATH buffer is enough for the short inputs used here.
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
  // Without a folder argument, the executable's own folder is used; the concatenation shows that
  // this folder ends in a separator.
  EXPECT_EQ(ResolveBridgePath(L"b"), GetExeFolder() + L"b");
}

TEST(PathResolutionTest, EmptyInvalidAndOverlongPathsFail) {
  const std::wstring tooLong(40000, L'a');
  // The NUL case is built with an explicit length of 3 so that the character after the NUL is
  // kept; the 40000-character path covers overlong input.
  const std::wstring cases[] = {L"", L"   ", L"a<b", L"a>b", L"a|b", L"a\"b", L"a?b", L"a*b", L"ab:c", L"a\x01",
                                std::wstring(L"a\0b", 3), tooLong};
  for (const std::wstring& path : cases) {
    // Only the first 20 characters are traced, so the long case does not flood the output.
    SCOPED_TRACE(testing::PrintToString(path.substr(0, 20)));
    EXPECT_THROW(ResolveBridgePath(path, L"C:\\app\\"), Failure);
  }
}

TEST(PathResolutionTest, DevicesStreamsAndDevicePrefixesAreRefusedAsSent) {
  const wchar_t* refused[] = {L"CON", L"con", L"sub\\nul.txt", L"NUL.tar.gz", L"a/Com1/b", L"lpt9.log", L"AUX ",
                              L"CONIN$", L"conout$.x", L"prn\\", L"C:\\data\\a.txt:secret", L"a.txt::$DATA",
                              L"\\\\.\\C:\\x", L"\\\\?\\C:\\x", L"//./pipe/x", L"//?/C:/x",
                              // Another machine's pipes and mailslots, however the name is written.
                              L"\\\\host\\pipe\\x", L"//host/PIPE/x", L"\\\\host\\pipe", L"\\\\host\\\\pipe\\x",
                              L"\\\\host\\pipe.\\x", L"\\\\host\\MailSlot\\x",
                              // The same through the redirector's own form of the name.
                              L"\\\\;LanmanRedirector\\host\\pipe\\x", L"//;LanmanRedirector/host/MAILSLOT/x",
                              L"\\\\;LanmanRedirector\\host\\x\\..\\pipe\\y"};
  for (const wchar_t* path : refused) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(path)));
    try {
      ResolveBridgePath(path, L"C:\\app\\");
      ADD_FAILURE() << "not refused";
    } catch (const Failure& failure) {
      // The message repeats the path as it was sent, not its resolved form.
      EXPECT_EQ(failure.message(), L"Path not allowed: " + std::wstring(path));
    }
  }
  // Names that only begin like a device are files.
  const wchar_t* files[] = {L"console.txt",          L"nullable",
                            L"com10",                L"lpt",
                            L"con_x\\auxiliary",     L"\\\\server\\share\\a",
                            L"\\\\host\\pipes\\x",    L"\\\\host\\share\\pipe\\x",
                            L"\\\\;LanmanRedirector\\host\\share\\a",
                            L"C:\\pipe\\x"};
  for (const wchar_t* path : files) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(path)));
    EXPECT_NO_THROW(ResolveBridgePath(path, L"C:\\app\\"));
  }
}

}  // namespace
}  // namespace qh::bridge
