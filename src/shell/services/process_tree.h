#pragma once
#include <windows.h>

#include <optional>

namespace qh {

// Ends `process` and every process it started, and those they started, when no
// job holds them: found by their parent's id in snapshots of the system's
// processes, each taken only when it names that parent itself, begun within
// that parent's life. Returns once no new one turns up.
void EndProcessTree(HANDLE process);

// The id of the process that started `process` (open with at least
// PROCESS_QUERY_LIMITED_INFORMATION), read from the process itself; none when
// the system does not say.
std::optional<DWORD> ParentProcessId(HANDLE process);

// A process's life: `exited` is zero while it runs.
struct ProcessLife {
  FILETIME created;
  FILETIME exited;
};

// Whether a process that names `parent`'s id as its parent, begun at `begun`
// and listed in a snapshot taken by `listed`, is that parent's child.
bool BegunAsChildOf(const ProcessLife& parent, const FILETIME& begun, const FILETIME& listed);

}  // namespace qh
