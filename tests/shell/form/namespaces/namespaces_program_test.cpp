#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/json.h"
#include "common/text.h"
#include "startup/project_ids.h"
#include "support/app_user_state.h"
#include "support/child_process.h"
#include "support/exclusive_resource.h"
#include "support/fake_runtime.h"
#include "support/keyboard.h"
#include "support/packaged_app.h"
#include "support/page_play.h"
#include "support/pump.h"
#include "support/scratch.h"
#include "support/standin_run.h"
#include "common/text_file.h"

namespace qh {
namespace {

using namespace std::chrono_literals;

constexpr const char* kClose = R"({"post": "web.app.close"},)";

// The packaged program on the stand-in engine: what the page asked one run is
// still there the next, on disk, in the registry; a global hotkey reaches the
// page; a style switch starts the program again.
class NamespacesProgramTest : public testing::Test {
protected:
  NamespacesProgramTest() {
    std::string json = test::ProjectJson("Namespaces", state_.guid());
    test::TestApplication app{
        json, {{L"index.html", "<title>Home</title><p>home</p>"}, {L"styled.html", "<title>Styled</title>"}}, {}};
    program_ = test::PackTestApplication(folder_.path() / L"package", L"program.exe", app);
  }

  // Without the launch seam a restart starts the program again for real; the
  // new process inherits all of this, the record and the page script too.
  std::vector<std::pair<std::wstring, std::wstring>> Environment(bool launchSeam = true) const {
    std::vector<std::pair<std::wstring, std::wstring>> environment = test::StandinProgramEnvironment(folder_.path());
    if (!launchSeam) std::erase_if(environment, [](const auto& variable) { return variable.first == L"QH_TEST_LAUNCH"; });
    return environment;
  }

  // The page's steps for these requests: each posted, then its answer awaited.
  static std::string Steps(const std::vector<std::string>& requests) {
    std::string steps;
    for (const std::string& request : requests) steps += test::PostStep(request);
    return steps;
  }

  static std::string WaitFor(std::wstring_view fragment, int timeoutMs) {
    return test::WaitScriptStep(WideToUtf8(fragment), timeoutMs);
  }

  // A fresh record, and the page script the next run plays: for each entry,
  // the text the completed address holds and the steps it plays then.
  void WritePage(std::initializer_list<std::pair<std::string_view, std::string>> entries) const {
    std::vector<std::string> page;
    for (const auto& [match, steps] : entries) page.push_back(test::PageEntry(match, steps));
    std::filesystem::remove(folder_.path() / L"record.jsonl");
    test::WritePageScript(folder_.path(), test::PageScript(page));
  }

  // The program run once with these requests; the texts it ran in the page.
  std::vector<std::wstring> Run(const std::vector<std::string>& requests) {
    return test::PlayPage(program_, folder_.path(), Steps(requests));
  }

  // The record's lines of one event, each as its text or address (else the whole line).
  std::vector<std::wstring> Lines(std::string_view event) const {
    std::vector<std::wstring> lines;
    for (const json::Value& line : test::RecordLines(folder_.path() / L"record.jsonl", event)) {
      const json::Value* main = line.Find("text") ? line.Find("text") : line.Find("uri");
      lines.push_back(main ? main->WideText() : Utf8ToWide(json::Write(line)));
    }
    return lines;
  }

  // The one file of this name under the data folder's tree.
  std::string DataFile(std::wstring_view name) const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path() / L"Hollisford"))
      if (entry.path().filename() == name) return ReadFileBytes(entry.path()).value_or("(missing)");
    return "(missing)";
  }

  static std::string Request(const char* type, const char* callbackId,
                             std::initializer_list<std::pair<const char*, std::wstring>> members) {
    return test::RequestText(type, callbackId, members);
  }
  static bool Ran(const std::vector<std::wstring>& scripts, const std::wstring& text) {
    return test::HasScript(scripts, text);
  }

  test::ScopedAppUserState state_{NewGuidString()};
  test::FakeRuntime runtime_;
  test::ScratchFolder folder_;
  test::ScratchRegistryKey key_;
  std::filesystem::path program_;
};

