/*
 * Takes a named mutex shared across processes for a test. Beside it sits a shared-memory note that
 * each holder fills with its program name, process id and current googletest test, so that a
 * waiter that times out can name who held it. A thread-local list of held ranks keeps the one
 * taking order. The constructor refuses a rank that is not above every rank held, and pushes its
 * rank once the mutex is taken. The destructor clears the note and drops the rank before it
 * releases the mutex.
 */
#include "support/exclusive_resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/text.h"

namespace qh::test {
namespace {

// Both reading and writing map exactly this many bytes of the note.
constexpr DWORD kNoteSize = 512;

// The ranks this thread holds, in the order taken.
std::vector<LockRank>& HeldRanks() {
  thread_local std::vector<LockRank> held;
  return held;
}

std::string Narrow(const std::wstring& text) { return WideToUtf8(text); }

UniqueHandle OpenNote(const wchar_t* name) {
  // Page-file backed and named, so whichever program opens it first creates it, and later opens,
  // the holder's among them, get the same memory.
  return UniqueHandle(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kNoteSize,
                                         LockHolderNoteName(name).c_str()));
}

void WriteNote(HANDLE note, const std::string& text) {
  if (!note) return;
  if (char* view = static_cast<char*>(MapViewOfFile(note, FILE_MAP_WRITE, 0, 0, kNoteSize))) {
    // At most kNoteSize - 1 bytes are kept: a 600-byte text keeps 511, which leaves room for the
    // terminating zero.
    const size_t length = std::min<size_t>(text.size(), kNoteSize - 1);
    std::memcpy(view, text.data(), length);
    view[length] = '\0';
    UnmapViewOfFile(view);
  }
}

std::string ReadNote(HANDLE note) {
  std::string text;
  if (!note) return text;
  if (const char* view = static_cast<const char*>(MapViewOfFile(note, FILE_MAP_READ, 0, 0, kNoteSize))) {
    // strnlen stops at kNoteSize even when no zero is found.
    text.assign(view, strnlen(view, kNoteSize));
    UnmapViewOfFile(view);
  }
  return text;
}

std::string ThisHolder() {
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring name(program);
  // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
  // name.
  name = name.substr(name.find_last_of(L"\\/") + 1);
  std::string test = "(no test)";
  if (const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info())
    test = std::string(info->test_suite_name()) + "." + info->name();
  return Narrow(name) + " (process " + std::to_string(GetCurrentProcessId()) + "), " + test;
}

}  // namespace

ExclusiveResource::ExclusiveResource(const wchar_t* name, LockRank rank, std::chrono::milliseconds wait)
    : name_(name), rank_(rank), holderNote_(OpenNote(name)) {
  std::vector<LockRank>& held = HeldRanks();
  // The new rank is checked against the highest rank held. Holding Input and then asking for
  // Clipboard throws, and asking for the same rank twice throws too.
  if (!held.empty() && *std::max_element(held.begin(), held.end()) >= rank)
    throw LockNotTaken("the test lock " + Narrow(name_) +
                       " is asked for after a lock that comes after it in the one order of the test locks");
  mutex_.reset(CreateMutexW(nullptr, FALSE, name));
  if (!mutex_) throw LockNotTaken("the test lock " + Narrow(name_) + " cannot be made");
  const DWORD waited = WaitForSingleObject(mutex_.get(), static_cast<DWORD>(wait.count()));
  // WAIT_ABANDONED means an earlier holder ended while holding the mutex; ownership still passes
  // to this thread, so it counts as taken.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    const std::string holder = ReadNote(holderNote_.get());
    throw LockNotTaken("the test lock " + Narrow(name_) + " was not free within " +
                       std::to_string(wait.count()) + " ms; held by " + (holder.empty() ? "(unknown)" : holder));
  }
  held.push_back(rank);
  WriteNote(holderNote_.get(), ThisHolder());
}

ExclusiveResource::~ExclusiveResource() {
  WriteNote(holderNote_.get(), "");
  std::vector<LockRank>& held = HeldRanks();
  // The last matching entry is erased; the base() of the next reverse iterator points at that
  // element.
  if (auto mine = std::find(held.rbegin(), held.rend(), rank_); mine != held.rend())
    held.erase(std::next(mine).base());
  ReleaseMutex(mutex_.get());
}

std::wstring LockHolderNoteName(const wchar_t* name) { return std::wstring(name) + L"-Holder"; }

std::string LockHolder(const wchar_t* name) {
  UniqueHandle note = OpenNote(name);
  return ReadNote(note.get());
}

bool BringToFront(HWND window) {
  HWND top = GetAncestor(window, GA_ROOT);
  if (!top) return false;
  SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetForegroundWindow(top);
  return GetForegroundWindow() == top;
}

}  // namespace qh::test
