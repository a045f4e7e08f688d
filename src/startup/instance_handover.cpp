#include "startup/instance_handover.h"

#include <algorithm>
#include <cwchar>
#include <optional>

#include "common/log.h"
#include "common/path_text.h"
#include "common/unique_handle.h"
#include "startup/instance_messages.h"

namespace qh {
namespace {

// The first instance owns the one-instance mutex; a second one keeps its handle,
// not owned, so that it can take the running instance's place once that lets go.
struct InstanceMutex {
  UniqueHandle handle;
  bool owned = false;
};

InstanceMutex& TheInstanceMutex() {
  static InstanceMutex mutex;
  return mutex;
}

// An instance that ended without letting go leaves the mutex abandoned: the
// wait then makes this process its owner all the same.
bool WaitToOwnSingleInstanceMutex(std::chrono::milliseconds timeout) {
  InstanceMutex& mutex = TheInstanceMutex();
  if (!mutex.handle) {
    Sleep(static_cast<DWORD>(timeout.count()));
    return false;
  }
  DWORD waited = WaitForSingleObject(mutex.handle.get(), static_cast<DWORD>(timeout.count()));
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return false;
  mutex.owned = true;
  return true;
}

}  // namespace

std::wstring FilePathFromCopyData(const COPYDATASTRUCT& data) {
  if (data.dwData != kCopyDataFileTag || !data.lpData) return {};
  const auto* chars = static_cast<const wchar_t*>(data.lpData);
  // The sender always terminates the path; the byte count bounds the read so that
  // a malformed message cannot make us read past its block.
  size_t limit = data.cbData / sizeof(wchar_t);
  return std::wstring(chars, wcsnlen(chars, limit));
}

namespace {

enum class HandOverOutcome {
  Taken,
  // The window went away, or answered without taking the path: worth another try.
  NotTaken,
  // The running instance did not answer within the time it was given.
  TimedOut,
  // The running instance will never take it: asking again cannot help.
  Refused,
};

// Sent and answered, so that it is known to have arrived; a window that never
// answers is given up at `timeout`. The running instance may still be starting
// and not yet reading its messages, so a silent spell is not taken as a hang.
HandOverOutcome SendAndWait(HWND target, UINT message, LPARAM lParam, std::chrono::milliseconds timeout) {
  DWORD_PTR answer = 0;
  SetLastError(ERROR_SUCCESS);
  LRESULT sent = SendMessageTimeoutW(target, message, 0, lParam, SMTO_BLOCK,
                                     static_cast<UINT>(std::max<std::chrono::milliseconds::rep>(timeout.count(), 1)),
                                     &answer);
  if (sent) {
    if (static_cast<LRESULT>(answer) == kHandOverRefused) return HandOverOutcome::Refused;
    return answer ? HandOverOutcome::Taken : HandOverOutcome::NotTaken;
  }
  return GetLastError() == ERROR_TIMEOUT ? HandOverOutcome::TimedOut : HandOverOutcome::NotTaken;
}

// The activation is sent and answered as the path is: posted, it would count
// as taken, and a closing window would drop it with no instance left to show.
HandOverOutcome SendHandOver(HWND target, const HandOverRequest& request, std::chrono::milliseconds timeout) {
  switch (request.kind) {
    case HandOverRequest::Kind::Close:
      return PostMessageW(target, WM_QH_CLOSE_INSTANCE, 0, 0) ? HandOverOutcome::Taken : HandOverOutcome::NotTaken;
    case HandOverRequest::Kind::Activate:
      return SendAndWait(target, WM_QH_ACTIVATE_INSTANCE, 0, timeout);
    case HandOverRequest::Kind::OpenFile: {
      // Full against this process's current folder: the running instance may
      // have another one.
      std::wstring path = AbsolutePath(request.path).wstring();
      COPYDATASTRUCT data{};
      data.dwData = kCopyDataFileTag;
      data.cbData = static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t));
      data.lpData = path.data();
      return SendAndWait(target, WM_COPYDATA, reinterpret_cast<LPARAM>(&data), timeout);
    }
  }
  return HandOverOutcome::NotTaken;
}

