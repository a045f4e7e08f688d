#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/text.h"
#include "startup/project_ids.h"
#include "support/app_user_state.h"
#include "support/child_process.h"
#include "support/fake_runtime.h"
#include "support/packaged_app.h"
#include "support/page_play.h"
#include "support/scratch.h"
#include "support/standin_run.h"

namespace qh {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using test::FileAddress;
using test::RequestText;

// A step that posts without waiting: nothing is meant to answer.
std::string Post(const std::string& message) {
  return R"({"post": )" + json::Write(json::Value::String(message)) + "},\n";
}

std::string Navigate(const std::wstring& address) {
  return R"({"navigate": )" + json::Write(json::Value::String(std::wstring_view(address))) + "},\n";
}

size_t Count(const std::vector<std::wstring>& scripts, std::wstring_view fragment) {
  return test::ScriptsHolding(scripts, fragment);
}

// The packaged program on the stand-in engine: its page leads the browser to
// an HTML file on disk that is not one of the application's pages, which asks
// the bridge for everything it can; then back on the application's own pages.
TEST(PageTrustProgramTest, APageOnDiskOutsideTheStoreGetsNothingAndTheAppsOwnPagesEverything) {
  test::ScopedAppUserState state(NewGuidString());
  test::FakeRuntime runtime;
  test::ScratchFolder folder;
  test::ScratchRegistryKey key;
  const std::string json = test::ProjectJson("Trust", state.guid());
  test::TestApplication app{
      json, {{L"index.html", "<title>Home</title>"}, {L"second.html", "<title>Second</title>"}}, {}};
  const fs::path program = test::PackTestApplication(folder.path() / L"package", L"program.exe", app);
  const fs::path outside = folder.path() / L"outside" / L"other.html";
  fs::create_directories(outside.parent_path());
  std::ofstream(outside, std::ios::binary) << "<title>Other</title>";
  const fs::path shellFile = folder.path() / L"outside" / L"shell.txt";
  const fs::path writtenFile = folder.path() / L"outside" / L"written.txt";

  const std::string home =
      test::PostStep(RequestText("web.window.getTitle", "own1")) + Navigate(FileAddress(outside));
  const std::string stranger =
      Post(RequestText("web.shell.command", "s1", {{"command", L"cmd /c echo x> \"" + shellFile.wstring() + L"\""}})) +
      Post(RequestText("web.files.writeTextFile", "f1", {{"filePath", writtenFile.wstring()}, {"contents", L"x"}})) +
      Post(RequestText("web.registry.writeValue", "r1", {{"key", key.path()}, {"name", L"n"}, {"value", L"x"}})) +
      Post(RequestText("web.window.getTitle", "t1")) + Post("web.events.triggerCloseQuery") +
      Navigate(L"file:///second.html");
  // The page leaves while its request waits for its turn: the about box it
  // asked for does not open over the next page, nor does its reply reach it.
  const std::string second = Navigate(L"file:///index.html?again=1") + Post(RequestText("web.app.showAbout", "late"));
  const std::string again = test::PostStep(RequestText("web.window.getTitle", "own2")) + Post("web.app.close");
  test::WritePageScript(folder.path(),
                        test::PageScript({test::PageEntry("index.html", home), test::PageEntry("other.html", stranger),
                                          test::PageEntry("second.html", second), test::PageEntry("again=1", again)}));
  {
    test::ChildProcess child(program, {}, test::StandinProgramEnvironment(folder.path()));
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.WaitForExit(60s), std::optional<unsigned long>(0));
  }
  const std::vector<std::wstring> scripts = test::RecordScripts(folder.path() / L"record.jsonl");
  for (const json::Value& line : test::RecordLines(folder.path() / L"record.jsonl", "scriptTimeout"))
    ADD_FAILURE() << json::Write(line);
  std::vector<std::wstring> completed;
  for (const json::Value& line : test::RecordLines(folder.path() / L"record.jsonl", "navigationCompleted"))
    completed.push_back(test::RecordMember(line, "uri"));
  ASSERT_EQ(completed.size(), 4u);
  EXPECT_EQ(completed[1], FileAddress(outside));

  // The stranger: nothing ran, nothing was written, nothing answered.
  EXPECT_FALSE(fs::exists(shellFile));
  EXPECT_FALSE(fs::exists(writtenFile));
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.path().c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS) {
    EXPECT_NE(RegQueryValueExW(opened, L"n", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    RegCloseKey(opened);
  }
  for (const wchar_t* callback : {L"window.s1(", L"window.f1(", L"window.r1(", L"window.t1(", L"onCloseQuery()"})
    EXPECT_EQ(Count(scripts, callback), 0u) << WideToUtf8(callback);
  // Nor did the project's own scripts run in it: once per page of the application.
  EXPECT_EQ(Count(scripts, L"// Code injected before virtual </body> tag"), 3u);
  EXPECT_EQ(Count(scripts, L"function showAbout()"), 3u);

  // The application's own pages are answered as ever; the late reply is not
  // run in the page that came after the one that asked.
  EXPECT_EQ(Count(scripts, L"window.own1("), 1u);
  EXPECT_EQ(Count(scripts, L"window.own2("), 1u);
  EXPECT_EQ(Count(scripts, L"window.late("), 0u);
  const std::wstring log = test::ProgramLog(folder.path());
  EXPECT_EQ(Count({log}, L"MODALFORM: "), 0u) << "the about box was shown";
  EXPECT_NE(log.find(L"not one of the application's pages: " + FileAddress(outside)), std::wstring::npos);
  EXPECT_NE(log.find(L"Reply dropped: the page that asked has been left"), std::wstring::npos);
}

}  // namespace
}  // namespace qh
