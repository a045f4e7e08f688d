/*
 * Checks the style resources carried in the runtime executable and the "web.styles" bridge
 * requests that report, switch and load styles. The executable is loaded only as a resource
 * module, so its style texts can be listed and parsed, and StyleColorsLiteral is checked for the
 * JSON object of colours it builds. The switching tests go through the process-wide ui::Styles()
 * manager. Their fixture records the style it found and restores it afterwards, and swaps restarts
 * for a recorder that keeps the argument lists a restart would have been given.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/form/namespaces/restart_request.h"
#include "shell/form/namespaces/style_answers.h"
#include "bridge/escaping.h"
#include "bridge_requests.h"
#include "common/text.h"
#include "support/scratch.h"
#include "ui/style.h"
#include "ui/style_manager.h"

namespace qh::bridge {
namespace {

using test::Answer;
using test::Request;

// The runtime executable, loaded for its resources only.
class RuntimeResources {
public:
  // The data-file and image-resource flags map the file for its resources without running its
  // code.
  RuntimeResources()
      : module_(LoadLibraryExW((qh::test::ProgramFolder() / L"quillhaven.exe").c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~RuntimeResources() {
    // Frees only a module that loaded, since a failed load leaves module_ null.
    if (module_) FreeLibrary(module_);
  }
  HMODULE get() const { return module_; }

private:
  HMODULE module_;
};

TEST(StylesTest, TheRuntimeCarriesItsStylesInAlphabeticalOrder) {
  const RuntimeResources runtime;
  ASSERT_TRUE(runtime.get());
  // The names come back in upper case and sorted.
  EXPECT_EQ(StyleResourceNames(runtime.get()),
            (std::vector<std::wstring>{L"AMBER DUSK", L"CHARCOAL DARK SLATE", L"HARBOUR MIST", L"SAGE MEADOW"}));
  // A module without styles lists none.
  EXPECT_TRUE(StyleResourceNames(GetModuleHandleW(L"kernel32.dll")).empty());
}

// The colours as resources/styles/charcoal-dark-slate.qhstyle gives them.
TEST(StylesTest, ColorsOfCharcoalDarkSlate) {
  const RuntimeResources runtime;
  // Looks the style up by its name under the manager's own resource type.
  HRSRC found = FindResourceW(runtime.get(), L"CHARCOAL DARK SLATE", ui::StyleManager::kResourceType);
  ASSERT_TRUE(found);
  // The resource's bytes are not terminated, so the length comes from SizeofResource.
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(runtime.get(), found)));
  const ui::Style style =
      ui::ParseStyle(Utf8ToWide(std::string_view(bytes, SizeofResource(runtime.get(), found))));
  // Colours are given as upper-case hex in key order, with styleName last.
  EXPECT_EQ(StyleColorsLiteral(style),
            L"{\"windowBackground\":\"#2B3035\",\"panelBackground\":\"#343A40\",\"windowText\":\"#E4E7EA\","
            L"\"windowTextDisabled\":\"#7D858C\",\"buttonFace\":\"#3D444B\",\"buttonText\":\"#E4E7EA\","
            L"\"buttonTextDisabled\":\"#7D858C\",\"buttonTextHot\":\"#FFFFFF\",\"buttonTextPressed\":\"#FFFFFF\","
            L"\"editBackground\":\"#23272B\",\"editText\":\"#E4E7EA\",\"editTextDisabled\":\"#6C737A\","
            L"\"listItemNormal\":\"#D8DCE0\",\"listItemSelected\":\"#FFFFFF\",\"listItemHot\":\"#A9C7E8\","
            L"\"menuBackground\":\"#343A40\",\"menuText\":\"#E4E7EA\",\"menuTextHot\":\"#FFFFFF\","
            L"\"menuTextDisabled\":\"#6C737A\",\"menuAccent\":\"#4A5158\",\"categoryText\":\"#C5CBD1\","
            L"\"border\":\"#1E2226\",\"highlight\":\"#4F7CAC\",\"highlightText\":\"#FFFFFF\","
            L"\"styleName\":\"Charcoal Dark Slate\"}");
}

TEST(StylesTest, MenuAccentFallsBackToTheBorder) {
  std::wstring text = L"QHSTYLE 1\nName = No Accent\n";
  for (const ui::StyleColorKey& key : ui::StyleColorKeys())
    if (!key.optional) text += std::wstring(key.key) + (key.color == ui::StyleColor::Border ? L" = #0a0b0c\n" : L" = #000000\n");
  const std::wstring colors = StyleColorsLiteral(ui::ParseStyle(text));
  // The missing accent takes the border's colour, written in upper case.
  EXPECT_NE(colors.find(L"\"menuAccent\":\"#0A0B0C\""), std::wstring::npos) << colors;
  EXPECT_TRUE(colors.ends_with(L"\"styleName\":\"No Accent\"}")) << colors;
}

TEST(StylesTest, ActiveStyleThroughTheBridge) {
  EXPECT_EQ(Answer(Request("web.styles.getStyle")), L"window.cb(" + Quoted(ui::Styles().Active().Name()) + L");");
  // The test program carries the runtime's styles.
  EXPECT_EQ(Answer(Request("web.styles.listStyles")),
            L"window.cb([\"AMBER DUSK\",\"CHARCOAL DARK SLATE\",\"HARBOUR MIST\",\"SAGE MEADOW\"]);");
  const std::wstring colors = Answer(Request("web.styles.getStyleColors"));
  EXPECT_TRUE(colors.starts_with(L"window.cb({\"windowBackground\":\"#")) << colors;
  // Without a callback the request gives no answer.
  EXPECT_EQ(Answer(Request("web.styles.getStyle", {}, nullptr)), L"(none)");
}

// Switching styles leaves the process's style as it found it.
class StyleSwitchTest : public ::testing::Test {
protected:
  // Restores the style found at construction, even when a test fails part way.
  ~StyleSwitchTest() override { ui::Styles().TrySetStyle(previous_); }

  // Initialised when the fixture is built, before any test body changes the style.
  std::wstring previous_ = ui::Styles().Active().Name();
  std::vector<std::vector<std::wstring>> restarts_;
  // Each would-be restart appends its arguments here instead of restarting the process.
  ScopedRestartRecorder recorder_{[this](const std::vector<std::wstring>& arguments) { restarts_.push_back(arguments); }};
};

TEST_F(StyleSwitchTest, SetStyle) {
  struct Case {
    std::wstring message;
    const wchar_t* reply;
    const wchar_t* active;  // nullptr: unchanged
  };
  // The name is matched without regard to case. The reply echoes it as sent, while the active name
  // keeps the style's own casing. An unknown name, a missing member, a name with a U+0000 inside
  // and a missing callback all leave the style unchanged.
  const Case cases[] = {
      {Request("web.styles.setStyle", {{"styleName", L"amber dusk"}}), L"window.cb(\"amber dusk\");", L"Amber Dusk"},
      {Request("web.styles.setStyle", {{"styleName", L"No Such Style"}}), L"window.cb(\"\");", nullptr},
      {Request("web.styles.setStyle", {}), L"window.cb(\"\");", nullptr},
      {Request("web.styles.setStyle", {{"styleName", std::wstring(L"AMBER DUSK\0x", 12)}}), L"window.cb(\"\");",
       nullptr},
      {Request("web.styles.setStyle", {{"styleName", L"amber dusk"}}, nullptr), L"(none)", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Each case starts from the original style, so an earlier success does not carry over.
    ui::Styles().TrySetStyle(previous_);
    restarts_.clear();
    EXPECT_EQ(Answer(c.message), c.reply);
    EXPECT_EQ(ui::Styles().Active().Name(), c.active ? c.active : previous_);
    // The restart is handed the style's resource name in upper case, followed by --URL with an
    // empty value.
    if (c.active)
      EXPECT_EQ(restarts_, (std::vector<std::vector<std::wstring>>{{L"--STYLE", L"AMBER DUSK", L"--URL", L""}}));
    else
      EXPECT_TRUE(restarts_.empty());
  }
}

TEST_F(StyleSwitchTest, LoadStyleFromFile) {
  const qh::test::ScratchFolder scratch;
  std::string text = "QHSTYLE 1\nName = Fresh From File\n";
  for (const ui::StyleColorKey& key : ui::StyleColorKeys())
    if (!key.optional) text += WideToUtf8(key.key) + " = #102030\n";
  const std::wstring fresh = scratch.Write(L"fresh.qhstyle", text).wstring();
  scratch.Write(L"again.qhstyle", text);
  const std::wstring broken = scratch.Write(L"broken.qhstyle", "not a style").wstring();
  struct Case {
    std::wstring path;
    const wchar_t* reply;
  };
  // A missing file, a folder, text that is not a style, an empty path and a path with a trailing
  // U+0000 are all refused.
  const Case cases[] = {
      {(scratch.path() / L"missing.qhstyle").wstring(), L"window.cb(false);"},
      {scratch.str(), L"window.cb(false);"},
      {broken, L"window.cb(false);"},
      {L"", L"window.cb(false);"},
      {fresh + std::wstring(1, L'\0'), L"window.cb(false);"},
      {fresh, L"window.cb(true);"},
      // The manager holds that style now.
      {(scratch.path() / L"again.qhstyle").wstring(), L"window.cb(false);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Answer(Request("web.styles.loadStyleFromFile", {{"filePath", c.path}})), c.reply);
  }
  EXPECT_EQ(ui::Styles().Active().Name(), L"Fresh From File");
  // Only the one successful load asked for a restart, and it carries the file's full path.
  EXPECT_EQ(restarts_, (std::vector<std::vector<std::wstring>>{{L"--STYLE-FILE", fresh, L"--URL", L""}}));
}

// The page's path goes through the bridge's one path resolution: a relative one
// counts from the program's folder, not from whatever the current folder is
// (here one holding a broken file of that name), and the restart is handed the
// full path; a device name is refused.
TEST_F(StyleSwitchTest, LoadStyleFromFileResolvesThePagesPath) {
  std::string text = "QHSTYLE 1\nName = Beside The Program\n";
  for (const ui::StyleColorKey& key : ui::StyleColorKeys())
    if (!key.optional) text += WideToUtf8(key.key) + " = #405060\n";
  // The process id in the name keeps it apart from files made by other processes.
  const std::wstring name = L"beside-" + std::to_wstring(GetCurrentProcessId()) + L".qhstyle";
  const std::filesystem::path beside = qh::test::ProgramFolder() / name;
  struct Removed {
    std::filesystem::path file;
    // Deletes the file beside the program when the test ends, even after a failed expectation.
    ~Removed() { std::filesystem::remove(file); }
  } removed{beside};
  std::ofstream(beside, std::ios::binary) << text;
  const qh::test::ScratchFolder current;
  current.Write(name, "not a style");
  std::wstring deviceReply, reply;
  {
    // The current folder changes only inside this block, and both requests are made while it holds
    // the broken file of the same name.
    const qh::test::ScopedCurrentFolder inCurrent(current.path());
    deviceReply = Answer(Request("web.styles.loadStyleFromFile", {{"filePath", L"NUL"}}));
    reply = Answer(Request("web.styles.loadStyleFromFile", {{"filePath", name}}));
  }
  EXPECT_EQ(deviceReply, L"window.cb(false);");
  // The relative name found the valid file beside the program, not the broken one in the current
  // folder.
  EXPECT_EQ(reply, L"window.cb(true);");
  EXPECT_EQ(restarts_, (std::vector<std::vector<std::wstring>>{{L"--STYLE-FILE", beside.wstring(), L"--URL", L""}}));
}

}  // namespace
}  // namespace qh::bridge
