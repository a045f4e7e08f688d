/*
 * Checks how TProjectManager writes a project record as JSON and reads it back, and how saving and
 * loading treat files on disk. ProjectToJSON and JSONToProject are tested on values alone and
 * MakeRelativePath on strings. ProjectFilesTest cases save into and load from a scratch folder,
 * using TProjectData to prepare or inspect a file's file-management section. A save keeps that
 * section from the file it replaces or from the record's earlier file. A failed load leaves
 * FCurrent and FCurrentProjectPath as they were.
 */
#include <gtest/gtest.h>

#include "common/json.h"
#include "common/text.h"
#include "common/text_file.h"
#include "project_editing/consolidated_project.h"
#include "startup/project_json.h"
#include "startup/project_manager.h"
#include "support/failure_of.h"
#include "support/log_capture.h"
#include "support/scratch.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

// A distinct value per field, with characters that need escaping and a non-ASCII
// one, so a field written under the wrong key or mangled on the way shows.
void FillDistinct(TProjectItem& record) {
  // Only fields with a JSON key are filled; each value names its key and holds a quote, a
  // backslash and é, so both escaping faults and values written under the wrong key show up.
  for (const ProjectTextField& field : ProjectTextFields())
    if (field.jsonKey) record.*field.member = std::wstring(L"v-") + field.jsonKey + L" \"q\" \\ \u00e9";
  // This is set to false so the round trip must carry it onto a record where it starts true.
  record.FRequireInternet = false;
}

TEST(ProjectWriterTest, EveryFieldRoundTripsThroughTheReader) {
  TProjectManager manager;
  TProjectItem record(L"", L"", L"");
  FillDistinct(record);
  std::string written = json::Write(manager.ProjectToJSON(record));
  // The target starts with other values and FRequireInternet set to true, so any field the reader
  // skipped would keep a wrong value.
  TProjectItem back(L"x", L"y", L"z");
  back.FRequireInternet = true;
  ASSERT_TRUE(manager.JSONToProject(*json::Parse(written), back));
  for (const ProjectTextField& field : ProjectTextFields()) {
    if (!field.jsonKey) continue;
    EXPECT_EQ(back.*field.member, record.*field.member) << field.name;
  }
  EXPECT_FALSE(back.FRequireInternet);
  // Writing the read-back record must give the same text, so the output depends only on the
  // record's values.
  EXPECT_EQ(json::Write(manager.ProjectToJSON(back)), written);
}

TEST(ProjectWriterTest, ValuesAreStringsInTheReadersOrder) {
  TProjectManager manager;
  TProjectItem record(L"App", L"1.0", L"{G}");
  record.FRequireInternet = true;
  json::Value root = manager.ProjectToJSON(record);
  // The root holds exactly two members, fileVersion first and then project.
  ASSERT_EQ(root.Members().size(), 2u);
  EXPECT_EQ(root.Members()[0].name, "fileVersion");
  EXPECT_EQ(root.Members()[0].value.Text(), "2.0");
  const json::Value& project = *root.Find("project");
  std::vector<std::string> names;
  for (const json::Member& member : project.Members()) names.push_back(member.name);
  // The last eight members must come in this order, with appTitle as the very first; the members
  // in between are not checked here.
  std::vector<std::string> tail(names.end() - 8, names.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"homePage", "appIconFile", "window", "ui", "browser", "advanced",
                                            "compiler", "requireInternet"}));
  EXPECT_EQ(names.front(), "appTitle");
  // Numeric values such as the default window width of "900" are written as JSON strings, while
  // requireInternet is a JSON boolean.
  EXPECT_EQ(project.Find("window")->Find("width")->kind(), json::Kind::String);
  EXPECT_EQ(project.Find("window")->Find("width")->Text(), "900");
  EXPECT_EQ(project.Find("requireInternet")->kind(), json::Kind::True);
}

