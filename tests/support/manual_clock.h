#pragma once
#include <cstdint>
#include <functional>
#include <map>

#include "ui/clock.h"

namespace qh::test {

// A clock that moves only when the test says so. Installed for its lifetime.
class ManualClock final : public ui::Clock {
public:
  explicit ManualClock(uint32_t start = 1000);

  uint32_t TickCount() override { return now_; }
  uintptr_t Start(unsigned interval, std::function<void()> tick) override;
  void Stop(uintptr_t id) override;
  // Moves time on, running every timer that falls due on the way, in time order.
  void Advance(uint32_t milliseconds);
  size_t RunningTimers() const { return timers_.size(); }

private:
  struct Running {
    unsigned interval;
    uint32_t due;
    std::function<void()> tick;
  };
  uint32_t now_;
  uintptr_t nextId_ = 1;
  std::map<uintptr_t, Running> timers_;
  ui::ScopedClock installed_{*this};
};

}  // namespace qh::test
