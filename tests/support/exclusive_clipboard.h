#pragma once
#include <windows.h>

namespace qh::test {

// The clipboard is one for the whole test run, and ctest runs test programs side
// by side: a test that writes and reads it back holds this for its duration.
class ExclusiveClipboard {
public:
  ExclusiveClipboard() : mutex_(CreateMutexW(nullptr, FALSE, L"QuillhavenTestClipboard")) {
    if (mutex_) WaitForSingleObject(mutex_, 60000);
  }
  ~ExclusiveClipboard() {
    if (mutex_) {
      ReleaseMutex(mutex_);
      CloseHandle(mutex_);
    }
  }
  ExclusiveClipboard(const ExclusiveClipboard&) = delete;
  ExclusiveClipboard& operator=(const ExclusiveClipboard&) = delete;

private:
  HANDLE mutex_;
};

}  // namespace qh::test