TEST(ProjectWriterTest, MakeRelativePath) {
  // Paths are made relative to the base file's folder, using ".." for a sibling folder, and drive
  // letters, folders, servers and shares compare without case. A target on another drive or share,
  // a network target against a drive base, an already relative path and a web address come back
  // unchanged.
  struct Case {
    const wchar_t* base;
    const wchar_t* target;
    const wchar_t* expected;
  } cases[] = {
      {L"C:\\p\\app.web", L"C:\\p\\web\\index.html", L"web\\index.html"},
      {L"C:\\p\\app.web", L"C:\\q\\index.html", L"..\\q\\index.html"},
      {L"C:\\p\\app.web", L"D:\\index.html", L"D:\\index.html"},
      {L"C:\\p\\app.web", L"index.html", L"index.html"},
      {L"C:\\p\\app.web", L"c:\\P\\index.html", L"index.html"},
      {L"C:\\p\\app.web", L"https://example.com/a/b.html", L"https://example.com/a/b.html"},
      {L"\\\\srv\\one\\p\\app.web", L"\\\\srv\\two\\p\\index.html", L"\\\\srv\\two\\p\\index.html"},
      {L"\\\\srv\\one\\p\\app.web", L"\\\\SRV\\One\\q\\index.html", L"..\\q\\index.html"},
      {L"C:\\p\\app.web", L"\\\\srv\\one\\index.html", L"\\\\srv\\one\\index.html"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TProjectManager::MakeRelativePath(c.base, c.target), c.expected) << c.base << L" " << c.target;
}

class ProjectFilesTest : public testing::Test {
protected:
  std::wstring At(const std::wstring& name) const { return (scratch.path() / name).wstring(); }
  test::ScratchFolder scratch;
  TProjectManager manager;
};

TEST_F(ProjectFilesTest, SaveThenLoadGivesTheRecordBack) {
  scratch.Write(L"web\\index.html", "<p>x</p>");
  // An empty title and GUID show what the save fills in: "Untitled Project" and a fresh
  // 38-character GUID.
  manager.FCurrent->FAppTitle.clear();
  manager.FCurrent->FGUID.clear();
  manager.FCurrent->FHomePage = At(L"web\\index.html");
  // A .json path is saved as .web instead, and no .json file is left behind.
  manager.FCurrentProjectPath = At(L"app.json");
  test::LogCapture log;
  ASSERT_TRUE(manager.SaveCurrentProject());
  EXPECT_TRUE(log.Contains(L"Finished SaveCurrentProjectJSON from SaveCurrentProject RESULT=True"));
  EXPECT_EQ(manager.FCurrentProjectPath, At(L"app.web"));
  EXPECT_EQ(manager.FCurrent->FProjectFilePath, At(L"app.web"));
  EXPECT_EQ(manager.FCurrent->FAppTitle, L"Untitled Project");
  EXPECT_EQ(manager.FCurrent->FGUID.size(), 38u);
  std::string bytes = ReadFileBytes(At(L"app.web")).value();
  // The home page is stored relative to the project file, with its backslash escaped in the JSON
  // text.
  EXPECT_NE(bytes.find("\"homePage\": \"web\\\\index.html\""), std::string::npos);
  EXPECT_FALSE(fs::exists(At(L"app.json")));

  TProjectManager loader;
  ASSERT_TRUE(loader.LoadProjectFromPath(At(L"app.web")));
  EXPECT_EQ(loader.FCurrentProjectPath, At(L"app.web"));
  // Every text field loads back equal, including the title and GUID the save filled in.
  for (const ProjectTextField& field : ProjectTextFields())
    EXPECT_EQ(loader.FCurrent.get()->*field.member, manager.FCurrent.get()->*field.member) << field.name;
  // The exe is named after the project file and sits beside it, the zip goes in the home page's
  // folder, and the root is that folder with a trailing separator.
  EXPECT_EQ(loader.FCurrent->GetOutputExeFile(), At(L"app.exe"));
  EXPECT_EQ(loader.FCurrent->GetSourceZipFile(), At(L"web\\app.zip"));
  EXPECT_EQ(loader.FCurrent->GetProjectRoot(), At(L"web\\"));
}

TEST_F(ProjectFilesTest, SavingOverAProjectFileKeepsItsFileList) {
  // A file-management section with a name, a zero creation time and one file is written first, so
  // the save over it can be seen keeping them.
  TProjectData existing;
  existing.FFileManagement.FProjectName = L"kept";
  existing.FFileManagement.FCreated = 0;
  existing.FFileManagement.FFiles.push_back(std::make_unique<TProjectFileEntry>(L"a.txt"));
  existing.FProject.Add("appTitle", json::Value::String(std::string("old")));
  ASSERT_TRUE(existing.SaveToFile(At(L"app.web")));
  manager.FCurrent->FAppTitle = L"new";
  manager.FCurrent->FAuthor = L"Ann";
  manager.FCurrentProjectPath = At(L"app.web");
  ASSERT_TRUE(manager.SaveCurrentProjectJSON());
  TProjectData saved;
  ASSERT_TRUE(saved.LoadFromFile(At(L"app.web")));
  EXPECT_EQ(saved.FFileManagement.FProjectName, L"kept");
  EXPECT_EQ(saved.FFileManagement.FCreated, 0);
  // The author comes from the record, while the other file-management values stay as found.
  EXPECT_EQ(saved.FFileManagement.FAuthor, L"Ann");
  ASSERT_EQ(saved.FFileManagement.FFiles.size(), 1u);
  EXPECT_EQ(saved.FProject.Find("appTitle")->Text(), "new");
}

TEST_F(ProjectFilesTest, SaveUnderANewNameTakesTheOldFileList) {
  TProjectData existing;
  existing.FFileManagement.FFiles.push_back(std::make_unique<TProjectFileEntry>(L"b.txt"));
  ASSERT_TRUE(existing.SaveToFile(At(L"old.web")));
  // The record's own path differs from the current path; the save treats this as Save As and takes
  // the file list from the old file.
  manager.FCurrent->FProjectFilePath = At(L"old.web");
  manager.FCurrentProjectPath = At(L"new.web");
  test::LogCapture log;
  ASSERT_TRUE(manager.SaveCurrentProjectJSON());
  EXPECT_TRUE(log.Contains(L"SaveCurrentProjectJSON: Save As - loaded file management from old path: " +
                           At(L"old.web") + L" with 1 files"));
  TProjectData saved;
  ASSERT_TRUE(saved.LoadFromFile(At(L"new.web")));
  EXPECT_EQ(saved.FFileManagement.FFiles.size(), 1u);
}

TEST_F(ProjectFilesTest, AFileThatIsNoProjectIsLeftAlone) {
  // This is unterminated JSON, and the save must refuse rather than overwrite it.
  std::string foreign = "{\"not\": \"closed\"";
  scratch.Write(L"app.web", foreign);
  manager.FCurrentProjectPath = At(L"app.web");
  EXPECT_FALSE(manager.SaveCurrentProject());
  EXPECT_EQ(ReadFileBytes(At(L"app.web")), foreign);
  // An older text project there is converted.
  scratch.Write(L"app.web", "Version: 1.00\r\nAppTitle=Old\r\n");
  // A key=value project in the same place is replaced by its JSON form.
  EXPECT_TRUE(manager.SaveCurrentProject());
  EXPECT_TRUE(TProjectManager::IsJSONFormat(At(L"app.web")));
}

TEST_F(ProjectFilesTest, ALoadThatFailsKeepsTheCurrentProject) {
  TProjectItem* before = manager.FCurrent.get();
  manager.FCurrentProjectPath = L"C:\\earlier.web";
  // "window" must be an object, so a number there fails the load, just as text that is not JSON or
  // a missing file does.
  scratch.Write(L"bad.web", R"({"project": {"window": 5}})");
  scratch.Write(L"garbage.web", "not json");
  for (const wchar_t* name : {L"bad.web", L"garbage.web", L"none.web"}) {
    EXPECT_FALSE(manager.LoadProjectFromPath(At(name))) << name;
    EXPECT_EQ(manager.FCurrent.get(), before);
    EXPECT_EQ(manager.FCurrentProjectPath, L"C:\\earlier.web");
  }
  scratch.Write(L"demo.web", R"({"project": {"version": "2"}})");
  // A project object holding only a version still loads, and the absent title is left empty.
  ASSERT_TRUE(manager.LoadConsolidatedProject(At(L"demo.web")));
  EXPECT_EQ(manager.FCurrent->FAppTitle, L"");
  EXPECT_EQ(manager.FCurrent->FVersion, L"2");
}

TEST_F(ProjectFilesTest, AWebAddressHomePageStaysAsWritten) {
  scratch.Write(L"web.web", R"({"project": {"homePage": "HTTPS://example.com/app?x=1"}})");
  ASSERT_TRUE(manager.LoadProjectFromPath(At(L"web.web")));
  // A web address is kept exactly, scheme case included, and is not resolved against the file's
  // folder.
  EXPECT_EQ(manager.FCurrent->FHomePage, L"HTTPS://example.com/app?x=1");
  EXPECT_EQ(manager.FCurrentProjectPath, At(L"web.web"));
}

TEST_F(ProjectFilesTest, DeleteProject) {
  EXPECT_FALSE(manager.DeleteProject(L"a"));  // no projects folder
  manager.FProjectsFolder = scratch.str() + L"\\projects\\";
  scratch.Write(L"projects\\a.web", "x");
  scratch.Write(L"outside.web", "x");
  EXPECT_FALSE(manager.DeleteProject(L"missing"));
  // A name climbing out of the projects folder is refused, and the file outside stays.
  EXPECT_FALSE(manager.DeleteProject(L"..\\outside"));
  EXPECT_TRUE(fs::exists(At(L"outside.web")));
  EXPECT_TRUE(manager.DeleteProject(L"a"));
  EXPECT_FALSE(fs::exists(At(L"projects\\a.web")));
}

TEST_F(ProjectFilesTest, DerivedPathsWithoutAProjectFile) {
  TProjectItem record(L"My:App", L"", L"");
  // With no home page and no project file, both the root and the zip path are empty.
  EXPECT_EQ(record.GetProjectRoot(), L"");
  EXPECT_EQ(record.GetSourceZipFile(), L"");
  record.FHomePage = At(L"index.html");
  // With an absolute home page, the derived files go into its folder and are named from the title
  // with ":" replaced by "_".
  EXPECT_EQ(record.GetSourceZipFile(), At(L"My_App.zip"));
  EXPECT_EQ(record.GetOutputExeFile(), At(L"My_App.exe"));
  record.FHomePage = L"index.html";
  // A relative home page with no project file leaves no folder to derive from, so the call fails
  // with this message.
  EXPECT_EQ(test::FailureOf([&] { record.GetSourceZipFile(); }), L"HomePath cannot be empty");
  record.FHomePage = L"a|b.html";
  // A "|" in the home page makes GetProjectRoot fail with this message.
  EXPECT_EQ(test::FailureOf([&] { record.GetProjectRoot(); }), L"Illegal characters in path.");
}

}  // namespace
}  // namespace qh
