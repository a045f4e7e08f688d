/*
 * Advance fires timers in due order, setting now to each due time before that timer's tick runs,
 * and then lands on the target.
 */
#include "support/manual_clock.h"

namespace qh::test {

ManualClock::ManualClock(uint32_t start) : now_(start) {}

uintptr_t ManualClock::Start(unsigned interval, std::function<void()> tick) {
  uintptr_t id = nextId_++;
  timers_[id] = {interval, now_ + interval, std::move(tick)};
  return id;
}

void ManualClock::Stop(uintptr_t id) { timers_.erase(id); }

void ManualClock::Advance(uint32_t milliseconds) {
  uint32_t target = now_ + milliseconds;
  for (;;) {
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
      if (next == timers_.end() || it->second.due < next->second.due) next = it;
    // Starting at 1000, a 300 ms timer and Advance(700) tick at 1300 and 1600; 1900 is past the
    // 1700 target, so the loop stops there.
    if (next == timers_.end() || next->second.due > target) break;
    now_ = next->second.due;
    next->second.due += next->second.interval;
    auto tick = next->second.tick;  // the tick may stop or restart its timer
    tick();
  }
  now_ = target;
}

}  // namespace qh::test
