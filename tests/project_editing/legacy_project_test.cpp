/*
 * Checks TProjectManager's reading of the older key=value project text and the naming rules
 * LoadProject applies under FProjectsFolder. It also checks IsJSONFormat's test of a file's first
 * bytes, project listing and new-project creation. The fixture sets the scratch folder, with a
 * trailing backslash, as the projects folder. Tests write files there and load them by name
 * without the .web extension.
 */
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
  // The text mixes a byte order mark, CRLF, LF and lone CR line ends, spaces around "=", a
  // lower-case key, values holding "=", a repeated key and section lines, so one load covers each
  // reading rule asserted below.
  scratch.Write(L"demo.web",
                "\xEF\xBB\xBFVersion: 1.00\r\nAppTitle=My App\n[Window]\rwinwidth = 1024\r\n"
                "URL=a=b\r\nHomePage=index.html?x=1\r\nRequireInternet=TRUE\r\nStyle=\r\n"
                "GUID={ABC}\r\nContentHash=never\r\nProjectFilePath=never\r\nWinHeight=1\r\nWinHeight=2\r\n"
                "[x]=y\r\n");
  test::LogCapture log;
  ASSERT_TRUE(manager.LoadProject(L"demo"));
  const TProjectItem& record = *manager.FCurrent;
  EXPECT_EQ(record.FAppTitle, L"My App");
  // FName is taken from the app title.
  EXPECT_EQ(record.FName, L"My App");
  EXPECT_EQ(record.FWinWidth, L"1024");
  EXPECT_EQ(record.FWinHeight, L"2");  // the later line wins
  EXPECT_EQ(record.FHomePage, L"index.html?x=1");
  // "TRUE" counts as true here; the next test shows that "1" does not.
  EXPECT_TRUE(record.FRequireInternet);
  // An empty Style value gives the default style rather than an empty one.
  EXPECT_EQ(record.FStyle, L"Charcoal Dark Slate");
  // The header line, which has no "=", is kept whole as the version.
  EXPECT_EQ(record.FVersion, L"Version: 1.00");
  EXPECT_EQ(record.FGUID, L"{ABC}");
  // The ContentHash value in the file is not taken as written.
  EXPECT_NE(record.FContentHash, L"never");
  EXPECT_EQ(record.FProjectFilePath, scratch.str() + L"\\demo.web");  // the file's, never its key
  EXPECT_TRUE(log.Contains(L"LoadProjectFromPath: Loading main project GUID from file: \"{ABC}\""));
  EXPECT_TRUE(log.Contains(L"LoadProjectFromPath: FCurrent.GUID set to: \"{ABC}\""));
}

TEST_F(LegacyProjectTest, DefaultsAndAnsiText) {
  // There is no byte order mark, so the bytes are read as single-byte text and the test expects
  // byte E9 to come out as é.
  scratch.Write(L"plain.web", "AppTitle=Caf\xE9\r\nRequireInternet=1\r\n");
  ASSERT_TRUE(manager.LoadProject(L"plain"));
  EXPECT_EQ(manager.FCurrent->FAppTitle, L"Caf\u00E9");
  EXPECT_FALSE(manager.FCurrent->FRequireInternet);
  // A file without GUID or ContentHash gets freshly made values, each 38 characters long as a
  // braced GUID is, and the two differ.
  EXPECT_EQ(manager.FCurrent->FGUID.size(), 38u);
  EXPECT_EQ(manager.FCurrent->FContentHash.size(), 38u);
  EXPECT_NE(manager.FCurrent->FGUID, manager.FCurrent->FContentHash);
}

