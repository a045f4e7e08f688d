#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

#include "common/failure.h"
#include "common/json.h"
#include "common/system_error.h"
#include "common/text.h"
#include "common/text_file.h"
#include "common/unique_handle.h"
#include "startup/project_ids.h"
#include "startup/project_manager.h"
#include "support/app_user_state.h"
#include "support/child_process.h"
#include "support/fake_runtime.h"
#include "support/packaged_app.h"
#include "support/scratch.h"
#include "support/standin_run.h"
#include "tools/pack_arguments.h"

namespace qh {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::RunPacker;

std::wstring Runtime() { return (test::ProgramFolder() / L"quillhaven.exe").wstring(); }

// The record a packaged executable reads from its own resources.
std::unique_ptr<TProjectItem> PackedRecord(const fs::path& exe) {
  test::ResourceModule module(exe);
  TProjectManager manager;
  EXPECT_TRUE(manager.LoadProjectFromModule(module.get(), kSettingsResourceName));
  return std::move(manager.FCurrent);
}

void ExpectSameFields(const TProjectItem& packed, const TProjectItem& loaded,
                      std::initializer_list<std::wstring_view> except) {
  for (const ProjectTextField& field : ProjectTextFields()) {
    if (!field.jsonKey || std::find(except.begin(), except.end(), field.name) != except.end()) continue;
    EXPECT_EQ(packed.*field.member, loaded.*field.member) << field.name;
  }
  EXPECT_EQ(packed.FRequireInternet, loaded.FRequireInternet);
}

constexpr const char* kConsolidated = R"({
    "fileVersion": "3.0",
    "project": {"appTitle": "Demo", "guid": "{G}", "contentHash": "hash", "homePage": "web\\index.html",
                "window": {"width": "640"}, "requireInternet": false},
    "fileManagement": {"created": "2024-01-01T00:00:00.000Z", "files": [{"relativePath": "web\\index.html"}]}
})";

TEST(ProjectFilePackingTest, PacksFromAConsolidatedFileAlone) {
  test::ScratchFolder scratch;
  scratch.Write(L"web\\index.html", "<p>x</p>");
  fs::path project = scratch.Write(L"demo.web", kConsolidated);
  ASSERT_EQ(RunPacker({L"--runtime", Runtime(), L"--project", project.wstring()}), 0ul);
  fs::path exe = scratch.path() / L"demo.exe";
  ASSERT_TRUE(fs::exists(exe));
  TProjectManager loader;
  ASSERT_TRUE(loader.LoadProjectFromPath(project.wstring()));
  std::unique_ptr<TProjectItem> packed = PackedRecord(exe);
  ExpectSameFields(*packed, *loader.FCurrent, {L"FHomePage"});
  EXPECT_EQ(packed->FHomePage, L"web\\index.html");
  EXPECT_EQ(packed->FWinWidth, L"640");
  EXPECT_FALSE(packed->FRequireInternet);
}

TEST(ProjectFilePackingTest, PacksFromAnOlderTextProject) {
  test::ScratchFolder scratch;
  scratch.Write(L"app\\index.html", "<p>x</p>");
  fs::path project = scratch.Write(L"old.web", "Version: 1.00\r\nAppTitle=Old\r\nGUID={OLD}\r\nWinWidth=700\r\n");
  fs::path exe = scratch.path() / L"old.exe";
  ASSERT_EQ(RunPacker({L"--runtime", Runtime(), L"--project", project.wstring(), L"--app",
                       (scratch.path() / L"app").wstring(), L"--out", exe.wstring()}),
            0ul);
  TProjectManager loader;
  loader.FProjectsFolder = scratch.str() + L"\\";
  ASSERT_TRUE(loader.LoadProject(L"old"));
  // A text project carries no content hash: each load makes a new one.
  ExpectSameFields(*PackedRecord(exe), *loader.FCurrent, {L"FContentHash"});
}

