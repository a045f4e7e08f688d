#include "startup/instance_handover.h"

#include <algorithm>
#include <cwchar>

#include "common/log.h"
#include "common/unique_handle.h"
#include "startup/instance_messages.h"

namespace qh {
namespace {

UniqueHandle& MutexHolder() {
  static UniqueHandle mutex;
  return mutex;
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

std::wstring FullPathOf(const std::wstring& path) {
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

namespace {

enum class HandOverOutcome {
  Taken,
  // The window went away, or answered without taking the path: worth another try.
  NotTaken,
  // The running instance did not answer within the time it was given.
  TimedOut,
};

// The path is sent and answered, so that it is known to have arrived; a window
// that never answers is given up at `timeout`. The running instance may still be
// starting and not yet reading its messages, so a silent spell is not taken as
// a hang.
HandOverOutcome SendHandOver(HWND target, const HandOverRequest& request, std::chrono::milliseconds timeout) {
  switch (request.kind) {
    case HandOverRequest::Kind::Close:
      return PostMessageW(target, WM_QH_CLOSE_INSTANCE, 0, 0) ? HandOverOutcome::Taken : HandOverOutcome::NotTaken;
    case HandOverRequest::Kind::Activate:
      return PostMessageW(target, WM_QH_ACTIVATE_INSTANCE, 0, 0) ? HandOverOutcome::Taken : HandOverOutcome::NotTaken;
    case HandOverRequest::Kind::OpenFile: {
      std::wstring path = FullPathOf(request.path);
      COPYDATASTRUCT data{};
      data.dwData = kCopyDataFileTag;
      data.cbData = static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t));
      data.lpData = path.data();
      DWORD_PTR answer = 0;
      SetLastError(ERROR_SUCCESS);
      LRESULT sent = SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_BLOCK,
                                         static_cast<UINT>(std::max<std::chrono::milliseconds::rep>(timeout.count(), 1)),
                                         &answer);
      if (sent) return answer ? HandOverOutcome::Taken : HandOverOutcome::NotTaken;
      return GetLastError() == ERROR_TIMEOUT ? HandOverOutcome::TimedOut : HandOverOutcome::NotTaken;
    }
  }
  return HandOverOutcome::NotTaken;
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

bool HandOverToRunningWindow(const std::wstring& windowClass, const HandOverRequest& request,
                             std::chrono::milliseconds bound) {
  using Clock = std::chrono::steady_clock;
  constexpr std::chrono::milliseconds kPollInterval{50};
  const Clock::time_point deadline = Clock::now() + bound;
  bool windowSeen = false;
  bool waitLogged = false;
  for (;;) {
    if (HWND target = FindWindowW(windowClass.c_str(), nullptr)) {
      windowSeen = true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      HandOverOutcome outcome = SendHandOver(target, request, left);
      if (outcome == HandOverOutcome::Taken) return true;
      if (outcome == HandOverOutcome::TimedOut) break;
    } else if (!waitLogged) {
      DebugLog(L"HandOver: the running instance has no window yet; waiting for it");
      waitLogged = true;
    }
    if (Clock::now() >= deadline) break;
    Sleep(static_cast<DWORD>(kPollInterval.count()));
  }
  const std::wstring within = L" within " + std::to_wstring(bound.count()) + L" ms; it is lost";
  DebugLog(windowSeen ? L"HandOver: the running instance did not take " + Describe(request) + within
                      : L"HandOver: the running instance made no window to take " + Describe(request) + within);
  return false;
}

MutexOutcome CreateSingleInstanceMutex(const std::wstring& name) {
  HANDLE handle = CreateMutexW(nullptr, TRUE, name.c_str());
  DWORD error = GetLastError();
  if (!handle) {
    DebugLog(L"CreateSingleInstanceMutex: failed with error " + std::to_wstring(error));
    return MutexOutcome::Failed;
  }
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(handle);
    return MutexOutcome::AlreadyExists;
  }
  MutexHolder().reset(handle);
  return MutexOutcome::Created;
}

HANDLE SingleInstanceMutex() { return MutexHolder().get(); }

void ReleaseSingleInstanceMutex() {
  UniqueHandle& mutex = MutexHolder();
  if (!mutex) return;
  ReleaseMutex(mutex.get());
  mutex.reset();
}

}  // namespace qh
