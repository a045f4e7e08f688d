// The packaged program on the stand-in engine: the page's policies as the
// engine's record shows them, a second instance's file, and what closing from
// the window menu leaves for the next start.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/json.h"
#include "common/text.h"
#include "shell/run_at_startup.h"
#include "shell/user_settings.h"
#include "startup/app_instance.h"
#include "startup/project_ids.h"
#include "startup/user_registry.h"
#include "support/app_user_state.h"
#include "support/child_process.h"
#include "support/fake_runtime.h"
#include "support/packaged_app.h"
#include "support/pump.h"
#include "support/scratch.h"
#include "support/standin_run.h"

namespace qh {
namespace {

using namespace std::chrono_literals;
using test::RecordMember;

class MainWindowProgramTest : public testing::Test {
protected:
  std::filesystem::path Package(const std::string& ui = R"({"useTrayIcon":"false"})",
                                const std::string& userData = "false") {
    std::string json = R"({"project":{"appTitle":"Window test","guid":")" + WideToUtf8(guid_) +
                       R"(","homePage":"index.html","titleType":"2","window":{"title":"Quill"},"ui":)" + ui +
                       R"(,"browser":{"contextmenu":"0","javascript3":"window.afterBody = 1;","delUserDataFolder":")" + userData +
                       R"("},)"
                       R"("advanced":{"popupAction":"1","minToTrayOnClose":"false","startupBehavior":"3"},)"
                       R"("compiler":{"oneInstance":"True"},"requireInternet":false}})";
    test::TestApplication app{json, {{L"index.html", "<title>Home</title><p>home</p>"}}, {}};
    return test::PackTestApplication(folder_.path() / L"package", L"window test.exe", app);
  }

  std::vector<std::pair<std::wstring, std::wstring>> Environment() const {
    return test::StandinProgramEnvironment(folder_.path());
  }

  std::vector<json::Value> Lines(std::string_view event) const {
    return test::RecordLines(folder_.path() / L"record.jsonl", event);
  }

  test::FakeRuntime runtime_;
  test::ScratchFolder folder_;
  std::wstring guid_ = NewGuidString();
  test::ScopedAppUserState userState_{guid_};
};

TEST_F(MainWindowProgramTest, FollowsThePagePoliciesTakesAHandOverAndLeavesItsSettings) {
  auto program = Package();
  std::ofstream(folder_.path() / L"page.json", std::ios::binary) << R"page([{"match": "index.html", "steps": [
    {"raise": "DocumentTitleChanged", "args": {"title": "Page"}},
    {"raise": "NewWindowRequested", "args": {"uri": "https://example.org/popup"}},
    {"raise": "ContextMenuRequested", "args": {"x": 1, "y": 1, "items": ["copy", "inspectElement"]}},
    {"raise": "PermissionRequested", "args": {"kind": 1}},
    {"raise": "AcceleratorKeyPressed", "args": {"kind": 0, "virtualKey": 73, "modifiers": "ctrl+shift"}}
  ]}])page";
  test::ChildProcess first(program, {}, Environment());
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(test::PumpUntil([&] { return !Lines("acceleratorKey").empty(); }, 30s));

  // A second instance hands its file over and ends.
  test::ChildProcess second(program, {L"C:\\Data\\a \"b\".txt"}, Environment());
  EXPECT_EQ(second.WaitForExit(30s), std::optional<unsigned long>(0));
  auto handedOver = [&] {
    for (const json::Value& line : Lines("script"))
      if (RecordMember(line, "text") == L"openFileByPath(\"C:\\\\Data\\\\a \\\"b\\\".txt\");") return true;
    return false;
  };
  EXPECT_TRUE(test::PumpUntil(handedOver, 10s));

  HWND window = FindWindowW(BuildAppInstanceIdFor(program.wstring()).c_str(), nullptr);
  ASSERT_NE(window, nullptr);
  wchar_t caption[64] = {};
  GetWindowTextW(window, caption, 64);
  EXPECT_STREQ(caption, L"Quill : Page");
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(first.WaitForExit(30s), std::optional<unsigned long>(0));

  std::vector<json::Value> newWindows = Lines("newWindow");
  ASSERT_EQ(newWindows.size(), 1u);
  EXPECT_EQ(RecordMember(newWindows[0], "outcome"), L"handled");
  std::vector<json::Value> menus = Lines("contextMenu");
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(RecordMember(menus[0], "handled"), L"true");
  std::vector<json::Value> permissions = Lines("permission");
  ASSERT_EQ(permissions.size(), 1u);
  EXPECT_EQ(RecordMember(permissions[0], "state"), L"1");
  EXPECT_EQ(RecordMember(Lines("acceleratorKey")[0], "handled"), L"true");
  bool afterBody = false;
  for (const json::Value& line : Lines("script"))
    afterBody |= RecordMember(line, "text") == L"window.afterBody = 1;\r\n// Code injected before virtual </body> tag\r\n";
  EXPECT_TRUE(afterBody);

  std::wstring settings = userState_.settingsKey() + L"\\Settings";
  EXPECT_EQ(RegReadString(settings, L"popPos", L""), L"epTop");
  EXPECT_TRUE(RegReadBool(settings, L"AutoRunAtStartup", false));
  EXPECT_TRUE(RegReadOptionalInteger(settings + L"\\FormPosition", L"Width").has_value());
  EXPECT_EQ(RegReadString(kRunKeyPath, guid_, L""), L"\"" + program.wstring() + L"\"");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / guid_));
  std::ifstream log(folder_.path() / L"program.log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("MESSAGEBOX"), std::string::npos) << text;
}

