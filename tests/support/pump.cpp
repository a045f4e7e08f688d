/*
 * PumpUntil drains all queued messages, then checks done, and otherwise sleeps until input arrives
 * or for at most 20 ms, so done is polled even when no messages come. PumpFor runs the same loop
 * with a condition that never holds.
 */
#include "support/pump.h"

#include <windows.h>

namespace qh::test {

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // done is checked before the deadline, so a condition met on the last pass still returns true.
    if (done()) return true;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::min<long long>(left.count(), 20)),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

void PumpFor(std::chrono::milliseconds duration) {
  PumpUntil([] { return false; }, duration);
}

}  // namespace qh::test
