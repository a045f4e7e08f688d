#include "common/detached_thread.h"

#include <windows.h>
#include <process.h>

#include <new>

#include "common/failure.h"
#include "common/log.h"

namespace qh::detail {
namespace {

struct Start {
  DetachedEntry entry;
  void* body;
};

unsigned __stdcall RunDetached(void* argument) noexcept {
  const Start start = *static_cast<Start*>(argument);
  delete static_cast<Start*>(argument);
  start.entry(start.body);
  return 0;
}

}  // namespace

// Not std::thread(...).detach(): with this toolchain's thread library, a thread
// that has already ended when it is detached (a short work on a busy machine)
// has its record freed while its own exit is still to write to it. The next
// thread started takes that record over, and the damage shows later and
// elsewhere: a join that throws "No such process", a thread that never runs its
// work. A thread that is never joinable has no such moment: its handle is
// closed here, and nothing else refers to it. Started through the C runtime,
// whose per-thread state is then made and let go with the thread.
bool StartDetached(DetachedEntry entry, void* body) noexcept {
  Start* start = new (std::nothrow) Start{entry, body};
  if (!start) return false;
  const uintptr_t thread = _beginthreadex(nullptr, 0, RunDetached, start, 0, nullptr);
  if (thread == 0) {
    delete start;
    return false;
  }
  CloseHandle(reinterpret_cast<HANDLE>(thread));
  return true;
}

void LogDetachedFailure() noexcept {
  try {
    DebugLog(L"StartDetachedThread: the thread's work failed: " + DescribeCurrentException());
  } catch (...) {
  }
}

}  // namespace qh::detail
