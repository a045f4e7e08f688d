// The window and app namespaces through the dispatcher: the stand-in's page
// posts each request and the reply is read back from the scripts it ran.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "bridge/escaping.h"
#include "common/module_path.h"
#include "shell/form/main_form_fixture.h"
#include "shell/rules/form_position.h"
#include "startup/user_registry.h"
#include "ui/dpi.h"
#include "ui/menu.h"
#include "ui/tray_icon.h"

namespace qh {
namespace {

// Fixture that drives the form only through messages posted as if from the page. Each helper
// re-reads the executed-scripts list from State(), so a reply is found by its prefix
// "window.<callbackId>(" rather than by waiting for a callback.
class WindowNamespacesTest : public test::MainFormTest {
protected:
  // Subclasses override SetUp to call Start with command-line arguments; the default passes none.
  void SetUp() override { Start(); }
  // The process-wide flags the operations set go back to their start values.
  ~WindowNamespacesTest() override {
    MinimizeToTrayFlag = false;
    ReallyCloseFlag = false;
  }

  // Later tests compare against the state left here: a Normal window at left 100, top 100, 800 by
  // 600. An ASSERT failure inside this void helper returns only from Start, not from the test.
  void Start(std::vector<std::wstring> arguments = {}) {
    Create(std::move(arguments));
    // Gives the browser a page to load before ShowAndCreateBrowser is checked.
    form->FContentStore->Store(L"index.html", "<title>Home</title>");
    ASSERT_TRUE(ShowAndCreateBrowser());
    // Normal is set before SetBounds so the rectangle applies to a restored window.
    // FullScreenTwice and RequestsWithoutCallback expect exactly these numbers back.
    form->SetWindowState(ui::WindowState::Normal);
    form->SetBounds(100, 100, 800, 600);
  }

  // Each call rebuilds the whole list from a fresh State(). A missing "executedScripts" key gives
  // an empty vector rather than a failure.
  std::vector<std::wstring> Executed() {
    std::vector<std::wstring> scripts;
    const json::Value state = State();
    if (const json::Value* list = state.Find("executedScripts"))
      for (const json::Value& item : list->Items()) scripts.push_back(item.WideText());
    return scripts;
  }

  // Posts a request with a fresh callback and returns the statement that answered it.
  std::wstring Ask(const std::string& type, const std::string& members = "") {
    // Ids run cb1, cb2, … from asked_, so each reply prefix is unique. ApplicationQuestions reads
    // asked_ to rebuild the id of the request still in flight.
    const std::string id = "cb" + std::to_string(++asked_);
    // members is spliced in raw, so it must already be valid JSON member text. For example,
    // setTitle with "\"title\":null" as request 3 posts
    // {"type":"web.window.setTitle","callbackId":"cb3","title":null}.
    Post("{\"type\":\"" + type + "\",\"callbackId\":\"" + id + "\"" + (members.empty() ? "" : "," + members) + "}");
    const std::wstring start = L"window." + Utf8ToWide(id) + L"(";
    std::wstring reply;
    // The "(" in the prefix keeps cb1 from matching a reply to cb10. If several scripts match, the
    // last one seen is kept.
    test::PumpUntil([&] {
      for (const std::wstring& script : Executed())
        if (script.starts_with(start)) reply = script;
      return !reply.empty();
    });
    return reply;
  }
  // Strips the call wrapper from the reply. For example, "window.cb4(false, \"Unknown state:
  // x\");" gives "false, \"Unknown state: x\"": open is the first "(", and size - open - 3 drops
  // "(" and ");". Any other shape gives "<no reply>".
  std::wstring Arguments(const std::string& type, const std::string& members = "") {
    const std::wstring reply = Ask(type, members);
    const size_t open = reply.find(L'(');
    if (open == std::wstring::npos || !reply.ends_with(L");")) return L"<no reply>";
    return reply.substr(open + 1, reply.size() - open - 3);
  }

  void Post(const std::string& text) { control->PostWebMessageFromPage(-1, Utf8ToWide(text).c_str(), FALSE); }

  // Requests that get no reply are done once a later request is answered.
  void PostAndSettle(const std::string& text) {
    // The count is taken before posting so that only scripts run after this message are measured.
    const size_t before = Executed().size();
    Post(text);
    // Arguments blocks until the isFullScreen reply arrives, so by then the posted text has been
    // handled, as the comment above says.
    ASSERT_FALSE(Arguments("web.app.isFullScreen").empty());
    // Minus one removes the isFullScreen reply itself. For example, 10 scripts before and 11 after
    // gives 0: the posted message ran nothing.
    executedSinceSettle_ = Executed().size() - before - 1;
  }

