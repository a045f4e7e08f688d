/*
 * Supplies the user-interface clock: a system clock built on the tick count and on timers of the
 * layer's message window, behind a pointer that ScopedClock swaps in and restores.
 */
#include "ui/clock.h"

#include <windows.h>

#include <unordered_map>

#include "ui/ui_thread.h"

namespace qh::ui {
namespace {

class SystemClock final : public Clock {
public:
  uint32_t TickCount() override { return GetTickCount(); }

  uintptr_t Start(unsigned interval, std::function<void()> tick) override {
    if (!handlerInstalled_) {
      // The WM_TIMER handler is installed once, on the first Start, and finds each tick by its
      // timer id.
      SetMessageWindowHandler(WM_TIMER, [this](WPARAM id, LPARAM) -> LRESULT {
        auto found = ticks_.find(id);
        if (found != ticks_.end()) {
          auto tick = found->second;  // the tick may stop its own timer
          tick();
        }
        return 0;
      });
      handlerInstalled_ = true;
    }
    // Ids start at 1 and only grow, so a stopped id is never handed out again.
    uintptr_t id = nextId_++;
    ticks_[id] = std::move(tick);
    SetTimer(MessageWindow(), id, interval, nullptr);
    return id;
  }

  void Stop(uintptr_t id) override {
    // An unknown or already stopped id does nothing.
    if (ticks_.erase(id)) KillTimer(MessageWindow(), id);
  }

private:
  std::unordered_map<uintptr_t, std::function<void()>> ticks_;
  uintptr_t nextId_ = 1;
  bool handlerInstalled_ = false;
};

Clock*& Current() {
  static SystemClock system;
  static Clock* current = &system;
  return current;
}

}  // namespace

Clock& CurrentClock() { return *Current(); }

ScopedClock::ScopedClock(Clock& clock) : previous_(Current()) { Current() = &clock; }
ScopedClock::~ScopedClock() { Current() = previous_; }

}  // namespace qh::ui