// From a project file to a running program: the packer alone takes the pages
// from the project's "web" folder and puts the program beside the project; the
// program opens its home page by name and serves it from its own store.
TEST(ProjectFilePackingTest, AProgramPackedFromAProjectFileServesItsHomePage) {
  test::FakeRuntime runtime;
  test::ScratchFolder scratch;
  test::ScopedAppUserState state(NewGuidString());
  const std::string home = "<title>Home</title><p>packed from a project file</p>";
  scratch.Write(L"web\\index.html", home);
  fs::path project = scratch.Write(L"demo.web", R"({"fileVersion": "3.0", "project": {"appTitle": "Demo", "guid": ")" +
                                                     WideToUtf8(state.guid()) +
                                                     R"(", "homePage": "web\\index.html", "requireInternet": false}})");
  ASSERT_EQ(RunPacker({L"--runtime", Runtime(), L"--project", project.wstring()}), 0ul);
  test::WritePageScript(scratch.path(), R"([{"match": "index.html", "steps": [{"post": "web.app.close"}]}])");
  test::ChildProcess program(scratch.path() / L"demo.exe", {}, test::StandinProgramEnvironment(scratch.path()));
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.WaitForExit(30s), std::optional<unsigned long>(0));

  fs::path record = scratch.path() / L"record.jsonl";
  std::vector<json::Value> navigations = test::RecordLines(record, "navigate");
  ASSERT_EQ(navigations.size(), 1u);
  EXPECT_EQ(test::RecordMember(navigations[0], "uri"), L"file:///index.html");
  std::vector<json::Value> resources = test::RecordLines(record, "resource");
  ASSERT_FALSE(resources.empty());
  EXPECT_EQ(test::RecordMember(resources[0], "uri"), L"file:///index.html");
  EXPECT_EQ(test::RecordMember(resources[0], "source"), L"host");
  EXPECT_EQ(test::RecordMember(resources[0], "status"), L"200");
  EXPECT_EQ(test::RecordMember(resources[0], "length"), std::to_wstring(home.size()));
}

using test::ScopedCurrentFolder;

// Packed from another current folder that holds a "web" folder too, a text
// project counts its paths from its own folder, as a consolidated one does: the
// program lands beside the project and the current folder is left alone.
TEST(ProjectFilePackingTest, AnOlderTextProjectCountsItsPathsFromItsOwnFolder) {
  test::ScratchFolder scratch;
  test::ScratchFolder elsewhere;
  scratch.Write(L"web\\index.html", "<p>project</p>");
  elsewhere.Write(L"web\\index.html", "<p>elsewhere</p>");
  fs::path project = scratch.Write(L"old.web", "AppTitle=Old\r\nGUID={OLD}\r\nHomePage=web\\index.html\r\n");
  {
    ScopedCurrentFolder inside(elsewhere.path());
    ASSERT_EQ(RunPacker({L"--runtime", Runtime(), L"--project", project.wstring()}), 0ul);
  }
  fs::path exe = scratch.path() / L"old.exe";
  ASSERT_TRUE(fs::exists(exe));
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(elsewhere.path()), fs::recursive_directory_iterator()), 2);
  EXPECT_EQ(PackedRecord(exe)->FHomePage, L"web\\index.html");
}

TEST(ProjectFilePackingTest, UsageErrorsNameTheMissingOption) {
  test::ScratchFolder scratch;
  fs::path noHome = scratch.Write(L"nohome.web", R"({"project": {"appTitle": "x", "guid": "{G}"}})");
  fs::path json = scratch.Write(L"p.json", R"({"project": {"appTitle": "x"}})");
  EXPECT_EQ(RunPacker({L"--runtime", Runtime(), L"--project", noHome.wstring()}), 2ul);
  EXPECT_EQ(RunPacker({L"--runtime", Runtime(), L"--project", json.wstring()}), 2ul);
  EXPECT_EQ(RunPacker({L"--save-project", L"x.web"}), 2ul);
  EXPECT_EQ(RunPacker({L"--runtime", Runtime(), L"--project", json.wstring(), L"--save-project", L"x.web"}), 2ul);
  EXPECT_EQ(RunPacker({L"--runtime", Runtime(), L"--project", (scratch.path() / L"none.web").wstring()}), 1ul);
  EXPECT_FALSE(fs::exists(scratch.path() / L"nohome.exe"));
}

