#pragma once
#include <cstdint>

namespace qh {

// The engine's kinds of key event.
enum class KeyEventKind : uint32_t { KeyDown = 0, KeyUp = 1, SystemKeyDown = 2, SystemKeyUp = 3 };
bool IsKeyDownKind(KeyEventKind kind);

struct AcceleratorKey {
  uint32_t key = 0;  // virtual key
  KeyEventKind kind = KeyEventKind::KeyDown;
  bool ctrl = false, shift = false, alt = false;
  bool rightAlt = false;  // the Alt held is (or includes) the right one, AltGr
  bool repeat = false;  // the key was already down (auto-repeat)
};

// The project's switches the key table reads, and whether the frameless
// window's drag panel exists.
struct AcceleratorSwitches {
  bool developer = false;    // the engine's developer keys work
  bool useUrlInput = false;  // Alt+W asks for an address
  bool escExit = false;      // Esc ends the program
  bool dragPanel = false;
};

enum class AcceleratorAction { None, Help, UrlInput, EscExit, FullScreen };
enum class DragPanelStep { None, Show, Hide };

struct AcceleratorOutcome {
  bool handled = false;  // the engine does not act on the key
  AcceleratorAction action = AcceleratorAction::None;
  DragPanelStep dragPanel = DragPanelStep::None;
};

// The browser's key table, for projects that keep the browser's own keys on:
// the first matching row acts. Actions that do something once (help, the
// address dialog, leaving, full screen) run on the first key down only, while
// their row answers every kind of event alike.
AcceleratorOutcome MatchAcceleratorKey(const AcceleratorKey& key, const AcceleratorSwitches& switches);

}  // namespace qh
