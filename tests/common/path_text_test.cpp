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

}  // namespace
}  // namespace qh
