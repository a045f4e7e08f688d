#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "bridge/protected_folders.h"
#include "support/directory_link.h"
#include "support/drive_letter.h"
#include "support/scratch.h"

namespace qh::bridge {
namespace {

namespace fs = std::filesystem;

std::wstring Upper(std::wstring text) {
  CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// A program folder and a data folder with long names, and the names a page
// could give them or their parents.
TEST(ProtectedFoldersTest, AKeptFolderOrAParentOrARootIsProtectedByAnyName) {
  test::ScratchFolder scratch;
  const fs::path program = scratch.path() / L"Program Folder Of The App";
  const fs::path data = scratch.path() / L"Application Data" / L"Project Data Folder";
  const fs::path ordinary = scratch.path() / L"Ordinary Folder Beside";
  for (const fs::path& folder : {program, data / L"storage", ordinary / L"inner"}) fs::create_directories(folder);
  const std::wstring kept[] = {program.wstring() + L"\\", data.wstring(), L""};
  const std::wstring shortProgram = test::ShortPathName(program);
  ASSERT_FALSE(shortProgram.empty());
  ASSERT_NE(shortProgram, program.wstring()) << "no short names here";

  const struct {
    std::wstring folder;
    bool isProtected;
  } cases[] = {
      {program.wstring(), true},
      {shortProgram, true},
      {program.wstring() + L"\\", true},
      {Upper(program.wstring()), true},
      {test::ShortPathName(data) + L"\\", true},
      {(data / L"storage" / L"..").wstring(), true},
      {data.parent_path().wstring(), true},
      {test::ShortPathName(data.parent_path()), true},
      {scratch.str(), true},
      {program.root_path().wstring(), true},
      {program.root_name().wstring() + L"\\.", true},
      {ordinary.wstring(), false},
      {test::ShortPathName(ordinary), false},
      {(ordinary / L"inner").wstring(), false},
      {(data / L"storage").wstring(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.folder));
    EXPECT_EQ(IsProtectedFolder(c.folder, kept), c.isProtected);
  }
}

TEST(ProtectedFoldersTest, AFolderThatCannotBeOpenedIsProtected) {
  test::ScratchFolder scratch;
  const std::wstring kept[] = {scratch.str()};
  EXPECT_TRUE(IsProtectedFolder((scratch.path() / L"gone").wstring(), kept));
}

// The program started from a drive letter that maps a folder (as subst or a
// mapped network drive make one), its data folder known through a link: the
// folders that really hold them are refused under their ordinary names too,
// as the recursive delete asks both checks before it deletes anything.
TEST(ProtectedFoldersTest, AFolderHoldingAKeptFolderUnderAnotherNameIsProtected) {
  test::ScratchFolder scratch;
  const fs::path holder = scratch.path() / L"holder";
  const fs::path mapped = holder / L"mapped";
  const fs::path program = mapped / L"Program";
  const fs::path data = scratch.path() / L"real" / L"Data";
  const fs::path links = scratch.path() / L"links";
  const fs::path pointer = scratch.path() / L"pointer";
  for (const fs::path& folder : {program / L"sub", data / L"storage", holder / L"other", links, pointer})
    fs::create_directories(folder);
  const test::ScopedDriveLetter drive(mapped);
  ASSERT_FALSE(drive.root().empty()) << "no drive letter can be made here";
  const test::ScopedDirectoryLink dataLink(links / L"Data", data), programLink(pointer / L"program", program);
  ASSERT_TRUE(dataLink.made() && programLink.made()) << "no directory link can be made here";
  const std::wstring kept[] = {drive.root() + L"Program\\", (links / L"Data").wstring()};

  const struct {
    std::wstring folder;
    bool isProtected;
  } cases[] = {
      {holder.wstring(), true},
      {mapped.wstring(), true},
      {program.wstring(), true},
      {scratch.str(), true},
      {data.parent_path().wstring(), true},
      {data.wstring(), true},
      {(holder / L"other").wstring(), false},
      {(data / L"storage").wstring(), false},
      {drive.root() + L"Program\\sub", false},
      // Deleting it removes the link alone; what the link leads to stays.
      {pointer.wstring(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.folder));
    EXPECT_EQ(IsProtectedFolder(c.folder, kept) || TreeHoldsKeptFolder(c.folder, kept), c.isProtected);
  }
}

}  // namespace
}  // namespace qh::bridge
