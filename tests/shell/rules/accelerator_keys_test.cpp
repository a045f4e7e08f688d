/*
 * Table tests for MatchAcceleratorKey. Key builds an AcceleratorKey from a bitmask of modifiers,
 * and each case pairs it with a set of switches and checks the outcome. The first table runs with
 * the drag panel off, so every outcome there must carry no panel step. The second turns the panel
 * on and checks the panel step alongside whether the key counts as handled.
 */
#include <gtest/gtest.h>

#include "shell/rules/accelerator_keys.h"

namespace qh {
namespace {

using Action = AcceleratorAction;
using Kind = KeyEventKind;

// AltGr: the system reports the right Alt with a Ctrl of its own.
enum Mods { None = 0, Ctrl = 1, Shift = 2, Alt = 4, AltGr = Ctrl | Alt | 8 };

// Cases give key codes as plain numbers; the label of each case names the key.
AcceleratorKey Key(uint32_t key, int mods, Kind kind = Kind::KeyDown, bool repeat = false) {
  AcceleratorKey k;
  k.key = key;
  k.kind = kind;
  // A nonzero mask bit becomes true; AltGr carries the Ctrl and Alt bits, so it sets both of
  // these.
  k.ctrl = mods & Ctrl;
  k.shift = mods & Shift;
  k.alt = mods & Alt;
  // rightAlt needs all three AltGr bits: Ctrl|Alt is 5 and gives false, while AltGr is 13 and
  // gives true.
  k.rightAlt = (mods & AltGr) == AltGr;
  k.repeat = repeat;
  return k;
}

TEST(AcceleratorKeyTest, FirstMatchingRowDecides) {
  // Each switch set is a default with a single flag turned on, so a case shows that flag's effect
  // alone.
  AcceleratorSwitches plain;
  AcceleratorSwitches developer;
  developer.developer = true;
  AcceleratorSwitches urlInput;
  urlInput.useUrlInput = true;
  AcceleratorSwitches escExit;
  escExit.escExit = true;

  struct Case {
    const char* name;
    AcceleratorKey key;
    AcceleratorSwitches switches;
    bool handled;
    Action action;
  };
  // handled true with Action::None means the key is swallowed; a repeat of an acting key gets only
  // that, so its action fires once per press. Esc exit is the reverse: an action with handled
  // false.
  const Case cases[] = {
      {"F1 opens help", Key(112, None), plain, true, Action::Help},
      {"F1 held down: once only", Key(112, None, Kind::KeyDown, true), plain, true, Action::None},
      {"F1 released: handled, nothing", Key(112, None, Kind::KeyUp), plain, true, Action::None},
      {"Alt+W asks for an address", Key('W', Alt, Kind::SystemKeyDown), urlInput, true, Action::UrlInput},
      {"Alt+W without the switch is swallowed", Key('W', Alt, Kind::SystemKeyDown), plain, true, Action::None},
      {"Alt+W held down: once only", Key('W', Alt, Kind::SystemKeyDown, true), urlInput, true, Action::None},
      {"Ctrl+Alt+W is no address key", Key('W', Ctrl | Alt), urlInput, false, Action::None},
      {"Esc with the exit switch leaves", Key(27, None), escExit, false, Action::EscExit},
      {"Esc released does not leave again", Key(27, None, Kind::KeyUp), escExit, false, Action::None},
      {"Esc exit wins over Shift+Esc", Key(27, Shift), escExit, false, Action::EscExit},
      {"Shift+Esc is a developer key", Key(27, Shift), plain, true, Action::None},
      {"Shift+Esc for a developer", Key(27, Shift), developer, false, Action::None},
      {"plain Esc is the engine's", Key(27, None), plain, false, Action::None},
      {"F12", Key(123, None), plain, true, Action::None},
      {"F12 for a developer", Key(123, None), developer, false, Action::None},
      {"Ctrl+Shift+I", Key('I', Ctrl | Shift), plain, true, Action::None},
      {"Ctrl+I alone is the engine's", Key('I', Ctrl), plain, false, Action::None},
      {"Ctrl+U", Key('U', Ctrl), plain, true, Action::None},
      {"Ctrl+Shift+U is the engine's", Key('U', Ctrl | Shift), plain, false, Action::None},
      {"Ctrl+Shift+Delete", Key(46, Ctrl | Shift), plain, true, Action::None},
      {"Alt+F4 is gated too", Key(115, Alt, Kind::SystemKeyDown), plain, true, Action::None},
      {"Ctrl+Shift+N", Key('N', Ctrl | Shift), plain, true, Action::None},
      {"F11 toggles full screen", Key(122, None), plain, true, Action::FullScreen},
      {"F11 released: handled, nothing", Key(122, None, Kind::KeyUp), plain, true, Action::None},
      {"any other key", Key('A', Ctrl), plain, false, Action::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcceleratorOutcome outcome = MatchAcceleratorKey(c.key, c.switches);
    EXPECT_EQ(outcome.handled, c.handled);
    EXPECT_EQ(outcome.action, c.action);
    // Without the dragPanel switch no key makes a panel step.
    EXPECT_EQ(outcome.dragPanel, DragPanelStep::None);
  }
}

// Ctrl with the left Alt shows the panel and anything else hides it. The hiding does not stop the
// table: F12 is still handled. F1 is matched before the panel gets a step, so its outcome has
// none.
TEST(AcceleratorKeyTest, DragPanelFollowsCtrlWithTheLeftAltAndTheTableGoesOn) {
  AcceleratorSwitches panel;
  panel.dragPanel = true;
  struct Case {
    const char* name;
    AcceleratorKey key;
    DragPanelStep step;
    bool handled;
  };
  // AltGr rows have rightAlt set, so they hide the panel and stay unhandled for the page.
  const Case cases[] = {
      {"Ctrl+Alt shows it", Key(17, Ctrl | Alt), DragPanelStep::Show, false},
      {"any other key hides it", Key('A', None), DragPanelStep::Hide, false},
      {"the developer rows still act", Key(123, None), DragPanelStep::Hide, true},
      {"F1 comes before the panel", Key(112, None), DragPanelStep::None, true},
      // AltGr types "@" or "{" and its key goes on to the page.
      {"AltGr+Q hides it", Key('Q', AltGr), DragPanelStep::Hide, false},
      {"AltGr's own Ctrl hides it", Key(17, AltGr), DragPanelStep::Hide, false},
      {"AltGr+7 on a system key", Key('7', AltGr, Kind::SystemKeyDown), DragPanelStep::Hide, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcceleratorOutcome outcome = MatchAcceleratorKey(c.key, panel);
    // The step and handled are checked together, since a key may both hide the panel and be
    // handled.
    EXPECT_EQ(outcome.dragPanel, c.step);
    EXPECT_EQ(outcome.handled, c.handled);
  }
}

}  // namespace
}  // namespace qh
