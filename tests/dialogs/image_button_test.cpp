/*
 * Tests IBtn, a button that moves down and right by its own distances when pressed, moves back on
 * release, and opens its Path through a launcher at the press. Scene builds a form with a panel
 * that holds the button at (20, 30). It records the enter, leave and down events, along with how
 * many launches had happened by each press, and sends mouse messages to the panel in panel
 * coordinates. The launcher is a test::RecordingLauncher that keeps every request and can be told
 * what to answer.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/image_button.h"
#include "support/log_capture.h"
#include "support/recording_launcher.h"
#include "ui/form.h"
#include "ui/panel.h"

namespace qh {
namespace {

struct Scene {
  ui::Form form{nullptr};
  ui::Panel* panel = new ui::Panel(&form);
  IBtn* button = new IBtn(&form);
  test::RecordingLauncher launcher;
  std::vector<std::wstring> events;

  Scene() {
    form.SetClientSize(200, 100);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 200, 100);
    button->SetParent(panel);
    button->SetLeft(20);
    button->SetTop(30);
    button->OnMouseEnter = [this](ui::Control&) { events.push_back(L"enter"); };
    button->OnMouseLeave = [this](ui::Control&) { events.push_back(L"leave"); };
    // The launch count recorded here shows whether the open happens before or after the button's
    // own mouse-down event.
    button->OnMouseDown = [this](ui::Control&, ui::MouseButton, unsigned, int, int) {
      events.push_back(L"down, " + std::to_wstring(launcher.requests.size()) + L" launched");
    };
  }

  // Messages go to the panel at panel coordinates: (30, 40) lies inside the button at (20, 30),
  // which is 80 by 25, and (190, 90) lies outside it.
  void Mouse(UINT message, int x, int y, WPARAM keys = 0) {
    SendMessageW(panel->Handle(), message, keys, MAKELPARAM(x, y));
  }
};

TEST(ImageButtonTest, StartsAsAButtonOfItsOwnSize) {
  IBtn button(nullptr);
  EXPECT_EQ(button.Width(), 80);
  EXPECT_EQ(button.Height(), 25);
  EXPECT_EQ(button.MoveDown(), 1);
  EXPECT_EQ(button.MoveRight(), 1);
  EXPECT_EQ(button.Path(), L"");
}

TEST(ImageButtonTest, PressMovesAndOpensReleaseMovesBack) {
  struct Case {
    const wchar_t* path;
    uint8_t down, right;
    const wchar_t* folder;  // nullptr: nothing opened
  };
  // The folder is the path up to its last backslash only for a path ending in ".exe" in small
  // letters; other paths get an empty folder, and an empty path opens nothing.
  const Case cases[] = {
      {L"", 1, 1, nullptr},
      {L"C:\\tools\\viewer.exe", 2, 5, L"C:\\tools\\"},
      {L"C:\\tools\\VIEWER.EXE", 1, 1, L""},  // only ".exe" in small letters moves the folder
      {L"C:\\docs\\manual.pdf", 0, 3, L""},
      {L"https://www.example.com/", 4, 0, L""},
      {L"tool.exe", 1, 1, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Captured to show that opening a program never changes the process's working folder.
    const std::filesystem::path before = std::filesystem::current_path();
    Scene s;
    s.button->SetPath(c.path);
    s.button->SetMoveDown(c.down);
    s.button->SetMoveRight(c.right);
    s.Mouse(WM_MOUSEMOVE, 30, 40);
    s.Mouse(WM_LBUTTONDOWN, 30, 40, MK_LBUTTON);
    // The press moves the button by MoveRight and MoveDown; the viewer case goes from (20, 30) to
    // (25, 32).
    EXPECT_EQ(s.button->Left(), 20 + c.right);
    EXPECT_EQ(s.button->Top(), 30 + c.down);
    // Opened at the press, after the button's own press handling.
    EXPECT_EQ(s.launcher.requests.size(), c.folder ? 1u : 0u);
    s.Mouse(WM_LBUTTONUP, 30, 40);
    EXPECT_EQ(s.button->Left(), 20);
    EXPECT_EQ(s.button->Top(), 30);
    // "0 launched" means OnMouseDown ran before the open, and the release raised no further event.
    EXPECT_EQ(s.events, (std::vector<std::wstring>{L"enter", L"down, 0 launched"}));
    EXPECT_EQ(std::filesystem::current_path(), before);
    if (!c.folder) continue;
    ASSERT_EQ(s.launcher.requests.size(), 1u);
    const LaunchRequest& request = s.launcher.requests[0];
    EXPECT_EQ(request.verb, L"open");
    EXPECT_EQ(request.file, c.path);
    EXPECT_EQ(request.parameters, L"");
    EXPECT_EQ(request.folder, c.folder);
    EXPECT_EQ(request.show, SW_SHOW);
  }
}

TEST(ImageButtonTest, ReleaseUndoesExactlyWhatItsPressDid) {
  IBtn button(nullptr);
  button.SetBounds(10, 10, 80, 25);
  // MD and MU are called directly, without mouse messages.
  button.MU();  // a release without its press leaves it where it is
  EXPECT_EQ(button.GetBounds(), (ui::Bounds{10, 10, 80, 25}));
  button.SetMoveDown(3);
  button.MD();
  button.MD();  // a second press while pressed does not move it further
  button.SetMoveDown(7);  // nor does a distance changed in between count
  // The release undoes the 3 recorded at the press, not the 7 set since, and the second MU does
  // nothing, so the bounds are back at (10, 10).
  button.MU();
  button.MU();
  EXPECT_EQ(button.GetBounds(), (ui::Bounds{10, 10, 80, 25}));
}

TEST(ImageButtonTest, FailedOpenIsADebugLine) {
  Scene s;
  test::LogCapture log;
  // A "file not found" answer is only written to the log with the path; the press and release
  // still move the button and return it.
  s.launcher.answer = [](const LaunchRequest&) -> INT_PTR { return SE_ERR_FNF; };
  s.button->SetPath(L"C:\\missing\\nothing.exe");
  s.Mouse(WM_LBUTTONDOWN, 30, 40, MK_LBUTTON);
  s.Mouse(WM_LBUTTONUP, 30, 40);
  EXPECT_TRUE(log.Contains(L"C:\\missing\\nothing.exe"));
  EXPECT_EQ(s.button->Left(), 20);
}

TEST(ImageButtonTest, RaisesEnterAndLeave) {
  Scene s;
  s.Mouse(WM_MOUSEMOVE, 30, 40);
  // (190, 90) is still inside the panel but outside the button, so the panel sees the mouse leave.
  s.Mouse(WM_MOUSEMOVE, 190, 90);
  EXPECT_EQ(s.events, (std::vector<std::wstring>{L"enter", L"leave"}));
}

}  // namespace
}  // namespace qh
