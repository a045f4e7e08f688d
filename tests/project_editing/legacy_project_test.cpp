#include <gtest/gtest.h>

#include <algorithm>

#include "startup/project_manager.h"
#include "support/log_capture.h"
#include "support/scratch.h"

namespace qh {
namespace {

class LegacyProjectTest : public testing::Test {
protected:
  LegacyProjectTest() { manager.FProjectsFolder = scratch.str() + L"\\"; }
  test::ScratchFolder scratch;
  TProjectManager manager;
};

TEST_F(LegacyProjectTest, ReadsKeyLines) {
  scratch.Write(L"demo.web",
                "\xEF\xBB\xBFVersion: 1.00\r\nAppTitle=My App\n[Window]\rwinwidth = 1024\r\n"
                "URL=a=b\r\nHomePage=index.html?x=1\r\nRequireInternet=TRUE\r\nStyle=\r\n"
                "GUID={ABC}\r\nContentHash=never\r\nProjectFilePath=never\r\nWinHeight=1\r\nWinHeight=2\r\n"
                "[x]=y\r\n");
  test::LogCapture log;
  ASSERT_TRUE(manager.LoadProject(L"demo"));
  const TProjectItem& record = *manager.FCurrent;
  EXPECT_EQ(record.FAppTitle, L"My App");
  EXPECT_EQ(record.FName, L"My App");
  EXPECT_EQ(record.FWinWidth, L"1024");
  EXPECT_EQ(record.FWinHeight, L"2");  // the later line wins
  EXPECT_EQ(record.FHomePage, L"index.html?x=1");
  EXPECT_TRUE(record.FRequireInternet);
  EXPECT_EQ(record.FStyle, L"Charcoal Dark Slate");
  EXPECT_EQ(record.FVersion, L"Version: 1.00");
  EXPECT_EQ(record.FGUID, L"{ABC}");
  EXPECT_NE(record.FContentHash, L"never");
  EXPECT_EQ(record.FProjectFilePath, L"");
  EXPECT_TRUE(log.Contains(L"LoadProjectFromPath: Loading main project GUID from file: \"{ABC}\""));
  EXPECT_TRUE(log.Contains(L"LoadProjectFromPath: FCurrent.GUID set to: \"{ABC}\""));
}

TEST_F(LegacyProjectTest, DefaultsAndAnsiText) {
  scratch.Write(L"plain.web", "AppTitle=Caf\xE9\r\nRequireInternet=1\r\n");
  ASSERT_TRUE(manager.LoadProject(L"plain"));
  EXPECT_EQ(manager.FCurrent->FAppTitle, L"Caf\u00E9");
  EXPECT_FALSE(manager.FCurrent->FRequireInternet);
  EXPECT_EQ(manager.FCurrent->FGUID.size(), 38u);
  EXPECT_EQ(manager.FCurrent->FContentHash.size(), 38u);
  EXPECT_NE(manager.FCurrent->FGUID, manager.FCurrent->FContentHash);
}

TEST_F(LegacyProjectTest, RefusedNamesAndMissingFilesKeepTheRecord) {
  scratch.Write(L"outside.web", "AppTitle=Out\r\n");
  manager.FProjectsFolder = scratch.str() + L"\\projects\\";
  scratch.Write(L"projects\\in.web", "AppTitle=In\r\n");
  TProjectItem* before = manager.FCurrent.get();
  for (const wchar_t* name : {L"..\\outside", L"../outside", L"missing", L"C:in", L""})
    EXPECT_FALSE(manager.LoadProject(name)) << name;
  EXPECT_EQ(manager.FCurrent.get(), before);
  manager.FProjectsFolder.clear();
  EXPECT_FALSE(manager.LoadProject(L"in"));
}

TEST_F(LegacyProjectTest, IsJSONFormat) {
  struct Case {
    const char* text;
    bool json;
  } cases[] = {{"{\r\n\"a\": 1}", true}, {"  {\"a\": 1}", true}, {"{ \"a\": 1}", false},
               {"AppTitle=x", false},    {"", false},            {"\xEF\xBB\xBF{\n}", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(TProjectManager::IsJSONFormat(scratch.Write(L"f.web", c.text).wstring()), c.json) << c.text;
  }
  EXPECT_FALSE(TProjectManager::IsJSONFormat(scratch.str() + L"\\none.web"));
}

TEST_F(LegacyProjectTest, AvailableProjects) {
  for (const wchar_t* name : {L"a.web", L"B.WEB", L"c.txt", L"d.webx"}) scratch.Write(name, "x");
  std::vector<std::wstring> names = manager.GetAvailableProjects();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"B", L"a"}));
  manager.FProjectsFolder = scratch.str() + L"\\new\\deeper\\";
  EXPECT_TRUE(manager.GetAvailableProjects().empty());
  EXPECT_TRUE(std::filesystem::is_directory(scratch.path() / L"new\\deeper"));
  manager.FProjectsFolder.clear();
  EXPECT_TRUE(manager.GetAvailableProjects().empty());
}

TEST_F(LegacyProjectTest, CreateNewProjectBecomesCurrent) {
  TProjectItem* made = manager.CreateNewProject(L"P", L"2.0", L"{G}");
  EXPECT_EQ(made, manager.FCurrent.get());
  EXPECT_EQ(made->FAppTitle, L"P");
  EXPECT_EQ(made->FGUID, L"{G}");
}

}  // namespace
}  // namespace qh
