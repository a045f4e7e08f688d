#pragma once
#include <windows.h>

#include <atomic>
#include <span>

#include "common/unique_handle.h"

namespace qh {

// A stop that one thread sets for good and work on another thread waits on
// beside its own handles (a command's pipe and process, a transfer's watchdog),
// so that the work returns at once instead of at its next check.
class StopSignal {
public:
  // Without an event (none can be made) it still answers Stopped(), and
  // WaitUnlessStopped asks that instead.
  StopSignal() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;

  void Stop() noexcept {
    stopped_ = true;
    if (event_) SetEvent(event_.get());
  }
  bool Stopped() const noexcept { return stopped_; }
  // Signalled once stopped; null when no event could be made.
  HANDLE handle() const noexcept { return event_.get(); }

private:
  UniqueHandle event_;
  std::atomic<bool> stopped_{false};
};

// What WaitUnlessStopped returns for a stop.
inline constexpr DWORD kWaitStopped = WAIT_FAILED - 1;

// Waits for any of `handles` (WAIT_OBJECT_0 + its index), the stop
// (kWaitStopped), or `milliseconds` (WAIT_TIMEOUT), whichever comes first; a
// stop set before the wait ends it at once. A stop without an event is asked at
// short intervals, so that it still ends the wait. `handles` may be empty and
// `stop` null.
DWORD WaitUnlessStopped(std::span<const HANDLE> handles, DWORD milliseconds, const StopSignal* stop);

}  // namespace qh
