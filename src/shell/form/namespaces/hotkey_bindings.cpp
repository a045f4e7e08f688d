/*
 * Keeps two kinds of hotkey for a page: system hotkeys registered on one window with
 * RegisterHotKey, and passthrough keys that a PassthroughHook watches. The id lists, the key-to-id
 * map and the hook handle are the caller's tables, held by reference, so every change shows in the
 * form's own fields; combinations_ only remembers each system id's modifiers and key. The hook is
 * installed at the first passthrough registration, told of the map after each change, and removed
 * once no passthrough key is left or at UnregisterAll, which the destructor also runs.
 */
#include "shell/form/namespaces/hotkey_bindings.h"

#include <algorithm>

#include "shell/form/namespaces/passthrough_hook.h"

namespace qh::bridge {

HotkeyBindings::HotkeyBindings(HWND window, HotkeyTables tables, std::function<void(int id)> firePassthrough)
    : window_(window),
      registered_(tables.registered),
      passthrough_(tables.passthrough),
      hook_(tables.hook),
      firePassthrough_(std::move(firePassthrough)) {}

HotkeyBindings::~HotkeyBindings() { UnregisterAll(); }

bool HotkeyBindings::IsRegistered(int id) const {
  return std::find(registered_.begin(), registered_.end(), id) != registered_.end();
}

// An id that is not among the registered ones is left alone, so Unregister of a passthrough-only
// or unknown id costs no system call.
void HotkeyBindings::ReleaseSystemHotkey(int id) {
  if (!IsRegistered(id)) return;
  UnregisterHotKey(window_, id);
  std::erase(registered_, id);
  combinations_.erase(id);
}

HotkeyBindings::Registration HotkeyBindings::Register(int id, uint32_t virtualKey, uint32_t modifiers,
                                                     bool passthrough) {
  if (passthrough) {
    // Without the hook the key would be answered as bound and never fire.
    if (!InstallKeyboardHook()) return Registration::HookRefused;
    ReleaseSystemHotkey(id);
    // Keyed by virtual key: a key another id held now fires this id.
    passthrough_[virtualKey] = id;
    WatchPassthroughKeys();
    return Registration::Done;
  }
  const auto old = combinations_.find(id);
  const bool had = old != combinations_.end();
  const auto previous = had ? old->second : std::pair<uint32_t, uint32_t>{};
  if (had) UnregisterHotKey(window_, id);
  if (!RegisterHotKey(window_, id, modifiers, virtualKey)) {
    // Refused: the id goes back to the combination it held.
    if (had && !RegisterHotKey(window_, id, previous.first, previous.second)) ReleaseSystemHotkey(id);
    return Registration::CombinationTaken;
  }
  // Erasing before pushing keeps each id once, placed at its latest registration.
  std::erase(registered_, id);
  registered_.push_back(id);
  combinations_[id] = {modifiers, virtualKey};
  // The key stops being a passthrough key, whichever id it fired.
  passthrough_.erase(virtualKey);
  WatchPassthroughKeys();
  return Registration::Done;
}

void HotkeyBindings::Unregister(int id) {
  ReleaseSystemHotkey(id);
  std::erase_if(passthrough_, [id](const auto& entry) { return entry.second == id; });
  WatchPassthroughKeys();
  // The hook stays while any passthrough key remains.
  if (passthrough_.empty()) RemoveKeyboardHook();
}

void HotkeyBindings::UnregisterAll() {
  for (int id : registered_) UnregisterHotKey(window_, id);
  registered_.clear();
  combinations_.clear();
  passthrough_.clear();
  RemoveKeyboardHook();
}

void HotkeyBindings::WatchPassthroughKeys() {
  if (keyboardHook_) keyboardHook_->Watch(passthrough_);
}

bool HotkeyBindings::InstallKeyboardHook() {
  if (keyboardHook_) return true;
  // The callback reaches firePassthrough_ through this object, which owns the hook, so the hook
  // cannot outlive it.
  auto hook = std::make_unique<PassthroughHook>([this](int id) {
    if (firePassthrough_) firePassthrough_(id);
  });
  if (!hook->Installed()) return false;
  // Copied into the form's field so the form sees the handle in use.
  hook_ = hook->Handle();
  keyboardHook_ = std::move(hook);
  return true;
}

void HotkeyBindings::RemoveKeyboardHook() {
  keyboardHook_.reset();
  hook_ = nullptr;
}

std::wstring PassthroughHotkeyScript(int id) {
  return L"if (web && web.events && typeof web.events.onHotkey === 'function') web.events.onHotkey(" +
         std::to_wstring(id) + L");";
}

}  // namespace qh::bridge