TEST_F(NamespacesProgramTest, StorageVariablesRegistryAndHotkeyAcrossTwoRuns) {
  test::ExclusiveHotkeys hotkeys;  // the packaged program registers one
  const std::wstring variablesFile = (folder_.path() / L"vars.txt").wstring();
  const std::vector<std::wstring> first = Run({
      Request("web.storage.set", "s1", {{"key", L"k"}, {"value", L"v\"1"}}),
      Request("web.storage.writeFile", "s2", {{"name", L"notes.txt"}, {"content", L"a\r\nb"}}),
      Request("web.variables.setVar", "v1", {{"varName", L"a"}, {"varValue", L"1"}}),
      Request("web.variables.saveVariables", "v2", {{"fileName", variablesFile}}),
      Request("web.registry.writeValue", "r1", {{"key", key_.path()}, {"name", L"n"}, {"value", L"x"}}),
      Request("web.hotkey.register", "h1", {{"key", L"f5"}, {"modifiers", L"ctrl+shift"}, {"id", L"1"}}),
      // The style the next start applies.
      Request("web.storage.writeFile", "s3", {{"name", L"vcltheme.txt"}, {"content", L"Amber Dusk"}}),
  });
  EXPECT_TRUE(Ran(first, L"window.s1(true, \"\");"));
  EXPECT_TRUE(Ran(first, L"window.s2(true, \"\");"));
  EXPECT_TRUE(Ran(first, L"window.v1(true);"));
  EXPECT_TRUE(Ran(first, L"window.v2(true, \"1 variables saved\");"));
  EXPECT_TRUE(Ran(first, L"window.r1(true, true);"));
  EXPECT_TRUE(Ran(first, L"window.h1(true, \"\");"));
  EXPECT_EQ(DataFile(L"storage.json"), "\xEF\xBB\xBF{\"k\":\"v\\\"1\"}");
  EXPECT_EQ(DataFile(L"notes.txt"), "\xEF\xBB\xBF" "a\r\nb");

  const std::vector<std::wstring> second = Run({
      Request("web.storage.get", "g1", {{"key", L"k"}}),
      Request("web.storage.readFile", "g2", {{"name", L"notes.txt"}}),
      Request("web.variables.loadVariables", "v3", {{"fileName", variablesFile}}),
      Request("web.variables.getVar", "v4", {{"varName", L"a"}}),
      Request("web.registry.readValue", "r2", {{"key", key_.path()}, {"name", L"n"}}),
      Request("web.styles.getStyle", "y1", {}),
      Request("web.styles.setStyle", "y2", {{"styleName", L"charcoal dark slate"}}),
  });
  EXPECT_TRUE(Ran(second, L"window.g1(\"v\\\"1\");"));
  EXPECT_TRUE(Ran(second, L"window.g2(\"a\\nb\");"));
  EXPECT_TRUE(Ran(second, L"window.v3(true, \"1 variables loaded\");"));
  EXPECT_TRUE(Ran(second, L"window.v4(\"1\");"));
  EXPECT_TRUE(Ran(second, L"window.r2(true, \"x\");"));
  EXPECT_TRUE(Ran(second, L"window.y1(\"Amber Dusk\");"));
  // The switch answers with the name as sent, then asks for the restart with the page's address.
  EXPECT_TRUE(Ran(second, L"window.y2(\"charcoal dark slate\");"));
  std::ifstream log(folder_.path() / L"program.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("--STYLE \"CHARCOAL DARK SLATE\" --URL \"file:///index.html\""), std::string::npos) << text;
}

// A name of two million dots (a 2 MB request) is cleaned in one pass: its
// answer comes within the page's wait, and the window answers the next request.
// Erased a pair at a time, it held the window for about a minute.
TEST_F(NamespacesProgramTest, AStorageNameOfTwoMillionDotsIsAnsweredAtOnce) {
  const std::wstring dots(2'000'000, L'.');
  const std::vector<std::wstring> scripts = Run({
      Request("web.storage.writeFile", "w1", {{"name", dots}, {"content", L"x"}}),
      Request("web.storage.writeFile", "w2", {{"name", L"n" + dots + L"ote.txt"}, {"content", L"y"}}),
      Request("web.storage.readFile", "r1", {{"name", L"note.txt"}}),
  });
  EXPECT_TRUE(Ran(scripts, L"window.w1(false, \"File name cannot be empty\");"));
  EXPECT_TRUE(Ran(scripts, L"window.w2(true, \"\");"));
  EXPECT_TRUE(Ran(scripts, L"window.r1(\"y\");"));
  EXPECT_EQ(Lines("scriptTimeout"), std::vector<std::wstring>{});
}

// The packaged program refuses to delete a key right under the user's root,
// which would take every program's settings with it; the key stays. The test's
// own key at the top stands for "Software".
TEST_F(NamespacesProgramTest, RegistryDeleteKeyRefusesAKeyRightUnderTheRoot) {
  const test::ScratchRegistryKey topKey(L"");
  const std::wstring& top = topKey.path();
  const DWORD number = 1;
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, (top + L"\\settings").c_str(), L"v", REG_DWORD, &number,
                            sizeof(number)),
            ERROR_SUCCESS);
  const std::vector<std::wstring> scripts = Run({
      Request("web.registry.deleteKey", "d1", {{"key", top}}),
      Request("web.registry.deleteKey", "d2", {{"key", top + L"\\"}}),
  });
  const std::wstring refused = L"(false, \"Cannot delete a key right under the root key\");";
  EXPECT_TRUE(Ran(scripts, L"window.d1" + refused));
  EXPECT_TRUE(Ran(scripts, L"window.d2" + refused));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (top + L"\\settings").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

