/*
 * Decides what the browser's accelerator keys do by scanning a fixed table of rows, each holding a
 * key (or any key), a condition on the modifiers or the project's switches, and an effect.
 * MatchAcceleratorKey walks the rows in order. The drag-panel rows only record a panel step and
 * let the scan go on. The first other matching row ends the scan and fixes whether the engine is
 * kept from the key and which one-off action runs. Modifier conditions go through
 * IsDragAccelerator, so Ctrl with AltGr never counts as the drag keys.
 */
#include "shell/rules/accelerator_keys.h"

#include <array>

#include "shell/rules/drag_keys.h"

namespace qh {
namespace {

// The condition a row needs besides its key; EscExitOn tests the project's switch, not a modifier.
enum class When {
  Always,
  AltNotCtrl,
  DragAccelerator,
  NotDragAccelerator,
  CtrlShift,
  CtrlNotShift,
  ShiftNotCtrl,
  Alt,
  EscExitOn,
};

// What a matching row does: the developer gate blocks the engine's own
// function unless the project is in developer mode.
enum class Effect { Help, UrlInput, ShowDragPanel, HideDragPanel, EscExit, DeveloperGate, FullScreen };

// One row of the table; because the first non-panel match returns, a row's position decides which
// of two overlapping rows wins.
struct Row {
  uint32_t key;  // 0: any key
  When when;
  Effect effect;
};

constexpr uint32_t kAnyKey = 0;

// Rows before the two panel rows (F1, Alt+W) return before any panel step is set. Esc meets the
// EscExit row first, which matches only with escExit on, so Shift+Esc exits then and is only gated
// when escExit is off.
constexpr std::array kRows = {
    Row{112 /* F1 */, When::Always, Effect::Help},
    Row{'W', When::AltNotCtrl, Effect::UrlInput},
    Row{kAnyKey, When::DragAccelerator, Effect::ShowDragPanel},
    Row{kAnyKey, When::NotDragAccelerator, Effect::HideDragPanel},
    Row{27 /* Esc */, When::EscExitOn, Effect::EscExit},
    Row{123 /* F12 */, When::Always, Effect::DeveloperGate},
    Row{'C', When::CtrlShift, Effect::DeveloperGate},
    Row{'J', When::CtrlShift, Effect::DeveloperGate},
    Row{'I', When::CtrlShift, Effect::DeveloperGate},
    Row{'U', When::CtrlNotShift, Effect::DeveloperGate},
    Row{27 /* Esc */, When::ShiftNotCtrl, Effect::DeveloperGate},
    Row{46 /* Delete */, When::CtrlShift, Effect::DeveloperGate},
    Row{'P', When::CtrlShift, Effect::DeveloperGate},
    Row{'E', When::CtrlShift, Effect::DeveloperGate},
    Row{'O', When::CtrlShift, Effect::DeveloperGate},
    Row{122 /* F11 */, When::Always, Effect::FullScreen},
    Row{115 /* F4 */, When::Alt, Effect::DeveloperGate},
    Row{'N', When::CtrlShift, Effect::DeveloperGate},
};

// Whether a row's condition holds for this key and these switches; the final false is reached only
// by a value outside the enum.
bool Holds(When when, const AcceleratorKey& key, const AcceleratorSwitches& switches) {
  switch (when) {
    case When::Always: return true;
    case When::AltNotCtrl: return key.alt && !key.ctrl;
    case When::DragAccelerator: return IsDragAccelerator(key.ctrl, key.alt, key.rightAlt);
    case When::NotDragAccelerator: return !IsDragAccelerator(key.ctrl, key.alt, key.rightAlt);
    case When::CtrlShift: return key.ctrl && key.shift;
    case When::CtrlNotShift: return key.ctrl && !key.shift;
    case When::ShiftNotCtrl: return key.shift && !key.ctrl;
    case When::Alt: return key.alt;
    case When::EscExitOn: return switches.escExit;
  }
  return false;
}

// The panel rows are skipped entirely when the window has no drag panel, so the outcome keeps
// DragPanelStep::None.
bool IsDragPanelStep(Effect effect) { return effect == Effect::ShowDragPanel || effect == Effect::HideDragPanel; }

}  // namespace

bool IsKeyDownKind(KeyEventKind kind) { return kind == KeyEventKind::KeyDown || kind == KeyEventKind::SystemKeyDown; }

AcceleratorOutcome MatchAcceleratorKey(const AcceleratorKey& key, const AcceleratorSwitches& switches) {
  AcceleratorOutcome outcome;
  // A key down, plain or system, that is not auto-repeat. Key ups and repeats still match their
  // row and get its handled value, but trigger no action.
  const bool firstDown = IsKeyDownKind(key.kind) && !key.repeat;
  for (const Row& row : kRows) {
    // Example: Ctrl+left Alt+W with dragPanel on. The Alt+W row fails because Ctrl is held, the
    // Show row sets Show and continues, and no later row matches, so handled stays false with the
    // panel step Show.
    if (row.key != kAnyKey && row.key != key.key) continue;
    if (IsDragPanelStep(row.effect) && !switches.dragPanel) continue;
    if (!Holds(row.when, key, switches)) continue;
    switch (row.effect) {
      case Effect::ShowDragPanel:
      case Effect::HideDragPanel:
        // The two panel rows exclude each other, and the table goes on after them.
        outcome.dragPanel = row.effect == Effect::ShowDragPanel ? DragPanelStep::Show : DragPanelStep::Hide;
        continue;
      case Effect::Help:
        outcome.handled = true;
        if (firstDown) outcome.action = AcceleratorAction::Help;
        return outcome;
      case Effect::UrlInput:
        outcome.handled = true;
        if (firstDown && switches.useUrlInput) outcome.action = AcceleratorAction::UrlInput;
        return outcome;
      // EscExit leaves handled false, so the engine still receives Esc.
      case Effect::EscExit:
        if (firstDown) outcome.action = AcceleratorAction::EscExit;
        return outcome;
      // The engine is kept from the key only when developer mode is off; no action is taken either
      // way.
      case Effect::DeveloperGate:
        outcome.handled = !switches.developer;
        return outcome;
      case Effect::FullScreen:
        outcome.handled = true;
        if (firstDown) outcome.action = AcceleratorAction::FullScreen;
        return outcome;
    }
  }
  // No row that ends the scan matched: not handled, no action, with whatever step the panel rows
  // set.
  return outcome;
}

}  // namespace qh
