#include "common/stop_signal.h"

#include <algorithm>
#include <vector>

namespace qh {
namespace {

// How often a stop without an event is asked: soon enough for a person who
// closes the window, seldom enough to cost nothing.
constexpr DWORD kStopPollMs = 50;

}  // namespace

DWORD WaitUnlessStopped(std::span<const HANDLE> handles, DWORD milliseconds, const StopSignal* stop) {
  std::vector<HANDLE> waits(handles.begin(), handles.end());
  const bool polled = stop && !stop->handle();
  if (stop && !polled) waits.push_back(stop->handle());
  const ULONGLONG end = GetTickCount64() + milliseconds;
  for (;;) {
    if (stop && stop->Stopped()) return kWaitStopped;
    const ULONGLONG now = GetTickCount64();
    const DWORD left = milliseconds == INFINITE ? INFINITE : now >= end ? 0 : static_cast<DWORD>(end - now);
    const DWORD slice = polled ? std::min(left, kStopPollMs) : left;
    // The system refuses a wait on no handles: with none, the wait is a pause.
    DWORD woke = WAIT_TIMEOUT;
    if (waits.empty())
      Sleep(slice);
    else
      woke = WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, slice);
    if (woke == WAIT_TIMEOUT && slice != left) continue;
    if (woke == WAIT_OBJECT_0 + handles.size()) return kWaitStopped;  // the stop's event
    return woke;
  }
}

}  // namespace qh
