#include "shell/form/namespaces/passthrough_hook.h"

#include <cstring>

#include "ui/ui_thread.h"

namespace qh::bridge {
namespace {

constexpr UINT kCheckMessage = WM_APP + 1;

// The hook of this thread; the system calls the procedure on it only.
thread_local PassthroughHook* hookOfThread = nullptr;

// Read on the hook's thread.
std::atomic<bool> refused{false};

bool SameEvent(const KBDLLHOOKSTRUCT& a, const KBDLLHOOKSTRUCT& b) {
  return a.vkCode == b.vkCode && a.scanCode == b.scanCode && a.flags == b.flags && a.time == b.time;
}

}  // namespace

PassthroughHook::PassthroughHook(std::function<void(int id)> fire) : fire_(std::move(fire)) {
  ui::MessageWindow();  // the reports are posted through it
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  thread_ = std::thread([this, ready] { Run(ready); });
  WaitForSingleObject(ready, INFINITE);
  CloseHandle(ready);
}

PassthroughHook::~PassthroughHook() {
  PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
  thread_.join();
}

void PassthroughHook::Watch(const std::map<uint32_t, int>& keys) {
  std::lock_guard guard(keysLock_);
  keys_ = keys;
}

void PassthroughHook::Check() {
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (PostThreadMessageW(threadId_, kCheckMessage, 0, reinterpret_cast<LPARAM>(done)))
    WaitForSingleObject(done, INFINITE);
  CloseHandle(done);
}

HHOOK PassthroughHook::Install() {
  if (refused) return nullptr;
  return SetWindowsHookExW(WH_KEYBOARD_LL, Procedure, nullptr, 0);
}

PassthroughHook::ScopedRefusal::ScopedRefusal() { refused = true; }
PassthroughHook::ScopedRefusal::~ScopedRefusal() { refused = false; }

void PassthroughHook::Run(HANDLE ready) {
  hookOfThread = this;
  MSG message;
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the thread's queue, for the posts
  threadId_ = GetCurrentThreadId();
  lastCall_ = renewedFor_ = GetTickCount();
  handle_ = Install();
  SetEvent(ready);
  if (!handle_.load()) return;
  const UINT_PTR timer = SetTimer(nullptr, 0, kCheckIntervalMs, nullptr);
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && message.wParam == timer) {
      CheckNow();
    } else if (message.message == kCheckMessage) {
      CheckNow();
      SetEvent(reinterpret_cast<HANDLE>(message.lParam));
    } else {
      DispatchMessageW(&message);
    }
  }
  KillTimer(nullptr, timer);
  UnhookWindowsHookEx(handle_.exchange(nullptr));
  hookOfThread = nullptr;
}

// Input the hook did not see since its last call (or since the last renewal):
// the new hook goes in before the old one goes, so no key falls between them.
void PassthroughHook::CheckNow() {
  LASTINPUTINFO input{sizeof(input)};
  if (!GetLastInputInfo(&input)) return;
  const auto after = [](DWORD later, DWORD earlier) { return static_cast<int32_t>(later - earlier) > 0; };
  if (!after(input.dwTime, lastCall_) || !after(input.dwTime, renewedFor_)) return;
  renewedFor_ = input.dwTime;
  HHOOK renewed = Install();
  if (!renewed) return;
  UnhookWindowsHookEx(handle_.exchange(renewed));
}

void PassthroughHook::OnKey(WPARAM message, const KBDLLHOOKSTRUCT& key) {
  lastCall_ = GetTickCount();
  if (SameEvent(key, lastEvent_)) return;
  lastEvent_ = key;
  if (message != WM_KEYDOWN) return;
  DWORD process = 0;
  GetWindowThreadProcessId(GetForegroundWindow(), &process);
  if (process == GetCurrentProcessId()) return;
  int id = 0;
  {
    std::lock_guard guard(keysLock_);
    const auto found = keys_.find(key.vkCode);
    if (found == keys_.end()) return;
    id = found->second;
  }
  ui::PostToUiThread([this, alive = alive_, id] {
    if (alive.lock() && fire_) fire_(id);
  });
}

// Only looks and posts, and never swallows the key.
LRESULT CALLBACK PassthroughHook::Procedure(int code, WPARAM message, LPARAM data) noexcept {
  try {
    if (code >= 0 && hookOfThread) hookOfThread->OnKey(message, *reinterpret_cast<const KBDLLHOOKSTRUCT*>(data));
  } catch (...) {
  }
  return CallNextHookEx(nullptr, code, message, data);
}

}  // namespace qh::bridge
