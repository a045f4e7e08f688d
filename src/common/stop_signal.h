#pragma once
#include <windows.h>

#include <atomic>

#include "common/unique_handle.h"

namespace qh {

// A stop that one thread sets for good and work on another thread waits on
// beside its own handles (a command's pipe and process, a transfer's watchdog),
// so that the work returns at once instead of at its next check.
class StopSignal {
public:
  // Without an event (none can be made) it still answers Stopped(); waits then
  // end only by their own time.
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

}  // namespace qh
