#pragma once
#include <windows.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "common/unique_handle.h"

namespace qh::test {

// Some things are one for the whole test run while ctest runs test programs side
// by side: the prefix's shared registry keys of the engine runtime, the drive
// letters, the session's global hotkeys (a combination one program holds cannot
// be registered by another), the clipboard, and the input (the cursor, the mouse
// and the keyboard: keys one test presses and a drop or click one makes reach
// whichever window is there). A test that uses one holds its named mutex for its
// duration.
//
// Locks are taken in one order, the order of their ranks, so that no two
// programs can each hold what the other waits for: a thread that asks for a
// lock of a rank no higher than one it holds fails at once. A wait that does
// not end fails too, naming the lock and who held it, instead of letting the
// test go on without it.
enum class LockRank { SharedRuntimeRegistry, DriveLetters, Hotkeys, Clipboard, Input };

// Thrown when a lock cannot be taken; googletest reports its text as the
// test's failure and runs no more of the test.
struct LockNotTaken : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ExclusiveResource {
public:
  // Ample for a holder that works: each holds a lock for one test, seconds.
  // A holder's worst case, every wait of its own run out, must stay well
  // inside this, near half of it: one that outlasts it fails every test that
  // waits behind it, naming it.
  static constexpr std::chrono::seconds kWait{240};

  ExclusiveResource(const wchar_t* name, LockRank rank, std::chrono::milliseconds wait = kWait);
  ~ExclusiveResource();
  ExclusiveResource(const ExclusiveResource&) = delete;
  ExclusiveResource& operator=(const ExclusiveResource&) = delete;

private:
  std::wstring name_;
  LockRank rank_;
  UniqueHandle mutex_;
  UniqueHandle holderNote_;  // who holds the lock, written by each holder
};

// Who holds the lock of that name as its holder wrote it ("" when none did).
std::string LockHolder(const wchar_t* name);
// The name of the shared memory that holds that note. It lasts while any
// program has it open, a waiting one among them: a holder clears it.
std::wstring LockHolderNoteName(const wchar_t* name);

struct ExclusiveClipboard : ExclusiveResource {
  ExclusiveClipboard() : ExclusiveResource(L"QuillhavenTestClipboard", LockRank::Clipboard) {}
};

struct ExclusiveHotkeys : ExclusiveResource {
  ExclusiveHotkeys() : ExclusiveResource(L"QuillhavenTestHotkeys", LockRank::Hotkeys) {}
};

// The cursor, the mouse and the keyboard, as one: a drop moves the cursor that
// another program's click would use.
struct ExclusiveInput : ExclusiveResource {
  ExclusiveInput() : ExclusiveResource(L"QuillhavenTestInput", LockRank::Input) {}
};
using ExclusiveKeyboard = ExclusiveInput;

// Brings a window's top-level window to the front and gives it the input, so
// that a drop or click at its place lands on it rather than on another
// program's window; false when it is not in front.
bool BringToFront(HWND window);

}  // namespace qh::test
