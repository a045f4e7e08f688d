/*
 * Tests the path text helpers of common/path_text.h: the folder, name and extension split, and
 * LexicallyNormal, which drops "." parts and folds each ".." into its parent while leaving a
 * leading share, "\\?\" or "\\.\" prefix whole.
 */
#include <gtest/gtest.h>

#include "common/path_text.h"

namespace qh {
namespace {

TEST(PathTextTest, SplitsFolderNameAndExtension) {
  struct Case {
    const wchar_t* path;
    const wchar_t* folder;
    const wchar_t* name;
    const wchar_t* extension;
  };
  const Case cases[] = {
      {L"C:\\tools\\viewer.exe", L"C:\\tools\\", L"viewer.exe", L".exe"},
      {L"art\\brand.logo.PNG", L"art\\", L"brand.logo.PNG", L".PNG"},
      {L"C:file.txt", L"C:", L"file.txt", L".txt"},
      {L"brand.png", L"", L"brand.png", L".png"},
      {L"C:\\dotted.folder\\README", L"C:\\dotted.folder\\", L"README", L""},
      {L"C:\\tools\\", L"C:\\tools\\", L"", L""},
      {L"", L"", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FolderPartOf(c.path), c.folder);
    EXPECT_EQ(FileNameOf(c.path), c.name);
    EXPECT_EQ(FileExtensionOf(c.path), c.extension);
  }
}

// A share's "\\server" and the "\\?\" form keep their lead: folded into one
// separator, they would name a folder of the current drive.
TEST(PathTextTest, LexicallyNormalKeepsWhatLeadsThePath) {
  // A ".." never climbs into the prefix: under "\\?\UNC\server\share" it removes only the folder
  // x, and the relative "icons\..\a.png" reduces to the bare name.
  const struct {
    const wchar_t* path;
    const wchar_t* normal;
  } cases[] = {
      {L"C:\\app\\.\\icons\\..\\a.png", L"C:\\app\\a.png"},
      {L"\\\\server\\share\\app\\..\\a.png", L"\\\\server\\share\\a.png"},
      {L"\\\\?\\C:\\app\\.\\a.png", L"\\\\?\\C:\\app\\a.png"},
      {L"\\\\?\\UNC\\server\\share\\x\\..\\a.png", L"\\\\?\\UNC\\server\\share\\a.png"},
      {L"\\\\.\\C:\\app\\..\\a.png", L"\\\\.\\C:\\a.png"},
      {L"\\app\\.\\a.png", L"\\app\\a.png"},
      {L"icons\\..\\a.png", L"a.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
    // Compared through wstring() so the separators and the prefix show character for character.
    EXPECT_EQ(LexicallyNormal(c.path).wstring(), c.normal);
  }
}

}  // namespace
}  // namespace qh