// "modified" of the file list is the save's own time.
std::string WithoutModified(std::string text) {
  return std::regex_replace(text, std::regex("\n        \"modified\": \"[^\"]*\""), "");
}

TEST(ProjectFilePackingTest, SaveProjectConvertsAndSavesOverItself) {
  test::ScratchFolder scratch;
  fs::path legacy = scratch.Write(L"old.web", "AppTitle=Caf\xE9\r\nHomePage=index.html\r\nGUID={OLD}\r\n");
  fs::path saved = scratch.path() / L"saved.web";
  ASSERT_EQ(RunPacker({L"--project", legacy.wstring(), L"--save-project", saved.wstring()}), 0ul);
  std::string first = ReadFileBytes(saved).value_or("");
  EXPECT_TRUE(TProjectManager::IsJSONFormat(saved.wstring()));
  EXPECT_NE(first.find("\"appTitle\": \"Caf\xC3\xA9\""), std::string::npos);
  ASSERT_EQ(RunPacker({L"--project", saved.wstring(), L"--save-project", saved.wstring()}), 0ul);
  std::string second = ReadFileBytes(saved).value_or("");
  EXPECT_EQ(WithoutModified(second), WithoutModified(first));

  // A file there that is no project is not overwritten, be it JSON or not.
  for (std::string foreign : {"{\"broken\": ", "{\"settings\": {\"project\": {}}}", "[1, 2]", "plain text\r\n"}) {
    SCOPED_TRACE(foreign);
    fs::path other = scratch.Write(L"other.web", foreign);
    EXPECT_EQ(RunPacker({L"--project", saved.wstring(), L"--save-project", other.wstring()}), 1ul);
    EXPECT_EQ(ReadFileBytes(other), foreign);
  }
}

// Saved under another extension, the project file is written as ".web", and
// the packer names the file it wrote.
TEST(ProjectFilePackingTest, SaveProjectNamesTheFileItWrote) {
  test::ScratchFolder scratch;
  fs::path source = scratch.Write(L"demo.web", kConsolidated);
  fs::path output = scratch.path() / L"output.txt";
  ASSERT_EQ(RunPacker({L"--project", source.wstring(), L"--save-project", (scratch.path() / L"copy.json").wstring()},
                      output),
            0ul);
  EXPECT_FALSE(fs::exists(scratch.path() / L"copy.json"));
  EXPECT_TRUE(fs::exists(scratch.path() / L"copy.web"));
  EXPECT_EQ(ReadFileBytes(output), "qhpack: saved " + WideToUtf8((scratch.path() / L"copy.web").wstring()) + "\n");
}