TEST_F(MainWindowProgramTest, AWindowStartedInTheTrayComesUpForASecondInstance) {
  auto program = Package(R"({"useTrayIcon":"true"})");
  RegWriteBool(userState_.settingsKey() + L"\\Settings", L"StartMin", true);
  std::ofstream(folder_.path() / L"page.json", std::ios::binary) << "[]";
  test::ChildProcess first(program, {}, Environment());
  ASSERT_TRUE(first.started());
  std::wstring className = BuildAppInstanceIdFor(program.wstring());
  HWND window = nullptr;
  ASSERT_TRUE(test::PumpUntil([&] { return (window = FindWindowW(className.c_str(), nullptr)) != nullptr; }, 30s));
  test::PumpFor(500ms);
  EXPECT_FALSE(IsWindowVisible(window));

  test::ChildProcess second(program, {}, Environment());
  EXPECT_EQ(second.WaitForExit(30s), std::optional<unsigned long>(0));
  EXPECT_TRUE(test::PumpUntil([&] { return IsWindowVisible(window) != FALSE; }, 10s));
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(first.WaitForExit(30s), std::optional<unsigned long>(0));
}

// The page closes the window and the user data go with it: the browser is
// taken down outside the page's message.
TEST_F(MainWindowProgramTest, ThePagesCloseDeletesTheUserData) {
  auto program = Package(R"({"useTrayIcon":"false"})", "true");
  std::ofstream(folder_.path() / L"page.json", std::ios::binary)
      << R"page([{"match": "index.html", "steps": [{"post": "web.app.close"}]}])page";
  test::ChildProcess child(program, {}, Environment());
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.WaitForExit(30s), std::optional<unsigned long>(0));
  std::vector<json::Value> environment = Lines("environment");
  ASSERT_EQ(environment.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(RecordMember(environment[0], "userDataFolder")));
}

// A program restarted with another style holds the one-instance mutex: a
// later instance hands its file over to it.
TEST_F(MainWindowProgramTest, ARestartedProgramStillTakesTheHandOver) {
  auto program = Package();
  std::ofstream(folder_.path() / L"page.json", std::ios::binary) << "[]";
  test::ChildProcess restarted(program, {L"--STYLE", L"HARBOUR MIST", L"--URL", L"file:///index.html"},
                               Environment());
  ASSERT_TRUE(restarted.started());
  std::wstring className = BuildAppInstanceIdFor(program.wstring());
  HWND window = nullptr;
  ASSERT_TRUE(test::PumpUntil([&] { return (window = FindWindowW(className.c_str(), nullptr)) != nullptr; }, 30s));
  test::ChildProcess second(program, {L"C:\\later.txt"}, Environment());
  EXPECT_EQ(second.WaitForExit(30s), std::optional<unsigned long>(0));
  EXPECT_TRUE(test::PumpUntil(
      [&] {
        for (const json::Value& line : Lines("script"))
          if (RecordMember(line, "text") == L"openFileByPath(\"C:\\\\later.txt\");") return true;
        return false;
      },
      15s));
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(restarted.WaitForExit(30s), std::optional<unsigned long>(0));
}

}  // namespace
}  // namespace qh
