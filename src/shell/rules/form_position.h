#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "shell/rules/monitor_area.h"
#include "shell/rules/user_settings.h"
#include "ui/dpi.h"

namespace qh {

// The project's say over where and how large the main window opens.
struct FormPositionRules {
  bool fullScreen = false;       // the window opens maximized without a frame
  bool resizable = true;
  bool saveUserPos = false;      // the user's size (and place) is kept
  bool systemPlacement = false;  // the system picks the place
  bool center = false;
  SIZE clientSize{900 + 60, 500 + 60};
};

struct FormPlacement {
  enum class Where { Centered, SystemDefault, Stored };
  Where where = Where::Centered;
  POINT position{};                 // for Stored
  std::optional<SIZE> clientSize;   // none in full screen
  std::optional<SIZE> outerSize;    // the stored size, applied after the client size
  int outerSizeDpi = 0;             // the DPI it was measured at; 0: the DPI it meets
  bool maximized = false;
};

// What the screen and Windows let a window's outer bounds be.
struct WindowLimits {
  SIZE largest;  // the system's largest window (its maximum tracking size)
  RECT screen;   // the virtual screen: every monitor
  int dpi = ui::kDesignDpi;  // the scale the reachable corner is counted at
};
// At `dpi`, the scale of the monitor the window is on or goes to.
WindowLimits CurrentWindowLimits(int dpi);

// Bounds the limits accept, from any numbers a page or the registry gave: the
// size between one pixel and the largest, the place moved just enough to keep
// a corner of the window on the screen (up to 32 pixels each way at 96 DPI),
// so that the user can still reach it. Computed without overflow.
RECT ClampWindowBounds(int64_t left, int64_t top, int64_t width, int64_t height, const WindowLimits& limits);

// What a pop-up's frame adds to its client area, and the least client area a
// page may ask for, both at a DPI.
struct PopupMeasures {
  SIZE frame;
  int leastClient;
};

// A pop-up whose page asked for a client size (window.open's width and
// height), at the place asked for (its left and top), else centred on `owner`.
// It goes on the monitor nearest the rectangle asked for and is measured at
// that monitor's scale: its least client area and its frame. It is held to
// that monitor's work area, its top-left winning when it is larger, so that
// its caption can be reached: an owned pop-up has no taskbar button to bring it
// back from off every monitor.
RECT PopupBoundsAsked(std::optional<POINT> place, int64_t clientWidth, int64_t clientHeight, const RECT& owner,
                      std::span<const MonitorArea> monitors, SIZE largest,
                      const std::function<PopupMeasures(int dpi)>& measuresAt);

// Where the window opens, from the project's rules, the stored values and the
// monitors. A resizable window that keeps the user's position opens at the
// stored place unless it is to be centred; a stored place on no monitor (one
// taken away since) is not used, nor one never stored. Stored sizes and places
// are held to the limits, the place at the scale of the monitor it is nearest;
// a stored DPI outside kLeastStoredDpi to kMostStoredDpi (edited by hand, or
// foreign) counts as none stored.
FormPlacement DecideFormPlacement(const FormPositionRules& rules, const UserSettingValues& stored,
                                  std::span<const MonitorArea> monitors, const WindowLimits& limits);

// The DPIs a stored one may be: from half the design scale to ten times it.
inline constexpr int kLeastStoredDpi = ui::kDesignDpi / 2;
inline constexpr int kMostStoredDpi = ui::kDesignDpi * 10;

// The scale a window ends at that is put with its top-left at `position` at
// the size `first`, and then takes the size it has at the scale it is on
// (`sizeAt`): that of the monitor its final rectangle lands on, so that it is
// sized for where it stays. Where no scale holds (sized for one monitor, the
// window lands on another of a scale that sizes it back onto the first), the
// scale of the monitor under its top-left, where its caption is.
int LandingDpi(POINT position, SIZE first, const std::function<SIZE(int dpi)>& sizeAt,
               std::span<const MonitorArea> monitors);

// The stored size for a window at `dpi`: measured at another scale (a new
// setting, another monitor since), it is scaled to keep its share of the
// layout, and held to the limits.
SIZE StoredSizeAt(const FormPlacement& placement, int dpi, const WindowLimits& limits);

// A window placement's normal rectangle on the screen, from the monitor it is
// on: the system gives it in work-area coordinates (moved by a taskbar at the
// top or left), except for a tool window, whose rectangle is on the screen.
RECT NormalBoundsOnScreen(const RECT& normal, bool toolWindow, const RECT& monitor, const RECT& workArea);

// What closing stores: a maximized window (or one minimized or in the tray that
// comes back maximized) stores only that; any other its normal bounds, never the
// parking place of a minimized window, held to the limits, with the window's DPI.
void SetFormPositionToSave(UserSettingValues& values, bool maximized, const RECT& normalBounds, int dpi,
                           const WindowLimits& limits);

}  // namespace qh