// The page registers a global hotkey, the combination is pressed from another
// process (this one), and the page hears of it through its event.
TEST_F(NamespacesProgramTest, GlobalHotkeyReachesThePage) {
  test::ExclusiveHotkeys hotkeys;
  test::ExclusiveKeyboard keyboard;
  const std::wstring pressed =
      L"if (web && web.events && typeof web.events.onHotkey === \"function\") web.events.onHotkey(4);";
  const std::string registration =
      Request("web.hotkey.register", "h1", {{"key", L"f5"}, {"modifiers", L"ctrl+shift"}, {"id", L"4"}});
  WritePage({{"index.html", Steps({registration}) + WaitFor(pressed, 30000) + kClose}});
  test::ChildProcess child(program_, {}, Environment());
  ASSERT_TRUE(child.started());
  // Pressed before the window holds the combination, the keys would go nowhere.
  ASSERT_TRUE(test::PumpUntil([&] { return Ran(Lines("script"), L"window.h1(true, \"\");"); }, 30s));
  test::PressKeys({VK_CONTROL, VK_SHIFT, VK_F5});
  EXPECT_EQ(child.WaitForExit(60s), std::optional<unsigned long>(0));
  EXPECT_TRUE(Ran(Lines("script"), pressed));
  EXPECT_EQ(Lines("scriptTimeout"), std::vector<std::wstring>{});
}

// The page switches the style and the program starts itself again for real,
// on the page's address (a quote in it); the new process shows the new style.
// The first run switches on the second page, where the home page sent it; the
// new process opens that page directly, so only the second page's steps play
// there: it asks for the style and does not switch again.
TEST_F(NamespacesProgramTest, StyleSwitchStartsTheProgramAgain) {
  test::ScopedProgramEnd restarted(program_);
  const std::wstring address = L"file:///styled.html?say=\"hi\"";
  const std::string home =
      R"({"navigate": )" + json::Write(json::Value::String(std::wstring_view(address))) + "},\n" +
      WaitFor(L"// Code injected before virtual </body> tag", 10000) +
      Steps({Request("web.styles.getStyle", "y0", {}),
             Request("web.styles.setStyle", "y2", {{"styleName", L"amber dusk"}})}) +
      // The restart ends this run before its wait does: the second page's
      // steps queued behind it never play here.
      WaitFor(L"(never run)", 120000);
  WritePage({{"index.html", home}, {"styled.html", Steps({Request("web.styles.getStyle", "y1", {})})}});
  test::ChildProcess first(program_, {}, Environment(/*launchSeam=*/false));
  ASSERT_TRUE(first.started());
  EXPECT_EQ(first.WaitForExit(60s), std::optional<unsigned long>(0));
  // A third start would mean the switch went on restarting: stop waiting then.
  test::PumpUntil(
      [&] {
        const std::vector<std::wstring> scripts = Lines("script");
        return std::any_of(scripts.begin(), scripts.end(), [](const std::wstring& text) {
          return text.starts_with(L"window.y1(");
        }) || Lines("environment").size() > 2;
      },
      60s);
  ASSERT_EQ(Lines("environment").size(), 2u);
  ASSERT_TRUE(Ran(Lines("script"), L"window.y1(\"Amber Dusk\");"));

  std::vector<UniqueHandle> second = test::ProcessesOf(program_);
  ASSERT_EQ(second.size(), 1u);
  HWND window = test::MainWindowOf(program_);
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_EQ(WaitForSingleObject(second[0].get(), 30000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(second[0].get(), &code);
  EXPECT_EQ(code, 0u);

  const std::vector<std::wstring> scripts = Lines("script");
  EXPECT_TRUE(Ran(scripts, L"window.y0(\"Charcoal Dark Slate\");"));
  EXPECT_TRUE(Ran(scripts, L"window.y2(\"amber dusk\");"));
  // The host opened the home page in the first run, the address whole in the second.
  EXPECT_EQ(Lines("navigate"), (std::vector<std::wstring>{L"file:///index.html", address}));
  EXPECT_EQ(Lines("scriptTimeout"), std::vector<std::wstring>{});
}

}  // namespace
}  // namespace qh
