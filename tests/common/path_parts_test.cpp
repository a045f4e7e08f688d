/*
 * Holds the path splitters of common/path_parts.h to a table: the folder keeps its trailing
 * separator or drive colon, and the extension keeps its dot and letter case.
 */
#include <gtest/gtest.h>

#include "common/path_parts.h"

namespace qh {
namespace {

TEST(PathPartsTest, SplitsFolderNameAndExtension) {
  struct Case {
    const wchar_t* path;
    const wchar_t* folder;
    const wchar_t* name;
    const wchar_t* extension;
  };
  // Either slash separates, and only the last dot of the last part starts an extension, so README
  // under a dotted folder has none.
  const Case cases[] = {
      {L"C:\\tools\\viewer.exe", L"C:\\tools\\", L"viewer.exe", L".exe"},
      {L"images/brand.logo.PNG", L"images/", L"brand.logo.PNG", L".PNG"},
      {L"C:file.txt", L"C:", L"file.txt", L".txt"},
      {L"brand.png", L"", L"brand.png", L".png"},
      {L"C:\\dotted.folder\\README", L"C:\\dotted.folder\\", L"README", L""},
      {L"C:\\tools\\", L"C:\\tools\\", L"", L""},
      {L"", L"", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtractFilePath(c.path), c.folder);
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ExtractFileExt(c.path), c.extension);
  }
}

}  // namespace
}  // namespace qh
