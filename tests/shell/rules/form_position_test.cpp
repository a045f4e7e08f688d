#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>

#include "shell/rules/form_position.h"

namespace qh {
namespace {

using Where = FormPlacement::Where;

UserSettingValues Stored(int left, int top, int width, int height, int maximized = 0) {
  UserSettingValues values;
  values.left = left;
  values.top = top;
  values.width = width;
  values.height = height;
  values.maximized = maximized;
  return values;
}

// Two monitors side by side, a taskbar along the bottom of each; a window may
// be a little larger than both.
constexpr MonitorArea kMonitors[] = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96},
                                     {{1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}, 96}};
// A primary monitor of 1920 x 1080 and, right of it, one of 2560 x 1440 at
// one and a half times the scale, reaching 360 pixels higher.
constexpr MonitorArea kOffsetMonitors[] = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96},
                                           {{1920, -360, 4480, 1080}, {1920, -360, 4480, 1040}, 144}};
constexpr WindowLimits kLimits{SIZE{3852, 1092}, RECT{0, 0, 3840, 1080}};

TEST(FormPlacementTest, ProjectRulesAndStoredValuesDecideThePlacement) {
  const auto& monitors = kMonitors;
  FormPositionRules keeps;
  keeps.saveUserPos = true;
  FormPositionRules fixedSize = keeps;
  fixedSize.resizable = false;
  FormPositionRules centred = keeps;
  centred.center = true;
  FormPositionRules systemDefault;
  systemDefault.systemPlacement = true;
  FormPositionRules fullScreen = keeps;
  fullScreen.fullScreen = true;
  FormPositionRules neither;  // neither "true" nor "false": the form's own centring

  struct Case {
    const char* name;
    FormPositionRules rules;
    UserSettingValues stored;
    Where where;
    bool storedSize;
    bool maximized;
  };
  const Case cases[] = {
      {"stored place and size", keeps, Stored(100, 50, 800, 600), Where::Stored, true, false},
      {"on the second monitor", keeps, Stored(2000, 50, 800, 600), Where::Stored, true, false},
      {"partly off the left edge", keeps, Stored(-500, 50, 800, 600), Where::Stored, true, false},
      {"first start: nothing stored", keeps, UserSettingValues{}, Where::Centered, false, false},
      {"on no monitor any more", keeps, Stored(5000, 50, 800, 600), Where::Centered, true, false},
      {"fixed size opens centred at its own size", fixedSize, Stored(100, 50, 800, 600), Where::Centered, false,
       false},
      {"centred keeps the stored size", centred, Stored(100, 50, 800, 600), Where::Centered, true, false},
      {"system default", systemDefault, Stored(100, 50, 800, 600), Where::SystemDefault, false, false},
      {"neither switch", neither, Stored(100, 50, 800, 600), Where::Centered, false, false},
      {"stored maximized", keeps, Stored(100, 50, 800, 600, 1), Where::Stored, true, true},
      {"maximized other than 1", keeps, Stored(100, 50, 800, 600, 2), Where::Stored, true, false},
      {"full screen reads nothing", fullScreen, Stored(100, 50, 800, 600, 1), Where::Centered, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormPlacement placement = DecideFormPlacement(c.rules, c.stored, monitors, kLimits);
    EXPECT_EQ(placement.where, c.where);
    EXPECT_EQ(placement.outerSize.has_value(), c.storedSize);
    EXPECT_EQ(placement.maximized, c.maximized);
    EXPECT_EQ(placement.clientSize.has_value(), !c.rules.fullScreen);
    if (c.where == Where::Stored) {
      EXPECT_EQ(placement.position.x, *c.stored.left);
      EXPECT_EQ(placement.position.y, *c.stored.top);
    }
    if (placement.outerSize) {
      EXPECT_EQ(placement.outerSize->cx, *c.stored.width);
    }
  }
}

// A stored size keeps its share of the layout when the scale changed between
// runs; one stored before its scale was kept reads as measured at the scale
// it meets.
TEST(FormPlacementTest, AStoredSizeIsTakenAtTheScaleItWasMeasuredAt) {
  FormPositionRules keeps;
  keeps.saveUserPos = true;
  struct Case {
    const char* name;
    std::optional<int32_t> storedDpi;
    int dpi;
    SIZE size;
  };
  const Case cases[] = {
      {"stored at 96, opened at 192", 96, 192, {1600, 1000}},
      {"stored at 192, opened at 96", 192, 96, {400, 250}},
      {"stored at 144, opened at 120", 144, 120, {667, 417}},
      {"the same scale", 120, 120, {800, 500}},
      {"stored before the scale was kept", std::nullopt, 192, {800, 500}},
      {"a stored scale of 0", 0, 192, {800, 500}},
      {"a negative stored scale", -96, 192, {800, 500}},
      // A hand-edited or foreign value is none stored; the ends of the range are taken.
      {"a stored scale of 1", 1, 192, {800, 500}},
      {"a stored scale below the least", kLeastStoredDpi - 1, 96, {800, 500}},
      {"a stored scale past the most", kMostStoredDpi + 1, 96, {800, 500}},
      {"a stored scale of 2^31 - 1", INT32_MAX, 192, {800, 500}},
      {"the least stored scale", kLeastStoredDpi, 96, {1600, 1000}},
      {"the most stored scale", kMostStoredDpi, 192, {160, 100}},
      {"larger than the screen takes at its new scale", 48, 192, {3200, 1092}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserSettingValues stored = Stored(100, 50, 800, 500);
    stored.dpi = c.storedDpi;
    const FormPlacement placement = DecideFormPlacement(keeps, stored, kMonitors, kLimits);
    ASSERT_TRUE(placement.outerSize);
    const SIZE size = StoredSizeAt(placement, c.dpi, kLimits);
    EXPECT_EQ(size.cx, c.size.cx);
    EXPECT_EQ(size.cy, c.size.cy);
  }
}

TEST(FormPlacementTest, ClientSizeComesFromTheProject) {
  FormPositionRules rules;
  rules.clientSize = SIZE{640, 480};
  FormPlacement placement = DecideFormPlacement(rules, UserSettingValues{}, {}, kLimits);
  ASSERT_TRUE(placement.clientSize);
  EXPECT_EQ(placement.clientSize->cx, 640);
  EXPECT_EQ(placement.clientSize->cy, 480);
}

// Whatever a page or the registry gave, the bounds applied or stored are ones
// the screen and Windows accept: the size within one pixel and the largest, a
// corner of the window left on the screen.
// A placement's normal rectangle is in work-area coordinates, a tool window's
// on the screen already: moved again, it crept by the taskbar with every run.
TEST(FormPlacementTest, NormalBoundsComeOnTheScreen) {
  struct Case {
    const char* what;
    RECT workArea;
    bool toolWindow;
    RECT onScreen;
  };
  constexpr RECT kMonitor{1920, 0, 3840, 1080};
  constexpr RECT kNormal{100, 50, 900, 650};
  const Case cases[] = {
      {"taskbar at the top", {1920, 40, 3840, 1080}, false, {100, 90, 900, 690}},
      {"taskbar at the left", {1980, 0, 3840, 1080}, false, {160, 50, 960, 650}},
      {"taskbar at the bottom", {1920, 0, 3840, 1040}, false, kNormal},
      {"tool window, taskbar at the top", {1920, 40, 3840, 1080}, true, kNormal},
      {"tool window, taskbar at the left", {1980, 0, 3840, 1080}, true, kNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RECT onScreen = NormalBoundsOnScreen(kNormal, c.toolWindow, kMonitor, c.workArea);
    EXPECT_TRUE(EqualRect(&onScreen, &c.onScreen))
        << onScreen.left << "," << onScreen.top << "," << onScreen.right << "," << onScreen.bottom;
  }
}

TEST(WindowBoundsTest, AnyNumbersAreHeldToWhatTheScreenAccepts) {
  constexpr int64_t kMin = INT32_MIN, kMax = INT32_MAX;
  struct Case {
    const char* name;
    int64_t left, top, width, height;
    RECT held;
  };
  const Case cases[] = {
      {"inside", 100, 50, 800, 600, {100, 50, 900, 650}},
      {"partly off the left and top", -500, -300, 800, 600, {-500, -300, 300, 300}},
      {"all but a corner off the top left", -768, -568, 800, 600, {-768, -568, 32, 32}},
      {"beyond the top left", -5000, -5000, 800, 600, {-768, -568, 32, 32}},
      {"beyond the bottom right", 5000, 5000, 800, 600, {3808, 1048, 4608, 1648}},
      {"the largest numbers", kMax, kMax, kMax, kMax, {3808, 1048, 3808 + 3852, 1048 + 1092}},
      {"the smallest numbers", kMin, kMin, kMin, kMin, {0, 0, 1, 1}},
      {"a tiny window keeps itself on the screen", -10, -10, 5, 5, {0, 0, 5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT held = ClampWindowBounds(c.left, c.top, c.width, c.height, kLimits);
    EXPECT_EQ(held.left, c.held.left);
    EXPECT_EQ(held.top, c.held.top);
    EXPECT_EQ(held.right, c.held.right);
    EXPECT_EQ(held.bottom, c.held.bottom);
  }
}

// A pop-up its page sized goes on the monitor nearest the rectangle asked for,
// measured at its scale (a frame of 16 x 39 and a least client of 100 at 96
// DPI here), held to its work area, the top-left winning: on no monitor, an
// owned pop-up has no taskbar button to bring it back. Any 32-bit numbers or more.
TEST(WindowBoundsTest, APopupThePageSizedStaysOnAMonitor) {
  constexpr RECT kOwner{100, 100, 900, 700};
  constexpr int64_t kLarge = UINT32_MAX;
  const auto measuresAt = [](int dpi) {
    return PopupMeasures{SIZE{ui::ScaleSize(16, dpi), ui::ScaleSize(39, dpi)}, ui::ScaleSize(100, dpi)};
  };
  struct Case {
    const char* name;
    std::span<const MonitorArea> monitors;
    std::optional<POINT> place;
    int64_t width, height;  // the client's
    RECT held;
  };
  const Case cases[] = {
      {"place and size inside", kMonitors, POINT{30, 40}, 400, 300, {30, 40, 446, 379}},
      {"no place: centred on the owner", kMonitors, std::nullopt, 400, 300, {292, 230, 708, 569}},
      {"asked near the right edge", kMonitors, POINT{3700, 40}, 400, 300, {3424, 40, 3840, 379}},
      {"beyond the bottom right: above the taskbar", kMonitors, POINT{30000, 30000}, 400, 300,
       {3424, 701, 3840, 1040}},
      {"left of and above the screen", kMonitors, POINT{-500, -500}, 400, 300, {0, 0, 416, 339}},
      {"smaller than the least", kMonitors, POINT{30, 40}, 50, 20, {30, 40, 146, 179}},
      {"across the two, mostly on the right", kMonitors, POINT{1800, 40}, 400, 300, {1920, 40, 2336, 379}},
      {"centred, the largest a page can ask for", kMonitors, std::nullopt, kLarge, kLarge, {0, 0, 3852, 1092}},
      // Within the bounding box of the desktop, on no monitor: above the primary.
      {"above the primary, left of the higher monitor", kOffsetMonitors, POINT{100, -300}, 400, 300,
       {100, 0, 516, 339}},
      {"on the higher monitor, measured at its scale", kOffsetMonitors, POINT{2000, -300}, 400, 300,
       {2000, -300, 2424, 59}},
      {"its least client at the higher monitor's scale", kOffsetMonitors, POINT{2000, 0}, 50, 50,
       {2000, 0, 2174, 209}},
      {"mostly on the higher monitor, just left of it", kOffsetMonitors, POINT{1900, -300}, 400, 300,
       {1920, -300, 2344, 59}},
      {"larger than the primary: its top-left on it", kOffsetMonitors, POINT{100, 100}, 2000, 1200,
       {0, 0, 2016, 1092}},  // its height held to the largest window
      {"beyond the top right of the higher monitor", kOffsetMonitors, POINT{30000, -30000}, 400, 300,
       {4056, -360, 4480, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT held = PopupBoundsAsked(c.place, c.width, c.height, kOwner, c.monitors, kLimits.largest, measuresAt);
    EXPECT_TRUE(EqualRect(&held, &c.held)) << held.left << "," << held.top << "," << held.right << "," << held.bottom;
  }
}

// The corner kept on the screen is 32 pixels at 96 DPI, made for the scale of
// the monitor: at twice the scale 32 pixels are half the reach.
TEST(WindowBoundsTest, TheCornerKeptIsCountedAtTheMonitorsScale) {
  struct Case {
    const char* name;
    int dpi;
    int64_t left, top;
    POINT held;
  };
  const Case cases[] = {
      {"beyond the top left at 96", 96, -5000, -5000, {-768, -568}},
      {"beyond the top left at 192", 192, -5000, -5000, {-736, -536}},
      {"beyond the bottom right at 144", 144, 5000, 5000, {3792, 1032}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowLimits limits = kLimits;
    limits.dpi = c.dpi;
    const RECT held = ClampWindowBounds(c.left, c.top, 800, 600, limits);
    EXPECT_EQ(held.left, c.held.x);
    EXPECT_EQ(held.top, c.held.y);
  }
  // A stored place is held at the scale of the monitor it lies on.
  FormPositionRules keeps;
  keeps.saveUserPos = true;
  constexpr MonitorArea kDoubled[] = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 192}};
  const FormPlacement placement = DecideFormPlacement(keeps, Stored(-790, -590, 800, 600), kDoubled, kLimits);
  EXPECT_EQ(placement.where, Where::Stored);
  EXPECT_EQ(placement.position.x, -736);
  EXPECT_EQ(placement.position.y, -536);
}

// The monitor a rectangle belongs to, as the system picks the one a window
// takes its scale from: the one with the most of it, else the nearest.
TEST(MonitorOfRectTest, TheMostOfItElseTheNearest) {
  constexpr int64_t kMin = INT32_MIN, kMax = INT32_MAX;
  struct Case {
    const char* name;
    int64_t left, top, right, bottom;
    int monitor;  // index into kOffsetMonitors
  };
  const Case cases[] = {
      {"wholly on the primary", 100, 100, 500, 400, 0},
      {"wholly on the higher one", 2000, -300, 2400, 0, 1},
      {"across the two, more on the primary", 1700, 100, 2000, 400, 0},
      {"across the two, more on the higher one", 1880, 100, 2280, 400, 1},
      {"above the primary, on neither: the primary is nearer", 100, -300, 500, 0, 0},
      {"above the primary near the higher one", 1800, -300, 1900, -200, 1},
      {"far past the bottom right", 10000, 10000, 10100, 10100, 1},
      {"the ends of 32 bits, top left", kMin, kMin, kMin + 10, kMin + 10, 0},
      {"the ends of 32 bits, bottom right", kMax - 10, kMax - 10, kMax, kMax, 1},
      {"empty, on the higher one", 3000, 0, 3000, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MonitorOfRect(kOffsetMonitors, c.left, c.top, c.right, c.bottom), &kOffsetMonitors[c.monitor]);
  }
  EXPECT_EQ(MonitorOfRect({}, 0, 0, 10, 10), nullptr);
}

// A window put at its stored place and then sized for the scale it is on takes
// the scale of the monitor where it ends: moved at its stored size onto one
// monitor, sized for it, it may land on the other.
TEST(FormPlacementTest, ARestoreTakesTheScaleOfTheMonitorItLandsOn) {
  // 1000 x 700 at 96 DPI.
  const auto sizeAt = [](int dpi) { return SIZE{ui::ScaleSize(1000, dpi), ui::ScaleSize(700, dpi)}; };
  constexpr MonitorArea kSideBySide[] = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96},
                                         {{1920, 0, 4480, 1440}, {1920, 0, 4480, 1400}, 192}};
  constexpr MonitorArea kStacked[] = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96},
                                      {{0, 1080, 2560, 2520}, {0, 1080, 2560, 2480}, 144}};
  // The larger scale on the left: sized for either, the window lands on the other.
  constexpr MonitorArea kSwapped[] = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 192},
                                      {{1920, 0, 4480, 1440}, {1920, 0, 4480, 1400}, 96}};
  struct Case {
    const char* name;
    std::span<const MonitorArea> monitors;
    POINT position;
    int dpi;
  };
  const Case cases[] = {
      {"wholly on the left", kSideBySide, {100, 100}, 96},
      {"wholly on the right", kSideBySide, {2500, 100}, 192},
      {"moved onto the left, sized for it, landing on the right", kSideBySide, {1500, 100}, 192},
      {"moved onto the upper, sized for it, landing on the lower", kStacked, {100, 800}, 144},
      {"moved onto the upper, sized for it, staying", kStacked, {100, 600}, 96},
      {"no scale holds: the one under its top-left", kSwapped, {1400, 100}, 192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Moved first at its stored size, 600 x 400.
    EXPECT_EQ(LandingDpi(c.position, SIZE{600, 400}, sizeAt, c.monitors), c.dpi);
  }
}

// Stored values at the ends of 32 bits are read without overflow: a place on no
// monitor is not used, a size is cut to the largest, and what closing stores
// is held the same way.
TEST(WindowBoundsTest, StoredBoundsAtTheEndsOf32Bits) {
  FormPositionRules keeps;
  keeps.saveUserPos = true;
  const FormPlacement huge = DecideFormPlacement(keeps, Stored(100, 50, INT32_MAX, INT32_MAX), kMonitors, kLimits);
  ASSERT_TRUE(huge.outerSize);
  EXPECT_EQ(huge.outerSize->cx, 3852);
  EXPECT_EQ(huge.outerSize->cy, 1092);
  EXPECT_EQ(huge.where, FormPlacement::Where::Stored);
  EXPECT_EQ(huge.position.x, 100);
  // Its right edge lies past 32 bits: on no monitor.
  const FormPlacement offEveryMonitor = DecideFormPlacement(keeps, Stored(INT32_MAX - 100, 50, 800, 600), kMonitors, kLimits);
  EXPECT_EQ(offEveryMonitor.where, FormPlacement::Where::Centered);
  const FormPlacement negative = DecideFormPlacement(keeps, Stored(100, 50, -800, -600), kMonitors, kLimits);
  ASSERT_TRUE(negative.outerSize);
  EXPECT_EQ(negative.outerSize->cx, 1);

  UserSettingValues saved;
  SetFormPositionToSave(saved, false, RECT{INT32_MIN, 0, INT32_MAX, 600}, 96, kLimits);
  EXPECT_EQ(saved.width, 3852);
  EXPECT_EQ(saved.left, 32 - 3852);
  EXPECT_EQ(saved.height, 600);
}

}  // namespace
}  // namespace qh