  ui::Bounds Bounds() const { return form->GetBounds(); }

  // Meaningful only after PostAndSettle; RequestsWithoutCallbackChangeNothing checks it is 0 after
  // each full-screen message.
  size_t executedSinceSettle_ = 0;
  int asked_ = 0;
};

// The table runs in order and each getter reads what earlier setters left.
TEST_F(WindowNamespacesTest, WindowOperationsAndTheirFailureReplies) {
  struct Case {
    const char* type;
    const char* members;
    const wchar_t* reply;
  };
  // Worked values: a null height keeps 768 while width becomes 640. In "width":700,"top":"abc" the
  // bad top fails the whole request, so width stays 640. 4294967296 is 2^32, outside 32 bits.
  // "Maximized" fails while "maximized" works, so names are case-sensitive. A missing border
  // member is reported as an empty name.
  const Case cases[] = {
      {"web.window.setTitle", R"("title":"Say \"hi\" \\ C:\\x\r\nnext")", L"true"},
      {"web.window.getTitle", "", L"\"Say \\\"hi\\\" \\\\ C:\\\\x\\r\\nnext\""},
      {"web.window.setTitle", R"("title":null)", L"true"},
      {"web.window.getTitle", "", L"\"\""},
      {"web.window.setTitle", R"("title":{})", L"false"},
      {"web.window.setSize", R"("top":50,"left":100,"width":1024,"height":768)", L"true"},
      {"web.window.getSize", "", L"{\"top\": 50, \"left\": 100, \"width\": 1024, \"height\": 768}"},
      {"web.window.setSize", R"("width":640,"height":null)", L"true"},
      {"web.window.getSize", "", L"{\"top\": 50, \"left\": 100, \"width\": 640, \"height\": 768}"},
      // Anything unreadable or below one pixel fails before the window moves.
      {"web.window.setSize", R"("width":700,"top":"abc")", L"false"},
      {"web.window.setSize", R"("width":0,"left":5)", L"false"},
      {"web.window.setSize", R"("height":-3,"left":5)", L"false"},
      {"web.window.setSize", R"("width":4294967296,"left":5)", L"false"},
      {"web.window.setSize", R"("width":1.5)", L"false"},
      {"web.window.getSize", "", L"{\"top\": 50, \"left\": 100, \"width\": 640, \"height\": 768}"},
      {"web.window.getState", "", L"\"normal\""},
      {"web.window.setState", R"("state":"maximized")", L"true"},
      {"web.window.getState", "", L"\"maximized\""},
      {"web.window.setState", R"("state":"Maximized")", L"false, \"Unknown state: Maximized\""},
      {"web.window.setState", R"("state":"fullscreen")", L"false, \"Unknown state: fullscreen\""},
      {"web.window.getState", "", L"\"maximized\""},
      {"web.window.setState", R"("state":"normal")", L"true"},
      {"web.window.getBorder", "", L"\"sizeable\""},
      {"web.window.setBorder", R"("border":"sizetoolwindow")", L"true"},
      {"web.window.getBorder", "", L"\"sizetoolwindow\""},
      {"web.window.setBorder", R"("border":"thick")", L"false, \"Unknown border: thick\""},
      {"web.window.setBorder", "", L"false, \"Unknown border: \""},
      {"web.window.getBorder", "", L"\"sizetoolwindow\""},
      {"web.window.getRoundedCorners", "", L"\"default\""},
      {"web.window.setRoundedCorners", R"("corners":"small")", L"true"},
      {"web.window.getRoundedCorners", "", L"\"small\""},
      {"web.window.setRoundedCorners", R"("corners":"Off")", L"false, \"Unknown corner rounding: Off\""},
      {"web.window.getRoundedCorners", "", L"\"small\""},
  };
  // SCOPED_TRACE puts the request type and members into any failure message, since the cases share
  // one assertion.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.members);
    EXPECT_EQ(Arguments(c.type, c.members), c.reply);
  }
  // The form itself, not only the getter replies, keeps the last successful border and corner
  // setting.
  EXPECT_EQ(form->GetBorderStyle(), ui::BorderStyle::SizeToolWin);
  EXPECT_EQ(form->RoundedCorners(), rcSmall);
}

// Any 32-bit numbers the page sends give a window that Windows accepts and the
// user can reach: no larger than the largest window, a corner on the screen
// (32 pixels at 96 DPI).
TEST_F(WindowNamespacesTest, SetSizeHoldsTheBoundsToTheScreen) {
  // Expected bounds are built from the same limits and DPI scaling, so the test holds at any
  // screen size and scale.
  const WindowLimits limits = CurrentWindowLimits(form->Dpi());
  const int corner = ui::ScaleSize(32, form->Dpi());
  struct Case {
    const char* members;
    ui::Bounds bounds;
  };
  // Bounds are left, top, width, height. With huge values the left/top land a corner's width
  // inside the right/bottom edge and the size is capped to the largest window. With -2147483648
  // the window sits off the top-left so that only a corner-sized strip of the 400 by 300 window
  // stays on screen.
  const Case cases[] = {
      {R"("top":2000000000,"left":2000000000,"width":2147483647,"height":2147483647)",
       {limits.screen.right - corner, limits.screen.bottom - corner, limits.largest.cx, limits.largest.cy}},
      {R"("top":-2147483648,"left":-2147483648,"width":400,"height":300)",
       {limits.screen.left - 400 + corner, limits.screen.top - 300 + corner, 400, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    EXPECT_EQ(Arguments("web.window.setSize", c.members), L"true");
    EXPECT_EQ(Bounds(), c.bounds);
  }
}

// With tray and minimize-to-tray both on, setState "minimized" still keeps the window visible and
// the tray icon hidden, and does not record a pre-minimize state.
TEST_F(WindowNamespacesTest, HiddenWindowReadsMinimizedAndSetStateLeavesTrayAndRestoreStateAlone) {
  record().FUseTrayIcon = L"true";
  MinimizeToTrayFlag = true;
  EXPECT_EQ(Arguments("web.window.setState", R"("state":"minimized")"), L"true");
  EXPECT_TRUE(form->Visible());
  EXPECT_FALSE(form->TrayIcon1->Visible());
  EXPECT_EQ(form->FPreMinimizeState, ui::WindowState::Normal);
  form->SetWindowState(ui::WindowState::Maximized);
  // The form is Maximized but hidden, yet getState answers "minimized", so visibility is checked
  // before the window state.
  form->Hide();
  EXPECT_EQ(Arguments("web.window.getState"), L"\"minimized\"");
}

// Each message lacks a callbackId or has an empty one. After each settles, caption, bounds, state
// and border must be unchanged.
TEST_F(WindowNamespacesTest, RequestsWithoutCallbackChangeNothing) {
  const std::wstring caption = form->Caption();
  PostAndSettle(R"({"type":"web.window.setTitle","title":"changed"})");
  PostAndSettle(R"({"type":"web.window.setTitle","callbackId":"","title":"changed"})");
  PostAndSettle(R"({"type":"web.window.setSize","width":300,"height":200})");
  PostAndSettle(R"({"type":"web.app.enterFullScreen"})");
  PostAndSettle(R"({"type":"web.app.windowMaximize","callbackId":""})");
  EXPECT_EQ(form->Caption(), caption);
  EXPECT_EQ(Bounds(), (ui::Bounds{100, 100, 800, 600}));
  EXPECT_EQ(form->GetWindowState(), ui::WindowState::Normal);
  EXPECT_EQ(form->GetBorderStyle(), ui::BorderStyle::Sizeable);
  // An empty callbackId still takes the full-screen pair, without a reply.
  PostAndSettle(R"({"type":"web.app.enterFullScreen","callbackId":""})");
  EXPECT_TRUE(form->IsFullScreen());
  // Zero means the empty callbackId produced no reply script.
  EXPECT_EQ(executedSinceSettle_, 0u);
  PostAndSettle(R"({"type":"web.app.exitFullScreen","callbackId":""})");
  EXPECT_FALSE(form->IsFullScreen());
  EXPECT_EQ(executedSinceSettle_, 0u);
}

// Full screen is expected to cover the primary screen at 0,0, as measured by GetSystemMetrics.
TEST_F(WindowNamespacesTest, FullScreenTwiceThenBackToTheFirstLook) {
  const ui::Bounds screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  EXPECT_EQ(Arguments("web.app.isFullScreen"), L"false");
  EXPECT_EQ(Arguments("web.app.enterFullScreen"), L"true");
  EXPECT_EQ(Arguments("web.app.isFullScreen"), L"true");
  EXPECT_EQ(Bounds(), screen);
  // A second enter still answers true, and the exit below returns the 100,100,800,600 rectangle,
  // so the second enter did not overwrite the saved look.
  EXPECT_EQ(Arguments("web.app.enterFullScreen"), L"true");
  EXPECT_EQ(Arguments("web.app.exitFullScreen"), L"true");
  EXPECT_EQ(form->GetBorderStyle(), ui::BorderStyle::Sizeable);
  EXPECT_EQ(form->GetWindowState(), ui::WindowState::Normal);
  EXPECT_EQ(Bounds(), (ui::Bounds{100, 100, 800, 600}));
  // The saved record is cleared on exit, which the no-record path below relies on.
  EXPECT_FALSE(form->F11WindowRecord.Saved);
  // Without a record: a sizeable, normal window, wherever it is.
  EXPECT_EQ(Arguments("web.window.setBorder", R"("border":"none")"), L"true");
  EXPECT_EQ(Arguments("web.window.setState", R"("state":"maximized")"), L"true");
  // A borderless maximized window reports full screen even though no enter request saved a record.
  EXPECT_EQ(Arguments("web.app.isFullScreen"), L"true");
  EXPECT_EQ(Arguments("web.app.exitFullScreen"), L"true");
  EXPECT_EQ(form->GetBorderStyle(), ui::BorderStyle::Sizeable);
  EXPECT_EQ(form->GetWindowState(), ui::WindowState::Normal);
}

// The normal rectangle is set before maximizing, so after exit and restore the window must come
// back to 120,80,700,500.
TEST_F(WindowNamespacesTest, MaximisedBeforeFullScreenComesBackMaximisedWithItsNormalSize) {
  form->SetBounds(120, 80, 700, 500);
  form->SetWindowState(ui::WindowState::Maximized);
  EXPECT_EQ(Arguments("web.app.enterFullScreen"), L"true");
  EXPECT_EQ(Arguments("web.app.exitFullScreen"), L"true");
  EXPECT_EQ(form->GetWindowState(), ui::WindowState::Maximized);
  EXPECT_EQ(form->GetBorderStyle(), ui::BorderStyle::Sizeable);
  form->SetWindowState(ui::WindowState::Normal);
  EXPECT_EQ(Bounds(), (ui::Bounds{120, 80, 700, 500}));
}

// Sends WM_DPICHANGED from inside the window's next move, as the system does
// when the move lands on a monitor of another scale: the moved rectangle
// rescaled for twice the scale.
class DoubledScaleOnNextMove {
public:
  // Subclass id 1 carries this pointer, so the object must outlive the window's next move. Copying
  // is deleted because a copy would share the subclass, and the destructor removes it.
  explicit DoubledScaleOnNextMove(HWND window, int dpi) : window_(window), dpi_(dpi) {
    SetWindowSubclass(window_, Procedure, 1, reinterpret_cast<DWORD_PTR>(this));
  }
  ~DoubledScaleOnNextMove() { RemoveWindowSubclass(window_, Procedure, 1); }
  DoubledScaleOnNextMove(const DoubledScaleOnNextMove&) = delete;
  DoubledScaleOnNextMove& operator=(const DoubledScaleOnNextMove&) = delete;
  bool sent = false;

private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR data) {
    // The default procedure runs first, so the move has finished before WM_DPICHANGED arrives.
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    auto* self = reinterpret_cast<DoubledScaleOnNextMove*>(data);
    const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
    // The message check comes first, so lParam is read as a WINDOWPOS only for
    // WM_WINDOWPOSCHANGED. The flag test is non-zero when NOMOVE or NOSIZE is clear. sent stops a
    // second message from any move made while WM_DPICHANGED is being handled.
    if (message == WM_WINDOWPOSCHANGED && !self->sent && (~position->flags & (SWP_NOMOVE | SWP_NOSIZE))) {
      self->sent = true;
      // Keeps the top-left and doubles the size. For example, 150,120 at 500 by 400 gives
      // {150,120,1150,920}.
      RECT suggested{position->x, position->y, position->x + 2 * position->cx, position->y + 2 * position->cy};
      // Both halves carry the doubled DPI, for example 96 becomes 192.
      SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(2 * self->dpi_, 2 * self->dpi_),
                   reinterpret_cast<LPARAM>(&suggested));
    }
    return result;
  }
  HWND window_;
  int dpi_;
};

// The window's own moves onto a monitor of twice the scale keep the rectangle
// they asked for; the page and the window's contents take the new scale.
struct OwnMoveCase {
  const char* name;
  const char* before;  // what brings the window where the move starts
  const char* type;
  const char* members;
  ui::Bounds bounds;
  // Makes gtest print the case name instead of the struct's bytes.
  friend void PrintTo(const OwnMoveCase& c, std::ostream* out) { *out << c.name; }
};

class OwnMoveTest : public WindowNamespacesTest, public testing::WithParamInterface<OwnMoveCase> {};

TEST_P(OwnMoveTest, OntoAnotherScaleKeepsItsRectangle) {
  const OwnMoveCase& c = GetParam();
  const int dpi = form->Dpi();
  // The preparing request runs before the subclass is installed, so its own move does not use up
  // the one simulated DPI change.
  if (c.before) EXPECT_EQ(Arguments(c.before), L"true");
  DoubledScaleOnNextMove doubled(form->Handle(), dpi);
  EXPECT_EQ(Arguments(c.type, c.members), L"true");
  EXPECT_TRUE(doubled.sent);
  // The suggested rectangle was twice the size, so matching c.bounds shows the requested rectangle
  // won over the system's suggestion.
  EXPECT_EQ(Bounds(), c.bounds);
  EXPECT_EQ(form->Dpi(), 2 * dpi);
}

// The name lambda makes the test names end in setSize and exitFullScreen.
INSTANTIATE_TEST_SUITE_P(
    WindowNamespacesTest, OwnMoveTest,
    testing::Values(OwnMoveCase{"setSize", nullptr, "web.window.setSize",
                                R"("left":150,"top":120,"width":500,"height":400)", {150, 120, 500, 400}},
                    // Leaving it from a secondary monitor scaled the saved rectangle twice.
                    OwnMoveCase{"exitFullScreen", "web.app.enterFullScreen", "web.app.exitFullScreen", "",
                                {100, 100, 800, 600}}),
    [](const testing::TestParamInfo<OwnMoveCase>& info) { return std::string(info.param.name); });

// The steps share one window, so each block starts from the state the previous one left.
TEST_F(WindowNamespacesTest, MinimiseAndRestoreFromNormalMaximisedAndTheTray) {
  EXPECT_EQ(Arguments("web.app.windowMinimize"), L"true");
  EXPECT_EQ(form->GetWindowState(), ui::WindowState::Minimized);
  EXPECT_EQ(Arguments("web.app.windowRestore"), L"true");
  EXPECT_EQ(form->GetWindowState(), ui::WindowState::Normal);

  EXPECT_EQ(Arguments("web.app.windowMaximize"), L"true");
  EXPECT_EQ(form->GetWindowState(), ui::WindowState::Maximized);
  EXPECT_EQ(Arguments("web.app.windowMinimize"), L"true");
  // A second minimise keeps what the first saw.
  EXPECT_EQ(Arguments("web.app.windowMinimize"), L"true");
  EXPECT_EQ(form->FPreMinimizeState, ui::WindowState::Maximized);
  EXPECT_EQ(Arguments("web.app.windowRestore"), L"true");
  EXPECT_EQ(form->GetWindowState(), ui::WindowState::Maximized);

  // Minimize-to-tray needs both the record's FUseTrayIcon and the flag set by the request.
  record().FUseTrayIcon = L"true";
  EXPECT_EQ(Arguments("web.app.setMinimizeToTray", R"("enable":true)"), L"true");
  EXPECT_TRUE(MinimizeToTrayFlag);
  form->SetWindowState(ui::WindowState::Normal);
  EXPECT_EQ(Arguments("web.app.windowMinimize"), L"true");
  EXPECT_FALSE(form->Visible());
  EXPECT_TRUE(form->TrayIcon1->Visible());
  EXPECT_EQ(Arguments("web.window.getState"), L"\"minimized\"");
  // Taskbar display is turned off first so the test shows restore turns it back on.
  form->SetShowInTaskbar(false);
  EXPECT_EQ(Arguments("web.app.windowRestore"), L"true");
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(form->ShowInTaskbar());
  EXPECT_FALSE(form->TrayIcon1->Visible());
  EXPECT_EQ(form->GetWindowState(), ui::WindowState::Normal);

  // Only a JSON Boolean is taken; the tray menu's own check item follows the flag.
  ui::MenuItem* item = form->MinimizetoSystemTray2;
  // Confirms the check item belongs to the tray popup menu before its Checked state is trusted.
  ASSERT_GE(form->PresetTrayPopupMenu->Items().IndexOf(*item), 0);
  EXPECT_EQ(Arguments("web.app.setMinimizeToTray", R"("enable":"yes")"), L"false");
  EXPECT_TRUE(MinimizeToTrayFlag);
  EXPECT_EQ(Arguments("web.app.setMinimizeToTray", R"("enable":1)"), L"false");
  // A string or a number is refused and leaves the flag alone, while null is accepted and turns
  // the option off.
  EXPECT_EQ(Arguments("web.app.setMinimizeToTray", R"("enable":null)"), L"true");
  EXPECT_FALSE(MinimizeToTrayFlag);
  EXPECT_FALSE(item->Checked());
  EXPECT_EQ(Arguments("web.app.setMinimizeToTray", R"("enable":true)"), L"true");
  EXPECT_TRUE(item->Checked());
}

TEST_F(WindowNamespacesTest, ApplicationQuestions) {
  // "TRUE" turns on reading UserLanguage from the registry; "yes" later does not, and the answer
  // falls back to "English".
  record().FAllLanguages = L"TRUE";
  record().FCopyright = L"(c) 2026\r\nAll rights";
  EXPECT_EQ(Arguments("web.app.getLanguage"), L"\"English\"");
  RegWriteString(SettingsRegistryKey + L"\\Settings", L"UserLanguage", L"Deutsch");
  EXPECT_EQ(Arguments("web.app.getLanguage"), L"\"Deutsch\"");
  record().FAllLanguages = L"yes";
  EXPECT_EQ(Arguments("web.app.getLanguage"), L"\"English\"");
  // Both calls remove the settings key so later tests do not see the written language.
  RegDeleteTreeW(HKEY_CURRENT_USER, SettingsRegistryKey.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, SettingsRegistryKey.c_str());

  const std::wstring about = Arguments("web.app.aboutInfo");
  EXPECT_TRUE(about.starts_with(L"{\"appTitle\":\"Form test\",\"version\":\"1.0\",")) << WideToUtf8(about);
  EXPECT_NE(about.find(L"\"copyright\":\"(c) 2026\\nAll rights\","), std::wstring::npos) << WideToUtf8(about);
  EXPECT_EQ(Arguments("web.app.isPortable"), L"false");
  // The reply waits for the modal about box to close.
  bool shown = false, repliedWhileShown = false;
  dialogs.onModalForm = [&](ui::Form&) {
    shown = true;
    // Ask has already incremented asked_ before posting, so cb+asked_ is the id of the pending
    // showAbout request.
    const std::wstring reply = L"window.cb" + std::to_wstring(asked_) + L"(";
    for (const std::wstring& script : Executed()) repliedWhileShown |= script.starts_with(reply);
    return static_cast<int>(ui::mrOk);
  };
  EXPECT_EQ(Arguments("web.app.showAbout"), L"true");
  EXPECT_TRUE(shown);
  EXPECT_FALSE(repliedWhileShown);
  // With no arguments the reply is only the escaped executable path.
  EXPECT_EQ(Arguments("web.app.getCmdArgs"), L"\"" + bridge::Escape(RunningExecutablePath()) + L"\"");
}

class StartedWithArgumentsTest : public WindowNamespacesTest {
protected:
  void SetUp() override { Start({L"a|b", L"C:\\x y", L"say \"hi\""}); }
};

TEST_F(StartedWithArgumentsTest, CommandLineArgumentsKeepBarsBackslashesAndQuotes) {
  // Arguments follow the path, joined by '|'. Backslashes are doubled and quotes escaped by bridge
  // escaping, while the bar inside "a|b" is kept as it is.
  EXPECT_EQ(Arguments("web.app.getCmdArgs"),
            L"\"" + bridge::Escape(RunningExecutablePath()) + L"|a|b|C:\\\\x y|say \\\"hi\\\"\"");
}

TEST_F(WindowNamespacesTest, CloseCommandClosesWithoutAsking) {
  ReallyCloseFlag = false;
  // The message is the bare type text rather than a JSON object. Only settling is awaited, because
  // closing gives no reply.
  PostAndSettle("web.app.close");
  EXPECT_TRUE(ReallyCloseFlag);
  EXPECT_FALSE(form->Visible());
}

}  // namespace
}  // namespace qh
