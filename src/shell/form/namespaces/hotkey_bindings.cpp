#include "shell/form/namespaces/hotkey_bindings.h"

#include <algorithm>

#include "ui/ui_thread.h"

namespace qh::bridge {
namespace {

// The one object whose passthrough keys the process's hook watches.
HotkeyBindings* hookOwner = nullptr;

}  // namespace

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

void HotkeyBindings::ReleaseSystemHotkey(int id) {
  if (!IsRegistered(id)) return;
  UnregisterHotKey(window_, id);
  std::erase(registered_, id);
  combinations_.erase(id);
}

bool HotkeyBindings::Register(int id, uint32_t virtualKey, uint32_t modifiers, bool passthrough) {
  if (passthrough) {
    ReleaseSystemHotkey(id);
    passthrough_[virtualKey] = id;
    InstallKeyboardHook();
    return true;
  }
  const auto old = combinations_.find(id);
  const bool had = old != combinations_.end();
  const auto previous = had ? old->second : std::pair<uint32_t, uint32_t>{};
  if (had) UnregisterHotKey(window_, id);
  if (!RegisterHotKey(window_, id, modifiers, virtualKey)) {
    // Refused: the id goes back to the combination it held.
    if (had && !RegisterHotKey(window_, id, previous.first, previous.second)) ReleaseSystemHotkey(id);
    return false;
  }
  std::erase(registered_, id);
  registered_.push_back(id);
  combinations_[id] = {modifiers, virtualKey};
  passthrough_.erase(virtualKey);
  return true;
}

void HotkeyBindings::Unregister(int id) {
  ReleaseSystemHotkey(id);
  std::erase_if(passthrough_, [id](const auto& entry) { return entry.second == id; });
  if (passthrough_.empty()) RemoveKeyboardHook();
}

void HotkeyBindings::UnregisterAll() {
  for (int id : registered_) UnregisterHotKey(window_, id);
  registered_.clear();
  combinations_.clear();
  passthrough_.clear();
  RemoveKeyboardHook();
}

void HotkeyBindings::InstallKeyboardHook() {
  if (hook_) return;
  ui::MessageWindow();  // the hook posts through it
  hook_ = SetWindowsHookExW(WH_KEYBOARD_LL, LowLevelKeyboardProc, nullptr, 0);
  if (hook_) hookOwner = this;
}

void HotkeyBindings::RemoveKeyboardHook() {
  if (!hook_) return;
  UnhookWindowsHookEx(hook_);
  hook_ = nullptr;
  if (hookOwner == this) hookOwner = nullptr;
}

// Called for every key of the system while the process waits for messages: it
// only looks the key up and posts, and never swallows the key.
LRESULT CALLBACK HotkeyBindings::LowLevelKeyboardProc(int code, WPARAM message, LPARAM data) noexcept {
  try {
    if (code >= 0 && message == WM_KEYDOWN && hookOwner) {
      DWORD process = 0;
      GetWindowThreadProcessId(GetForegroundWindow(), &process);
      const auto found = hookOwner->passthrough_.find(reinterpret_cast<const KBDLLHOOKSTRUCT*>(data)->vkCode);
      if (process != GetCurrentProcessId() && found != hookOwner->passthrough_.end()) {
        const std::weak_ptr<int> life = hookOwner->life_;
        HotkeyBindings* owner = hookOwner;
        const int id = found->second;
        ui::PostToUiThread([life, owner, id] {
          if (life.lock() && owner->firePassthrough_) owner->firePassthrough_(id);
        });
      }
    }
  } catch (...) {
  }
  return CallNextHookEx(nullptr, code, message, data);
}

std::wstring PassthroughHotkeyScript(int id) {
  return L"if (web && web.events && typeof web.events.onHotkey === 'function') web.events.onHotkey(" +
         std::to_wstring(id) + L");";
}

}  // namespace qh::bridge
