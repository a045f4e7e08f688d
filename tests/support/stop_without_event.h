#pragma once
#include <windows.h>

#include <optional>

#include "common/stop_signal.h"
#include "support/import_patch.h"

namespace qh::test {

// Makes `stop` as it is when the system can give it no event (out of
// resources): a stop that only its flag tells.
inline void MakeStopWithoutEvent(std::optional<StopSignal>& stop) {
  using CreateEvent = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCWSTR);
  const CreateEvent noEvent = [](LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCWSTR) -> HANDLE {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  };
  const ScopedImportPatch patch("kernel32.dll", "CreateEventW", reinterpret_cast<void*>(noEvent));
  stop.emplace();
}

}  // namespace qh::test
