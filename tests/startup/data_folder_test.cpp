/*
 * Tests how the program picks its data folder: the executable's folder, the writability probe, and
 * the portable-mode decision. A ScopedPortableModeSource supplies the executable folder and the
 * probe that IsPortableMode and GetAppDataPath use. Within one source's scope, the first query
 * fixes the decision. PortableModeTest puts a scratch folder in place of the executable's folder
 * and pins LOCALAPPDATA, so both answers can be predicted.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "startup/data_folder.h"
#include "support/scratch.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

// Used to check that the writability probe leaves nothing behind in the folder it tested.
bool FolderIsEmpty(const fs::path& folder) { return fs::is_empty(folder); }

TEST(DataFolderTest, ExeFolderIsTheProgramsFolderWithADelimiter) {
  EXPECT_EQ(GetExeFolder(), test::ProgramFolder().wstring() + L"\\");
}

TEST(DataFolderTest, FolderWritableProbesAndCleansUp) {
  test::ScratchFolder scratch;
  scratch.Write(L"a-file.txt", "x");
  struct Case {
    const char* name;
    std::wstring folder;
    bool writable;
  };
  const Case cases[] = {
      {"existing folder", scratch.str() + L"\\sub", true},
      {"with a trailing delimiter", scratch.str() + L"\\sub\\", true},
      {"missing folder", scratch.str() + L"\\missing", false},
      {"a file, not a folder", scratch.str() + L"\\a-file.txt", false},
      {"empty path", L"", false},
  };
  // The cases only hold path strings, so creating "sub" after building them is enough.
  fs::create_directory(scratch.path() / L"sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsFolderWritable(c.folder), c.writable);
  }
  // The probe must delete whatever it wrote to test the folder.
  EXPECT_TRUE(FolderIsEmpty(scratch.path() / L"sub"));
  // A failed probe must not create the folder it was asked about.
  EXPECT_FALSE(fs::exists(scratch.path() / L"missing"));
}

// A scratch folder stands for the executable's folder.
class PortableModeTest : public testing::Test {
protected:
  std::wstring ExeFolder() const { return exe_.str() + L"\\"; }
  fs::path DataFolder() const { return exe_.path() / L"Data"; }

  test::ScratchFolder exe_;
  // Pinning LOCALAPPDATA fixes the per-user path that the non-portable cases expect.
  test::ScopedEnvironment localAppData_{L"LOCALAPPDATA", L"C:\\Users\\someone\\AppData\\Local"};
};

TEST_F(PortableModeTest, DecidedByAWritableDataFolder) {
  const std::wstring perUser = L"C:\\Users\\someone\\AppData\\Local\\Hollisford\\Brindlecart\\{G}";
  struct Case {
    const char* name;
    enum { None, Folder, File } data;
    bool probeAnswer;
    bool portable;
  };
  const Case cases[] = {
      {"no Data folder", Case::None, true, false},
      {"writable Data folder", Case::Folder, true, true},
      {"Data folder on read-only media", Case::Folder, false, false},
      {"a file named Data", Case::File, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no Data entry; remove_all clears both a folder and a file left by an
    // earlier case.
    fs::remove_all(DataFolder());
    if (c.data == Case::Folder) fs::create_directory(DataFolder());
    if (c.data == Case::File) exe_.Write(L"Data", "not a folder");
    std::wstring probed;
    // The probe records the folder it was asked about, so an empty `probed` means it was never
    // called.
    ScopedPortableModeSource source(ExeFolder(), [&](const std::wstring& folder) {
      probed = folder;
      return c.probeAnswer;
    });
    EXPECT_EQ(IsPortableMode(), c.portable);
    // Outside portable mode the id is appended under LOCALAPPDATA\Hollisford\Brindlecart; in
    // portable mode every id maps to the Data folder itself.
    EXPECT_EQ(GetAppDataPath(L"{G}"), c.portable ? DataFolder().wstring() : perUser);
    // Only an existing folder is probed.
    EXPECT_EQ(probed, c.data == Case::Folder ? DataFolder().wstring() : L"");
  }
}

TEST_F(PortableModeTest, EveryProjectSharesTheDataFolderAndNoProbeIsLeft) {
  fs::create_directory(DataFolder());
  // The real IsFolderWritable is used here, so the probe actually writes to the disk.
  ScopedPortableModeSource source(ExeFolder(), IsFolderWritable);
  // The first call of GetAppDataPath takes the decision.
  EXPECT_EQ(GetAppDataPath(L"{A}"), DataFolder().wstring());
  EXPECT_EQ(GetAppDataPath(L"{B}"), DataFolder().wstring());
  EXPECT_EQ(GetAppDataPath(L""), DataFolder().wstring());
  EXPECT_TRUE(IsPortableMode());
  // The real probe's test write must have been removed again.
  EXPECT_TRUE(FolderIsEmpty(DataFolder()));
}

TEST_F(PortableModeTest, DecisionHoldsForTheRestOfTheProcess) {
  int probes = 0;
  auto countingProbe = [&](const std::wstring&) {
    ++probes;
    return true;
  };
  {
    fs::create_directory(DataFolder());
    ScopedPortableModeSource source(ExeFolder(), countingProbe);
    ASSERT_TRUE(IsPortableMode());
    // Removing the folder after the decision must not change it.
    fs::remove(DataFolder());
    EXPECT_TRUE(IsPortableMode());
    EXPECT_EQ(GetAppDataPath(L"{G}"), DataFolder().wstring());
  }
  {
    ScopedPortableModeSource source(ExeFolder(), countingProbe);
    // A new source takes a new decision; with no Data folder the probe is not called.
    ASSERT_FALSE(IsPortableMode());
    fs::create_directory(DataFolder());
    InitPortableMode();
    EXPECT_FALSE(IsPortableMode());
  }
  // Only the first block's decision called the probe, so exactly one call is expected.
  EXPECT_EQ(probes, 1);
}

TEST_F(PortableModeTest, PerUserFolderFollowsLocalAppData) {
  struct Case {
    const wchar_t* localAppData;  // nullptr: not set at all
    std::wstring expected;
  };
  const Case cases[] = {
      {L"D:\\Local", L"D:\\Local\\Hollisford\\Brindlecart\\{G}"},
      {L"D:\\Local\\", L"D:\\Local\\Hollisford\\Brindlecart\\{G}"},
      // Missing or empty: a relative path, counting from the current folder.
      {L"", L"Hollisford\\Brindlecart\\{G}"},
      {nullptr, L"Hollisford\\Brindlecart\\{G}"},
  };
  ScopedPortableModeSource source(ExeFolder(), IsFolderWritable);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.localAppData ? c.localAppData : L"(not set)");
    // A nullptr value leaves the variable unset instead of setting it to empty.
    test::ScopedEnvironment environment(L"LOCALAPPDATA", c.localAppData);
    EXPECT_EQ(GetAppDataPath(L"{G}"), c.expected);
  }
  // The relative per-user path must not create folders inside the executable's folder.
  EXPECT_FALSE(fs::exists(exe_.path() / L"Hollisford"));
}

}  // namespace
}  // namespace qh
