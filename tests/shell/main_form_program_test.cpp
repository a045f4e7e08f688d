#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "common/json.h"
#include "common/text.h"
#include "common/text_file.h"
#include "startup/project_ids.h"
#include "support/child_process.h"
#include "support/fake_runtime.h"
#include "support/packaged_app.h"
#include "support/scratch.h"

namespace qh {
namespace {

using namespace std::chrono_literals;

// The real program, packaged with the packer, on the stand-in engine: what it
// did is read back from the engine's record; the page's steps come from the
// engine's page script.
class MainFormProgramTest : public testing::Test {
protected:
  std::filesystem::path Package(const std::string& title) {
    std::string json = R"({"project":{"appTitle":"Program test","guid":")" + WideToUtf8(NewGuidString()) +
                       R"(","contentHash":" k3y ","homePage":"index.html","window":{"title":)" + title +
                       R"(},"browser":{"javascript":"window.projectScript = 1;"},"requireInternet":false}})";
    test::TestApplication app{json,
                              {{L"index.html", "<title>Home</title><p>home</p>"}, {L"app.js", "let answer = 42;"}},
                              {L"*.js"}};
    return test::PackTestApplication(folder_.path() / L"package", L"program.exe", app);
  }

  // Runs the program until it ends by itself; its exit code.
  std::optional<unsigned long> Run(const std::filesystem::path& program, const std::string& pageScript) {
    std::ofstream(folder_.path() / L"page.json", std::ios::binary) << pageScript;
    std::vector<std::pair<std::wstring, std::wstring>> environment = {
        {L"QH_LOG_FILE", (folder_.path() / L"program.log").wstring()},
        {L"QH_TEST_DIALOGS", L"1"},
        {L"LOCALAPPDATA", folder_.str()},
        {L"QUILLHAVEN_STANDIN_RECORD", (folder_.path() / L"record.jsonl").wstring()},
        {L"QUILLHAVEN_STANDIN_SCRIPT", (folder_.path() / L"page.json").wstring()},
    };
    test::ChildProcess child(program, {}, environment);
    EXPECT_TRUE(child.started());
    return child.WaitForExit(30s);
  }

  // The record's lines of one event.
  std::vector<json::Value> Lines(std::string_view event) const {
    std::vector<json::Value> lines;
    std::ifstream record(folder_.path() / L"record.jsonl");
    for (std::string line; std::getline(record, line);) {
      auto value = json::Parse(line);
      if (value && value->Find("event") && value->Find("event")->Text() == event) lines.push_back(*value);
    }
    return lines;
  }

  static std::wstring Member(const json::Value& line, const char* name) {
    const json::Value* member = line.Find(name);
    return member ? member->WideText() : L"<missing>";
  }

  test::FakeRuntime runtime_;
  test::ScratchFolder folder_;
};

TEST_F(MainFormProgramTest, StartsServesAnswersThePageAndClosesOnRequest) {
  auto program = Package(R"("Say \"hi\" \\ there")");
  // The page asks for its window's title and an enciphered script, fires the
  // close query, then closes the window.
  std::string page = R"page([{"match": "index.html", "steps": [
    {"raise": "WebResourceRequested", "args": {"uri": "file:///app.js"}},
    {"post": "{\"type\":\"web.window.getTitle\",\"callbackId\":\"cb1\"}"},
    {"waitScript": "window.cb1(", "timeoutMs": 10000},
    {"postJson": {"type": "web.window.getTitle", "callbackId": "cb2"}},
    {"post": "web.events.triggerCloseQuery"},
    {"waitScript": "onCloseQuery()", "timeoutMs": 10000},
    {"post": "web.app.close"}
  ]}])page";
  EXPECT_EQ(Run(program, page), std::optional<unsigned long>(0));

  std::vector<json::Value> environment = Lines("environment");
  ASSERT_EQ(environment.size(), 1u);
  EXPECT_TRUE(Member(environment[0], "userDataFolder").ends_with(L"\\EdgeCache"));
  EXPECT_TRUE(StartsWith(Member(environment[0], "userDataFolder"), folder_.str()))
      << WideToUtf8(Member(environment[0], "userDataFolder"));

  std::vector<json::Value> scripts = Lines("documentScript");
  ASSERT_EQ(scripts.size(), 1u);
  std::wstring script = Member(scripts[0], "text");
  EXPECT_NE(script.find(L"window.web"), std::wstring::npos);
  EXPECT_TRUE(script.ends_with(L"\r\nwindow.projectScript = 1;\r\n"));

  std::vector<json::Value> filters = Lines("filter");
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(Member(filters[0], "uri"), L"file:///*");
  EXPECT_EQ(Member(filters[0], "sourceKinds"), L"4294967295");

  std::vector<json::Value> navigations = Lines("navigate");
  ASSERT_FALSE(navigations.empty());
  EXPECT_EQ(Member(navigations[0], "uri"), L"file:///index.html");

  std::vector<std::pair<std::wstring, std::wstring>> resources;
  for (const json::Value& line : Lines("resource"))
    resources.push_back({Member(line, "uri"), Member(line, "status") + L" " + Member(line, "length")});
  std::vector<std::pair<std::wstring, std::wstring>> expected = {{L"file:///index.html", L"200 30"},
                                                                 {L"file:///app.js", L"200 16"}};
  EXPECT_EQ(resources, expected);

  std::vector<std::wstring> executed;
  for (const json::Value& line : Lines("script")) executed.push_back(Member(line, "text"));
  // One reply to the string request; the JSON value is no request and gets none.
  EXPECT_EQ(std::count(executed.begin(), executed.end(), L"window.cb1(\"Say \\\"hi\\\" \\\\ there\");"), 1);
  for (const std::wstring& text : executed) EXPECT_EQ(text.find(L"cb2"), std::wstring::npos);
  EXPECT_TRUE(std::any_of(executed.begin(), executed.end(), [](const std::wstring& text) {
    return text.find(L"window.web.events.onCloseQuery();") != std::wstring::npos;
  }));
  EXPECT_TRUE(Lines("scriptTimeout").empty());
}

}  // namespace
}  // namespace qh
