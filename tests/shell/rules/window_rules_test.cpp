#include <gtest/gtest.h>

#include "shell/rules/drag_keys.h"
#include "shell/rules/full_screen_steps.h"
#include "shell/rules/popout_edge.h"
#include "shell/rules/rounded_corners.h"
#include "shell/rules/window_state_record.h"

namespace qh {
namespace {

TEST(WindowStateRecordTest, ClearGivesTheFirstLookAndIsValidNeedsSavedAndASize) {
  TWindowStateRecord record;
  record.WindowState = ui::WindowState::Maximized;
  record.BorderStyle = ui::BorderStyle::None;
  record.Left = -5;
  record.Top = 7;
  record.Width = 1;
  record.Height = 2;
  record.Position = ui::Placement::ScreenCenter;
  record.Saved = true;
  EXPECT_TRUE(record.IsValid());
  record.Clear();
  EXPECT_EQ(record.WindowState, ui::WindowState::Normal);
  EXPECT_EQ(record.BorderStyle, ui::BorderStyle::Sizeable);
  EXPECT_EQ(record.Left, 0);
  EXPECT_EQ(record.Top, 0);
  EXPECT_EQ(record.Width, 800);
  EXPECT_EQ(record.Height, 600);
  EXPECT_EQ(record.Position, ui::Placement::Designed);
  EXPECT_FALSE(record.Saved);
  EXPECT_FALSE(record.IsValid());

  struct Case {
    bool saved;
    int32_t width, height;
    bool valid;
  };
  const Case cases[] = {{true, 800, 600, true}, {true, 1, 1, true},    {false, 800, 600, false},
                        {true, 0, 600, false},  {true, 800, 0, false}, {true, -1, 600, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.saved << " " << c.width << "x" << c.height);
    record.Clear();
    record.Saved = c.saved;
    record.Width = c.width;
    record.Height = c.height;
    EXPECT_EQ(record.IsValid(), c.valid);
  }
}

TEST(PopoutEdgeTest, EachEdgeAtAndOnePixelPastItsBand) {
  // A work area that does not start at 0, as with a task bar on the left or top.
  const RECT monitor{0, 0, 1920, 1080};
  const RECT work{40, 30, 1920, 1040};
  struct Case {
    TEdgePosition edge;
    POINT cursor;
    int monitors;
    bool atEdge;
    int dpi = 96;  // the primary monitor's
  };
  const Case cases[] = {
      {epLeft, {40, 500}, 1, true},      {epLeft, {41, 500}, 1, false},     {epLeft, {0, 500}, 1, true},
      {epLeft, {50, 500}, 2, true},      {epLeft, {51, 500}, 2, false},
      {epTop, {900, 30}, 1, true},       {epTop, {900, 31}, 1, false},
      {epTop, {900, 40}, 2, true},       {epTop, {900, 41}, 2, false},
      {epRight, {1918, 500}, 1, true},   {epRight, {1917, 500}, 1, false},
      {epRight, {1908, 500}, 2, true},   {epRight, {1907, 500}, 2, false},
      {epBottom, {900, 1040}, 1, true},  {epBottom, {900, 1039}, 1, false},
      {epBottom, {900, 1030}, 2, true},  {epBottom, {900, 1029}, 2, false},
      // Only the chosen edge counts.
      {epTop, {40, 500}, 1, false},      {epBottom, {900, 30}, 1, false},
      // At twice the scale the band and the right edge's step are twice as wide.
      {epLeft, {60, 500}, 2, true, 192}, {epLeft, {61, 500}, 2, false, 192},
      {epRight, {1896, 500}, 2, true, 192}, {epRight, {1895, 500}, 2, false, 192},
      {epRight, {1916, 500}, 1, true, 192}, {epRight, {1915, 500}, 1, false, 192},
      {epBottom, {900, 1020}, 2, true, 192}, {epBottom, {900, 1019}, 2, false, 192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "edge " << c.edge << " at " << c.cursor.x << "," << c.cursor.y << " with "
                                    << c.monitors << " monitor(s) at " << c.dpi << " DPI");
    EXPECT_EQ(CursorAtEdge(c.edge, c.cursor, MonitorArea{monitor, work, c.dpi}, c.monitors), c.atEdge);
  }
}

// Past the window's edge lies another monitor, where the user works in other
// windows: the cursor there is beyond the band, however far, and never counts.
TEST(PopoutEdgeTest, OnlyTheCursorOnTheWindowsOwnMonitorCounts) {
  // The window's monitor at 1920 x 1080, with a neighbour of another size on
  // each side, one above offset to the right and one below.
  constexpr MonitorArea kOwn{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96};
  constexpr MonitorArea kOwnRightOfPrimary{{1920, -360, 4480, 1080}, {1920, -360, 4480, 1040}, 144};
  struct Case {
    const char* name;
    MonitorArea own;
    TEdgePosition edge;
    POINT cursor;
    bool atEdge;
  };
  const Case cases[] = {
      {"left edge, at it", kOwn, epLeft, {0, 500}, true},
      {"left edge, cursor on the monitor to the left", kOwn, epLeft, {-800, 500}, false},
      {"left edge, cursor just past it on the left", kOwn, epLeft, {-1, 500}, false},
      {"left edge, cursor on the monitor to the right", kOwn, epLeft, {2500, 500}, false},
      {"right edge, at it", kOwn, epRight, {1919, 500}, true},
      {"right edge, cursor on the monitor to the right", kOwn, epRight, {2500, 500}, false},
      {"right edge, cursor just past it", kOwn, epRight, {1920, 500}, false},
      {"top edge, at it", kOwn, epTop, {900, 0}, true},
      {"top edge, cursor on the monitor above", kOwn, epTop, {900, -300}, false},
      {"bottom edge, at it", kOwn, epBottom, {900, 1079}, true},
      {"bottom edge, cursor on the monitor below", kOwn, epBottom, {900, 1500}, false},
      // The window on the right monitor, which reaches higher than the primary.
      {"on the right monitor, left edge at it", kOwnRightOfPrimary, epLeft, {1925, -200}, true},
      {"on the right monitor, left edge, cursor on the primary", kOwnRightOfPrimary, epLeft, {300, 500}, false},
      {"on the right monitor, top edge at it", kOwnRightOfPrimary, epTop, {3000, -360}, true},
      {"on the primary, top edge, cursor on the right monitor above its top", kOwn, epTop, {3000, -300}, false},
      {"on the right monitor, bottom edge, cursor on the primary", kOwnRightOfPrimary, epBottom, {900, 1079}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CursorAtEdge(c.edge, c.cursor, c.own, 3), c.atEdge);
  }
}

TEST(FullScreenStepsTest, FiveStepsFromTheWindowToTheWholeScreen) {
  const auto steps = FullScreenSteps({100, 100, 800, 600}, RECT{0, 0, 1920, 1080});
  const ui::Bounds expected[] = {
      {80, 80, 1024, 696}, {60, 60, 1248, 792}, {40, 40, 1472, 888}, {20, 20, 1696, 984}, {0, 0, 1920, 1080}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(steps[i], expected[i]);
  }
  // Fifths of small or negative numbers round to the nearest, not down.
  const auto small = FullScreenSteps({3, -3, 1921, 1083}, RECT{0, 0, 1920, 1080});
  const ui::Bounds expectedSmall[] = {
      {2, -2, 1921, 1082}, {2, -2, 1921, 1082}, {1, -1, 1920, 1081}, {1, -1, 1920, 1081}, {0, 0, 1920, 1080}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(small[i], expectedSmall[i]);
  }
}

// Full screen fills the monitor the window is on, wherever it lies on the desktop.
TEST(FullScreenStepsTest, TheStepsEndOnTheWindowsOwnMonitor) {
  struct Case {
    const char* name;
    ui::Bounds start;
    RECT monitor;
    ui::Bounds middle;  // the third step
  };
  const Case cases[] = {
      {"right of the primary one", {2020, 100, 800, 600}, {1920, 0, 3840, 1080}, {1960, 40, 1472, 888}},
      {"left of and above it", {-1180, -100, 800, 600}, {-1280, -200, 0, 824}, {-1240, -160, 1088, 854}},
      {"a larger one below it", {100, 1180, 1600, 1200}, {0, 1080, 3840, 3240}, {40, 1120, 2944, 1776}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto steps = FullScreenSteps(c.start, c.monitor);
    EXPECT_EQ(steps[2], c.middle);
    EXPECT_EQ(steps[4], (ui::Bounds{c.monitor.left, c.monitor.top, c.monitor.right - c.monitor.left,
                                    c.monitor.bottom - c.monitor.top}));
  }
}

// The window comes up against the edge of its own monitor's work area: a
// taskbar at the top or left, or a monitor other than the primary one, moves
// the place with it.
TEST(PopoutPlaceTest, AgainstTheEdgeOfTheWorkArea) {
  struct Case {
    const char* name;
    TEdgePosition edge;
    RECT work;
    POINT place;
  };
  constexpr SIZE kWindow{600, 400};
  constexpr RECT kPlain{0, 0, 1920, 1040};
  constexpr RECT kTaskbarTop{0, 40, 1920, 1080};
  constexpr RECT kTaskbarLeft{60, 0, 1920, 1080};
  constexpr RECT kSecond{1920, 0, 3840, 1040};
  constexpr RECT kLeftOfPrimary{-1280, 30, 0, 1024};
  const Case cases[] = {
      {"left", epLeft, kPlain, {0, 0}},
      {"top", epTop, kPlain, {660, 0}},
      {"right", epRight, kPlain, {1320, 0}},
      {"bottom", epBottom, kPlain, {0, 640}},
      {"left, taskbar at the top", epLeft, kTaskbarTop, {0, 40}},
      {"right, taskbar at the top", epRight, kTaskbarTop, {1320, 40}},
      {"left, taskbar at the left", epLeft, kTaskbarLeft, {60, 0}},
      {"top, taskbar at the left", epTop, kTaskbarLeft, {690, 0}},
      {"bottom, taskbar at the left", epBottom, kTaskbarLeft, {60, 680}},
      {"top of the second monitor", epTop, kSecond, {2580, 0}},
      {"right of the second monitor", epRight, kSecond, {3240, 0}},
      {"left of a monitor left of and below the primary", epLeft, kLeftOfPrimary, {-1280, 30}},
      {"bottom of it", epBottom, kLeftOfPrimary, {-1280, 624}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const POINT place = PopoutPlace(c.edge, kWindow, c.work);
    EXPECT_EQ(place.x, c.place.x);
    EXPECT_EQ(place.y, c.place.y);
  }
}

TEST(FullScreenStepsTest, HalvesGoToTheEvenNeighbour) {
  const std::pair<double, int> cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},    {3.5, 4},  {-0.5, 0},
                                          {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}};
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(RoundHalfEven(value), expected);
  }
}

TEST(RoundedCornersTest, PreferenceOnlyFromTheFirstBuildThatHasIt) {
  EXPECT_EQ(CornerPreferenceOf(rcDefault), 0u);
  EXPECT_EQ(CornerPreferenceOf(rcOff), 1u);
  EXPECT_EQ(CornerPreferenceOf(rcOn), 2u);
  EXPECT_EQ(CornerPreferenceOf(rcSmall), 3u);

  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(ApplyRoundedCorners(window, rcOn, 19045));
  EXPECT_FALSE(ApplyRoundedCorners(window, rcOn, 21999));
  EXPECT_TRUE(ApplyRoundedCorners(window, rcOn, 22000));
  EXPECT_FALSE(ApplyRoundedCorners(nullptr, rcOn, 22631));
  DestroyWindow(window);
}

TEST(DragKeysTest, OnlyCtrlWithTheLeftAltIsTheAccelerator) {
  struct Case {
    bool ctrl, alt, rightAlt;
    bool accelerator;
  };
  const Case cases[] = {
      {true, true, false, true},    // Ctrl with the left Alt
      {true, true, true, false},    // AltGr, or AltGr with the left Alt as well
      {false, true, true, false},   // the right Alt alone
      {false, true, false, false},  // Alt alone
      {true, false, false, false},  // Ctrl alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ctrl " << c.ctrl << " alt " << c.alt << " right Alt " << c.rightAlt);
    EXPECT_EQ(IsDragAccelerator(c.ctrl, c.alt, c.rightAlt), c.accelerator);
  }
}

TEST(DragKeysTest, KeyRowsWithAndWithoutTheOverlay) {
  using Step = DragKeyOutcome::Step;
  const unsigned ctrlAlt = ui::ssCtrl | ui::ssAlt;
  struct Case {
    bool exists, visible;
    WORD key;
    unsigned shift;
    bool rightAlt;  // AltGr
    Step step;
    int dx, dy;
    bool consumed;
  };
  const Case cases[] = {
      // A window with a frame has no overlay: nothing is taken.
      {false, false, VK_CONTROL, ui::ssCtrl | ui::ssAlt, false, Step::None, 0, 0, false},
      {false, false, VK_ESCAPE, 0, false, Step::None, 0, 0, false},
      {false, false, VK_LEFT, ctrlAlt, false, Step::None, 0, 0, false},
      // Ctrl going down while the left Alt is held shows it.
      {true, false, VK_CONTROL, ctrlAlt, false, Step::Show, 0, 0, true},
      {true, false, VK_CONTROL, ui::ssCtrl, false, Step::None, 0, 0, false},
      {true, false, VK_MENU, ctrlAlt, false, Step::None, 0, 0, false},
      // Shown with both held: arrows move 5 pixels at 96 DPI, any other key is
      // taken too.
      {true, true, VK_LEFT, ctrlAlt, false, Step::MoveForm, -5, 0, true},
      {true, true, VK_UP, ctrlAlt, false, Step::MoveForm, 0, -5, true},
      {true, true, VK_RIGHT, ctrlAlt, false, Step::MoveForm, 5, 0, true},
      {true, true, VK_DOWN, ctrlAlt | ui::ssShift, false, Step::MoveForm, 0, 5, true},
      {true, true, 'A', ctrlAlt, false, Step::Show, 0, 0, true},
      {true, true, VK_ESCAPE, ctrlAlt, false, Step::Show, 0, 0, true},
      // Arrows without both modifiers pass; Esc hides a shown overlay only.
      {true, true, VK_LEFT, ui::ssCtrl, false, Step::None, 0, 0, false},
      {true, true, VK_ESCAPE, 0, false, Step::Hide, 0, 0, true},
      {true, false, VK_ESCAPE, 0, false, Step::None, 0, 0, false},
      {true, false, VK_LEFT, ctrlAlt, false, Step::None, 0, 0, false},
      // AltGr reports as Ctrl+Alt and types characters: its Ctrl never shows
      // the overlay, and with the overlay up its keys are not taken.
      {true, false, VK_CONTROL, ctrlAlt, true, Step::None, 0, 0, false},
      {true, true, 'Q', ctrlAlt, true, Step::None, 0, 0, false},
      {true, true, VK_LEFT, ctrlAlt, true, Step::None, 0, 0, false},
      {true, true, VK_ESCAPE, ctrlAlt, true, Step::Hide, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "exists " << c.exists << " visible " << c.visible << " key " << c.key
                                    << " shift " << c.shift << " right Alt " << c.rightAlt);
    const DragKeyOutcome outcome = DragOverlayKeyDown(c.exists, c.visible, c.key, c.shift, c.rightAlt);
    EXPECT_EQ(outcome.step, c.step);
    EXPECT_EQ(outcome.dx, c.dx);
    EXPECT_EQ(outcome.dy, c.dy);
    EXPECT_EQ(outcome.consumed, c.consumed);
  }
  EXPECT_TRUE(DragOverlayHidesOnKeyUp(true, VK_CONTROL));
  EXPECT_TRUE(DragOverlayHidesOnKeyUp(true, VK_MENU));
  EXPECT_FALSE(DragOverlayHidesOnKeyUp(true, VK_SHIFT));
  EXPECT_FALSE(DragOverlayHidesOnKeyUp(false, VK_CONTROL));
}

}  // namespace
}  // namespace qh