// The record belongs to its file, as a consolidated one does: its paths count
// from the file's folder.
TEST_F(LegacyProjectTest, PathsCountFromTheProjectFile) {
  // Each case pairs a HomePage line with the path expected after loading: relative ones are joined
  // onto the file's folder, with ".." collapsed, while absolute paths, web addresses and empty
  // values stay as written.
  struct Case {
    const char* line;
    std::wstring home;
  } cases[] = {
      {"HomePage=web\\index.html", scratch.str() + L"\\web\\index.html"},
      {"HomePage=..\\up.html", scratch.path().parent_path().wstring() + L"\\up.html"},
      {"HomePage=D:\\site\\index.html", L"D:\\site\\index.html"},
      {"HomePage=https://example.org/a", L"https://example.org/a"},
      {"HomePage=", L""},
  };
  std::wstring file = scratch.str() + L"\\demo.web";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    scratch.Write(L"demo.web", std::string("AppTitle=Demo\r\n") + c.line + "\r\n");
    ASSERT_TRUE(manager.LoadProject(L"demo"));
    EXPECT_EQ(manager.FCurrent->FHomePage, c.home);
    // Both the record's path and the manager's current path name the loaded file.
    EXPECT_EQ(manager.FCurrent->FProjectFilePath, file);
    EXPECT_EQ(manager.FCurrentProjectPath, file);
  }
  scratch.Write(L"demo.web", "HomePage=web\\index.html\r\n");
  ASSERT_TRUE(manager.LoadProject(L"demo"));
  // The project root is the home page's folder with a trailing separator, and the exe is named
  // after the project file and placed in its folder.
  EXPECT_EQ(manager.FCurrent->GetProjectRoot(), scratch.str() + L"\\web\\");
  EXPECT_EQ(manager.FCurrent->GetOutputExeFile(), scratch.str() + L"\\demo.exe");
}

TEST_F(LegacyProjectTest, RefusedNamesAndMissingFilesKeepTheRecord) {
  scratch.Write(L"outside.web", "AppTitle=Out\r\n");
  manager.FProjectsFolder = scratch.str() + L"\\projects\\";
  scratch.Write(L"projects\\in.web", "AppTitle=In\r\n");
  TProjectItem* before = manager.FCurrent.get();
  // Names climbing out with either separator, a drive-relative name, an unknown name and an empty
  // name are all refused, and FCurrent keeps pointing at the same record.
  for (const wchar_t* name : {L"..\\outside", L"../outside", L"missing", L"C:in", L""})
    EXPECT_FALSE(manager.LoadProject(name)) << name;
  EXPECT_EQ(manager.FCurrent.get(), before);
  // With no projects folder set, even an existing project is refused.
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
  // A file that does not exist is not JSON.
  EXPECT_FALSE(TProjectManager::IsJSONFormat(scratch.str() + L"\\none.web"));
}

TEST_F(LegacyProjectTest, AvailableProjects) {
  // Only the .web extension, in any letter case, is listed; names come back without it and in no
  // fixed order, hence the sort.
  for (const wchar_t* name : {L"a.web", L"B.WEB", L"c.txt", L"d.webx"}) scratch.Write(name, "x");
  std::vector<std::wstring> names = manager.GetAvailableProjects();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"B", L"a"}));
  // A projects folder that does not exist is created and listed as empty.
  manager.FProjectsFolder = scratch.str() + L"\\new\\deeper\\";
  EXPECT_TRUE(manager.GetAvailableProjects().empty());
  EXPECT_TRUE(std::filesystem::is_directory(scratch.path() / L"new\\deeper"));
  manager.FProjectsFolder.clear();
  EXPECT_TRUE(manager.GetAvailableProjects().empty());
}

TEST_F(LegacyProjectTest, CreateNewProjectBecomesCurrent) {
  // The returned record is the one FCurrent now holds, built from the title and GUID given.
  TProjectItem* made = manager.CreateNewProject(L"P", L"2.0", L"{G}");
  EXPECT_EQ(made, manager.FCurrent.get());
  EXPECT_EQ(made->FAppTitle, L"P");
  EXPECT_EQ(made->FGUID, L"{G}");
}

}  // namespace
}  // namespace qh
