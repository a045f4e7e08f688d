#pragma once
#include <windows.h>

namespace qh {

// Ends `process` and every process it started, and those they started, when no
// job holds them: found by their parent's id in snapshots of the system's
// processes. Returns once no new one turns up.
void EndProcessTree(HANDLE process);

}  // namespace qh
