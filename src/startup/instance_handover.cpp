#include "startup/instance_handover.h"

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

bool SendHandOver(HWND target, const HandOverRequest& request, std::chrono::milliseconds timeout) {
  switch (request.kind) {
    case HandOverRequest::Kind::Close:
      return PostMessageW(target, WM_QH_CLOSE_INSTANCE, 0, 0) != FALSE;
    case HandOverRequest::Kind::Activate:
      return PostMessageW(target, WM_QH_ACTIVATE_INSTANCE, 0, 0) != FALSE;
    case HandOverRequest::Kind::OpenFile: {
      std::wstring path = FullPathOf(request.path);
      COPYDATASTRUCT data{};
      data.dwData = kCopyDataFileTag;
      data.cbData = static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t));
      data.lpData = path.data();
      DWORD_PTR result = 0;
      LRESULT sent = SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                         SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                         static_cast<UINT>(timeout.count()), &result);
      if (!sent) DebugLog(L"SendHandOver: the running instance did not take the file path");
      return sent != 0;
    }
  }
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
