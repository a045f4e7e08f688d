#pragma once
#include <cstdint>
#include <functional>

namespace qh::ui {

// Time and repeating timers of the user-interface thread. The default is the
// system's tick count and window timers; tests install a clock they advance.
class Clock {
public:
  virtual ~Clock() = default;
  // Milliseconds, wrapping round like the system tick count.
  virtual uint32_t TickCount() = 0;
  // Calls `tick` every `interval` milliseconds from the message loop until the
  // returned id is stopped.
  virtual uintptr_t Start(unsigned interval, std::function<void()> tick) = 0;
  virtual void Stop(uintptr_t id) = 0;
};

Clock& CurrentClock();

// Installs a clock for as long as the object lives (tests). Timers running when
// it is installed or removed keep the clock they were started on.
class ScopedClock {
public:
  explicit ScopedClock(Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

private:
  Clock* previous_;
};

}  // namespace qh::ui
