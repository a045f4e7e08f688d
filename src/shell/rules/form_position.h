#pragma once
#include <windows.h>

#include <optional>
#include <span>

#include "shell/rules/user_settings.h"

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
  bool maximized = false;
};

// Where the window opens, from the project's rules, the stored values and the
// monitors' rectangles. A resizable window that keeps the user's position opens
// at the stored place unless it is to be centred; a stored place on no monitor
// (one taken away since) is not used, nor one never stored.
FormPlacement DecideFormPlacement(const FormPositionRules& rules, const UserSettingValues& stored,
                                  std::span<const RECT> monitors);

// What closing stores: a maximized window (or one minimized or in the tray that
// comes back maximized) stores only that; any other its normal bounds, never the
// parking place of a minimized window.
void SetFormPositionToSave(UserSettingValues& values, bool maximized, const RECT& normalBounds);

}  // namespace qh
