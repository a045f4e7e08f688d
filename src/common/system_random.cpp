#include "common/system_random.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <limits>

#include "common/failure.h"

namespace qh {

// Not the cipher library's generator: on a process's first random bytes it
// gathers entropy by asking the system for every kind of information it has,
// the list of every handle on the machine among them. That walk is slow, makes
// the library print a note about disk statistics to the user, and under Wine it
// crashed the server when another process was just starting.
void FillWithSystemRandom(std::span<uint8_t> bytes) {
  while (!bytes.empty()) {
    const size_t chunk = std::min<size_t>(bytes.size(), std::numeric_limits<ULONG>::max());
    const NTSTATUS status =
        BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(chunk), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status)) throw Failure(L"The system gave no random bytes");
    bytes = bytes.subspan(chunk);
  }
}

}  // namespace qh