// A refused save names the file it would have overwritten (the ".web" one,
// whatever extension was asked for) and why, and leaves it as it was.
TEST(ProjectFilePackingTest, ARefusedSaveNamesTheFileAndWhy) {
  test::ScratchFolder scratch;
  const fs::path source = scratch.Write(L"demo.web", kConsolidated);
  const std::string foreign = "{\"settings\": {\"project\": {}}}";
  const fs::path kept = scratch.Write(L"other.web", foreign);
  const std::wstring kind = L" is there and holds no project that could be kept (it is a file of another kind, or a "
                            L"damaged one), so it was left as it is.";
  const struct {
    const char* what;
    fs::path asked;
    std::wstring message;
  } cases[] = {
      {"asked as it is named", kept, kept.wstring() + kind},
      {"asked under another extension", scratch.path() / L"other.json", kept.wstring() + kind},
      {"in a folder that is not there", scratch.path() / L"none" / L"new.json",
       (scratch.path() / L"none" / L"new.web").wstring() + L" could not be written: " +
           SystemErrorText(ERROR_PATH_NOT_FOUND)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path output = scratch.path() / L"output.txt";
    EXPECT_EQ(RunPacker({L"--project", source.wstring(), L"--save-project", c.asked.wstring()}, output), 1ul);
    EXPECT_EQ(ReadFileBytes(output), "qhpack: error: The project was not saved: " + WideToUtf8(c.message) + "\n");
    EXPECT_EQ(ReadFileBytes(kept), foreign);
    fs::remove(output);
  }
  EXPECT_FALSE(fs::exists(scratch.path() / L"none"));
}

// A hand-formatted project file is the project it holds, whatever its first
// line looks like: packing it and saving it over itself keep its identity and
// content password. A text that holds no project is refused, and nothing is
// written.
TEST(ProjectFilePackingTest, AProjectFileIsReadByWhatItHoldsNotByItsFirstLine) {
  const std::string members =
      R"("fileVersion": "3.0", "project": {"appTitle": "Demo", "guid": "{G}", "contentHash": "hash",)"
      R"( "homePage": "index.html", "window": {"width": "640"}, "requireInternet": false}})";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case projects[] = {
      {"brace alone on the first line", "{\n    " + members},
      {"brace and quote", "{" + members},
      {"brace and a blank", "{ " + members},
      {"a blank line first", "\r\n{\r\n" + members},
  };
  for (const Case& c : projects) {
    SCOPED_TRACE(c.what);
    test::ScratchFolder scratch;
    scratch.Write(L"web\\index.html", "<p>x</p>");
    fs::path project = scratch.Write(L"web\\demo.web", c.text);
    ASSERT_EQ(RunPacker({L"--runtime", Runtime(), L"--project", project.wstring(), L"--out",
                         (scratch.path() / L"demo.exe").wstring()}),
              0ul);
    std::unique_ptr<TProjectItem> packed = PackedRecord(scratch.path() / L"demo.exe");
    ASSERT_TRUE(fs::exists(scratch.path() / L"demo.exe"));
    ASSERT_EQ(RunPacker({L"--project", project.wstring(), L"--save-project", project.wstring()}), 0ul);
    TProjectManager saved;
    ASSERT_TRUE(saved.LoadProjectFromPath(project.wstring()));
    for (const TProjectItem* record : {packed.get(), saved.FCurrent.get()}) {
      EXPECT_EQ(record->FAppTitle, L"Demo");
      EXPECT_EQ(record->FGUID, L"{G}");
      EXPECT_EQ(record->FContentHash, L"hash");
      EXPECT_EQ(record->FWinWidth, L"640");
    }
  }

  const Case foreign[] = {
      {"text with no key of a project", "Version: 1.00\r\nTitle: nothing here\r\nx=y\r\n"},
      {"JSON of another kind", "{\"settings\": {\"appTitle\": \"x\"}}"},
  };
  for (const Case& c : foreign) {
    SCOPED_TRACE(c.what);
    test::ScratchFolder scratch;
    scratch.Write(L"index.html", "<p>x</p>");
    fs::path project = scratch.Write(L"demo.web", c.text);
    EXPECT_EQ(RunPacker({L"--runtime", Runtime(), L"--project", project.wstring(), L"--app", scratch.str()}), 1ul);
    EXPECT_EQ(RunPacker({L"--project", project.wstring(), L"--save-project", project.wstring()}), 1ul);
    EXPECT_EQ(RunPacker({L"--project", project.wstring(), L"--save-project", (scratch.path() / L"new.web").wstring()}),
              1ul);
    EXPECT_EQ(test::FilesUnder(scratch.path()),
              (std::map<std::wstring, std::string>{{L"demo.web", c.text}, {L"index.html", "<p>x</p>"}}));
  }
}

// An older text project is read from the file named, whatever its extension,
// though a project of its name stands beside it: packed, saved over that JSON
// project (whose file list the save keeps) and saved to a new name, it is the
// same project.
TEST(ProjectFilePackingTest, AnOlderTextProjectIsReadFromThePathGiven) {
  test::ScratchFolder scratch;
  scratch.Write(L"app\\index.html", "<p>x</p>");
  const fs::path text = scratch.Write(L"notes.bak", "Version: 1.00\r\nAppTitle=Notes\r\nGUID={N}\r\nWinWidth=700\r\n");
  const std::string json = R"({"project": {"appTitle": "Json", "guid": "{J}"},)"
                           R"( "fileManagement": {"files": [{"relativePath": "app\\index.html"}]}})";
  const fs::path beside = scratch.Write(L"notes.web", json);
  const fs::path exe = scratch.path() / L"notes.exe";
  ASSERT_EQ(RunPacker({L"--runtime", Runtime(), L"--project", text.wstring(), L"--app",
                       (scratch.path() / L"app").wstring(), L"--out", exe.wstring()}),
            0ul);
  EXPECT_EQ(PackedRecord(exe)->FGUID, L"{N}");
  EXPECT_EQ(PackedRecord(exe)->FAppTitle, L"Notes");
  for (const fs::path& target : {beside, scratch.path() / L"new.web"}) {
    SCOPED_TRACE(WideToUtf8(target.wstring()));
    ASSERT_EQ(RunPacker({L"--project", text.wstring(), L"--save-project", target.wstring()}), 0ul);
    TProjectManager saved;
    ASSERT_TRUE(saved.LoadProjectFromPath(target.wstring()));
    EXPECT_EQ(saved.FCurrent->FGUID, L"{N}");
    EXPECT_EQ(saved.FCurrent->FAppTitle, L"Notes");
    EXPECT_EQ(saved.FCurrent->FWinWidth, L"700");
  }
  EXPECT_NE(ReadFileBytes(beside).value_or("").find("\"relativePath\": \"app\\\\index.html\""), std::string::npos);
}

// A GUID made at every pack would give every build a new data folder and a new
// one-instance lock: a text project without one is refused, with a GUID to
// add, and nothing is written. Saved as a JSON project it keeps the GUID it
// gets there, build after build.
TEST(ProjectFilePackingTest, ATextProjectWithoutAGuidIsNotPacked) {
  test::ScratchFolder scratch;
  scratch.Write(L"index.html", "<p>x</p>");
  const fs::path text = scratch.Write(L"old.web", "AppTitle=Old\r\nHomePage=index.html\r\n");
  const fs::path output = scratch.path() / L"output.txt";
  EXPECT_EQ(RunPacker({L"--runtime", Runtime(), L"--project", text.wstring()}, output), 1ul);
  const std::string printed = test::FileBytes(output);
  EXPECT_TRUE(std::regex_search(printed, std::regex("no \"GUID\" line.*Add the line \"GUID=\\{[0-9A-F-]{36}\\}\"")))
      << printed;
  EXPECT_FALSE(fs::exists(scratch.path() / L"old.exe"));

  const fs::path saved = scratch.path() / L"saved.web";
  ASSERT_EQ(RunPacker({L"--project", text.wstring(), L"--save-project", saved.wstring()}), 0ul);
  std::wstring guid;
  for (int build = 1; build <= 2; ++build) {
    SCOPED_TRACE(build);
    ASSERT_EQ(RunPacker({L"--runtime", Runtime(), L"--project", saved.wstring()}), 0ul);
    const std::wstring packed = PackedRecord(scratch.path() / L"saved.exe")->FGUID;
    EXPECT_FALSE(packed.empty());
    if (build == 2) EXPECT_EQ(packed, guid);
    guid = packed;
  }
}

// What the command line lacks is said as such: a project named alone and a
// request for help get the usage, a home page on the web asks for --app.
TEST(ProjectFilePackingTest, TheCommandLineSaysWhatItNeeds) {
  test::ScratchFolder scratch;
  const fs::path web = scratch.Write(L"web.web", R"({"project": {"guid": "{G}", "homePage": "https://example.com/"}})");
  const std::string usage = "usage: qhpack.exe --runtime <exe>";
  const struct {
    const char* what;
    std::vector<std::wstring> args;
    unsigned long code;
    std::string said;
  } cases[] = {
      {"help", {L"--help"}, 0, usage},
      {"nothing", {}, 2, usage},
      {"a project alone", {web.wstring()}, 2,
       "qhpack: Every argument belongs to an option: " + WideToUtf8(web.wstring())},
      {"an option without its value", {L"--project"}, 2, "qhpack: --project needs a value"},
      {"a home page on the web without --app", {L"--runtime", Runtime(), L"--project", web.wstring()}, 2,
       "qhpack: --app is needed: the project's home page is a web address (https://example.com/), which names no "
       "application folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path output = scratch.path() / L"output.txt";
    EXPECT_EQ(RunPacker(c.args, output), c.code);
    const std::string printed = test::FileBytes(output);
    EXPECT_NE(printed.find(c.said), std::string::npos) << printed;
    if (c.code) EXPECT_NE(printed.find(usage), std::string::npos) << printed;
    if (c.said.find("needs a value") == std::string::npos)
      EXPECT_EQ(printed.find("needs a value"), std::string::npos) << printed;
    fs::remove(output);
  }
  EXPECT_FALSE(fs::exists(scratch.path() / L"web.exe"));
}

// A save the system refuses says why in the system's words, and the project
// file stays as it was.
TEST(ProjectFilePackingTest, AFailedSaveNamesTheSystemsReason) {
  test::ScratchFolder scratch;
  const fs::path source = scratch.Write(L"demo.web", kConsolidated);
  const fs::path locked = scratch.Write(L"locked.web", kConsolidated);
  const fs::path output = scratch.path() / L"output.txt";
  {
    // Open elsewhere, readable but not to be replaced.
    const UniqueHandle held(
        CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    EXPECT_EQ(RunPacker({L"--project", source.wstring(), L"--save-project", locked.wstring()}, output), 1ul);
  }
  const std::string printed = test::FileBytes(output);
  const std::string refused = "qhpack: error: The project was not saved: " + WideToUtf8(locked.wstring()) +
                              " could not be written: ";
  EXPECT_TRUE(printed == refused + WideToUtf8(SystemErrorText(ERROR_SHARING_VIOLATION)) + "\n" ||
              printed == refused + WideToUtf8(SystemErrorText(ERROR_ACCESS_DENIED)) + "\n")
      << printed;
  EXPECT_EQ(ReadFileBytes(locked), std::string(kConsolidated));
  EXPECT_EQ(test::FilesUnder(scratch.path()).size(), 3u);
}

TEST(PackArgumentsTest, ProjectFilesMayLeaveOutTheFolderAndTheOutput) {
  PackRequest request = ParsePackArguments({L"--runtime", L"r.exe", L"--project", L"p.WEB"});
  EXPECT_TRUE(request.app.empty());
  EXPECT_TRUE(request.out.empty());
  request = ParsePackArguments({L"--project", L"p.json", L"--save-project", L"s.web"});
  EXPECT_EQ(request.saveProject, L"s.web");
  EXPECT_THROW(ParsePackArguments({L"--runtime", L"r.exe", L"--project", L"p.webx"}), Failure);
  EXPECT_THROW(ParsePackArguments({L"--project", L"p.web", L"--save-project", L"s.web", L"--encrypt", L"*"}),
               Failure);
}

}  // namespace
}  // namespace qh