// Every window of the class is asked in turn: a closing one (of an instance
// that restarts, say) may stand beside the one that takes the request. None
// when there is no window at all.
std::optional<HandOverOutcome> OfferToEachWindow(const std::wstring& windowClass, const HandOverRequest& request,
                                                 std::chrono::steady_clock::time_point deadline) {
  std::optional<HandOverOutcome> outcome;
  for (HWND target = FindWindowExW(nullptr, nullptr, windowClass.c_str(), nullptr); target;
       target = FindWindowExW(nullptr, target, windowClass.c_str(), nullptr)) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    outcome = SendHandOver(target, request, left);
    if (*outcome != HandOverOutcome::NotTaken) break;
  }
  return outcome;
}

std::wstring Describe(const HandOverRequest& request) {
  switch (request.kind) {
    case HandOverRequest::Kind::Close: return L"the close request";
    case HandOverRequest::Kind::Activate: return L"the activation";
    case HandOverRequest::Kind::OpenFile: return L"the file " + request.path;
  }
  return {};
}

}  // namespace

HandOverResult HandOverToRunningWindow(const std::wstring& windowClass, const HandOverRequest& request,
                                      std::chrono::milliseconds bound) {
  using Clock = std::chrono::steady_clock;
  constexpr std::chrono::milliseconds kPollInterval{50};
  const Clock::time_point deadline = Clock::now() + bound;
  bool windowSeen = false;
  bool waitLogged = false;
  for (;;) {
    if (std::optional<HandOverOutcome> outcome = OfferToEachWindow(windowClass, request, deadline)) {
      windowSeen = true;
      if (*outcome == HandOverOutcome::Taken) return HandOverResult::Taken;
      if (*outcome == HandOverOutcome::TimedOut) break;
      if (*outcome == HandOverOutcome::Refused) {
        DebugLog(L"HandOver: the running instance refused " + Describe(request) + L"; it is lost");
        return HandOverResult::Lost;
      }
    } else if (!waitLogged) {
      DebugLog(L"HandOver: the running instance has no window yet; waiting for it");
      waitLogged = true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    // A closing instance answers "not taken" until its window goes, and holds
    // the mutex until its process ends.
    if (WaitToOwnSingleInstanceMutex(std::min(kPollInterval, left))) {
      DebugLog(L"HandOver: the running instance let go of the one-instance lock before it took " +
               Describe(request) + L"; this instance holds it now");
      return HandOverResult::RunningInstanceGone;
    }
  }
  const std::wstring within = L" within " + std::to_wstring(bound.count()) + L" ms; it is lost";
  DebugLog(windowSeen ? L"HandOver: the running instance did not take " + Describe(request) + within
                      : L"HandOver: the running instance made no window to take " + Describe(request) + within);
  return HandOverResult::Lost;
}

MutexOutcome CreateSingleInstanceMutex(const std::wstring& name) {
  HANDLE handle = CreateMutexW(nullptr, TRUE, name.c_str());
  DWORD error = GetLastError();
  if (!handle) {
    DebugLog(L"CreateSingleInstanceMutex: failed with error " + std::to_wstring(error));
    return MutexOutcome::Failed;
  }
  InstanceMutex& mutex = TheInstanceMutex();
  mutex.handle.reset(handle);
  mutex.owned = error != ERROR_ALREADY_EXISTS;
  return mutex.owned ? MutexOutcome::Created : MutexOutcome::AlreadyExists;
}

HANDLE SingleInstanceMutex() {
  const InstanceMutex& mutex = TheInstanceMutex();
  return mutex.owned ? mutex.handle.get() : nullptr;
}

// Another instance holds a handle on the mutex too once it waits for it, owning
// it or not: only a wait tells whether it is still free.
bool TakeBackSingleInstanceMutex(const std::wstring& name) {
  if (CreateSingleInstanceMutex(name) != MutexOutcome::AlreadyExists) return true;
  return WaitToOwnSingleInstanceMutex(std::chrono::milliseconds(0));
}

void ReleaseSingleInstanceMutex() {
  InstanceMutex& mutex = TheInstanceMutex();
  if (mutex.owned) ReleaseMutex(mutex.handle.get());
  mutex.handle.reset();
  mutex.owned = false;
}

}  // namespace qh
