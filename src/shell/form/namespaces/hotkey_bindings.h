#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qh {
class TfrmMain;
}

namespace qh::bridge {

class BridgeCall;
class PassthroughHook;

// The tables a window keeps of its hotkeys (the main form's fields): ids of
// system hotkeys in registration order, passthrough key (virtual-key code) to
// id, and the keyboard hook (the handle it was installed with; it is renewed on
// its own thread, see PassthroughHook).
struct HotkeyTables {
  std::vector<int>& registered;
  std::map<uint32_t, int>& passthrough;
  HHOOK& hook;
};

// The page's hotkeys: system hotkeys registered on one window (they arrive there
// as WM_HOTKEY), and passthrough keys watched by a low-level keyboard hook, which
// only observes, on a thread of its own. Whatever is registered or hooked goes
// with the object.
class HotkeyBindings {
public:
  // `firePassthrough` runs on the user-interface thread for a passthrough key
  // pressed while a window of another process is in front.
  HotkeyBindings(HWND window, HotkeyTables tables, std::function<void(int id)> firePassthrough);
  ~HotkeyBindings();
  HotkeyBindings(const HotkeyBindings&) = delete;
  HotkeyBindings& operator=(const HotkeyBindings&) = delete;

  enum class Registration { Done, CombinationTaken, HookRefused };
  // When the window manager refuses the combination, or the system the
  // keyboard hook a passthrough key needs, the id keeps what it had then,
  // system hotkey and passthrough key alike.
  Registration Register(int id, uint32_t virtualKey, uint32_t modifiers, bool passthrough);
  // Every binding of the id.
  void Unregister(int id);
  void UnregisterAll();

  bool IsRegistered(int id) const;
  // The passthrough keys' hook, while there is one.
  PassthroughHook* keyboardHook() const { return keyboardHook_.get(); }

private:
  void ReleaseSystemHotkey(int id);
  void WatchPassthroughKeys();
  bool InstallKeyboardHook();
  void RemoveKeyboardHook();

  HWND window_;
  std::vector<int>& registered_;
  std::map<uint32_t, int>& passthrough_;
  HHOOK& hook_;
  std::function<void(int)> firePassthrough_;
  std::map<int, std::pair<uint32_t, uint32_t>> combinations_;  // id -> (modifiers, key)
  std::unique_ptr<PassthroughHook> keyboardHook_;
};

// The statement that raises the page's hotkey event for a passthrough key (a
// system hotkey's, for WM_HOTKEY, is the main window's `HotkeyStatement`).
std::wstring PassthroughHotkeyScript(int id);

// The bindings the hotkey operations act on: the main form's, made at the first
// request, on its window and its fields.
HotkeyBindings& HotkeysOf(const BridgeCall& call);

// Unregisters the main form's hotkeys and removes its hook; for its destructor.
void ReleaseHotkeysOf(const TfrmMain& form);

// Tests only: while it lives, the hotkey operations act on `bindings`.
class ScopedHotkeyBindings {
public:
  explicit ScopedHotkeyBindings(HotkeyBindings& bindings);
  ~ScopedHotkeyBindings();
  ScopedHotkeyBindings(const ScopedHotkeyBindings&) = delete;
  ScopedHotkeyBindings& operator=(const ScopedHotkeyBindings&) = delete;

private:
  HotkeyBindings* previous_;
};

}  // namespace qh::bridge
