#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace qh::bridge {

// The low-level keyboard hook of the passthrough keys, on a thread of its own.
// The system calls such a hook for every key of the desktop and waits for it;
// on the window's thread it would wait behind whatever that thread is doing,
// and the system silently removes a hook that keeps it waiting. Here the hook
// only looks the key up and posts, and its thread does nothing else.
//
// The system says nothing when it removes a hook, so the thread checks every
// kCheckIntervalMs: when the session had input after the hook was last called,
// the hook may be gone and is installed afresh. Mouse input counts too, so a
// moving mouse renews a live hook now and then, which costs little.
class PassthroughHook {
public:
  static constexpr unsigned kCheckIntervalMs = 2000;

  // `fire` runs on the user-interface thread, with the id of a watched key
  // pressed (key down) while a window of another process is in front. The
  // constructor runs on that thread; Installed() tells whether the system took
  // the hook.
  explicit PassthroughHook(std::function<void(int id)> fire);
  ~PassthroughHook();
  PassthroughHook(const PassthroughHook&) = delete;
  PassthroughHook& operator=(const PassthroughHook&) = delete;

  bool Installed() const { return handle_.load() != nullptr; }
  // The hook now in place (it changes when it is installed again).
  HHOOK Handle() const { return handle_.load(); }

  // The keys watched (virtual-key code -> id), replacing the earlier ones.
  void Watch(const std::map<uint32_t, int>& keys);

  // Runs the removal check at once on the hook's thread and returns after it.
  void Check();

  // Tests only: while it lives, the system refuses every new hook of this kind.
  class ScopedRefusal {
  public:
    ScopedRefusal();
    ~ScopedRefusal();
    ScopedRefusal(const ScopedRefusal&) = delete;
    ScopedRefusal& operator=(const ScopedRefusal&) = delete;
  };

private:
  static LRESULT CALLBACK Procedure(int code, WPARAM message, LPARAM data) noexcept;
  void Run(HANDLE ready);
  void OnKey(WPARAM message, const KBDLLHOOKSTRUCT& key);
  void CheckNow();
  HHOOK Install();

  std::function<void(int)> fire_;
  std::mutex keysLock_;
  std::map<uint32_t, int> keys_;
  std::atomic<HHOOK> handle_{nullptr};
  // Hook thread only: the tick of the hook's last call, the input tick the
  // last renewal answered, and the last event seen (a renewal briefly has two
  // hooks of ours in the chain).
  DWORD lastCall_ = 0;
  DWORD renewedFor_ = 0;
  KBDLLHOOKSTRUCT lastEvent_{};
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  const std::weak_ptr<int> alive_ = life_;
  DWORD threadId_ = 0;
  std::thread thread_;
};

}  // namespace qh::bridge
