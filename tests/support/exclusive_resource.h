#pragma once
#include <windows.h>

namespace qh::test {

// Some things are one for the whole test run while ctest runs test programs side
// by side: the clipboard, the session's global hotkeys (a combination one
// program holds cannot be registered by another), and the system's keyboard
// input (keys one test presses reach whichever window is in front). A test that uses one holds
// its named mutex for its duration.
class ExclusiveResource {
public:
  explicit ExclusiveResource(const wchar_t* name) : mutex_(CreateMutexW(nullptr, FALSE, name)) {
    if (mutex_) WaitForSingleObject(mutex_, 60000);
  }
  ~ExclusiveResource() {
    if (mutex_) {
      ReleaseMutex(mutex_);
      CloseHandle(mutex_);
    }
  }
  ExclusiveResource(const ExclusiveResource&) = delete;
  ExclusiveResource& operator=(const ExclusiveResource&) = delete;

private:
  HANDLE mutex_;
};

struct ExclusiveClipboard : ExclusiveResource {
  ExclusiveClipboard() : ExclusiveResource(L"QuillhavenTestClipboard") {}
};

struct ExclusiveHotkeys : ExclusiveResource {
  ExclusiveHotkeys() : ExclusiveResource(L"QuillhavenTestHotkeys") {}
};

// Taken after ExclusiveHotkeys where a test holds both.
struct ExclusiveKeyboard : ExclusiveResource {
  ExclusiveKeyboard() : ExclusiveResource(L"QuillhavenTestKeyboard") {}
};

}  // namespace qh::test
