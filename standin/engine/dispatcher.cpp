/*
 * Runs deferred engine work on the engine's thread through a hidden message-only window. Post
 * queues a task and posts kRunTask; PostDelayed keeps a task under a timer id; the window
 * procedure runs each one guarded against exceptions and counts it. The thread that makes the
 * first live object becomes the engine thread, and calls from any other thread while objects live
 * are refused and recorded. Once the last object is gone and no tasks or timers remain, the window
 * is destroyed, and the next post creates a new one.
 */
#include "standin/engine/dispatcher.h"

#include <atomic>
#include <deque>
#include <map>
#include <string>

#include "common/failure.h"
#include "common/log.h"
#include "standin/engine/control_state.h"
#include "standin/engine/record.h"

namespace qh::standin {
namespace {

constexpr UINT kRunTask = WM_APP + 1;
constexpr UINT kRetire = WM_APP + 2;
constexpr wchar_t kClassName[] = L"QuillhavenStandinDispatcher";

// Counts live engine objects; reaching zero lets the window retire.
std::atomic<long> liveObjects{0};
// Set when the live count rises from zero; zero means no thread is recorded yet.
std::atomic<DWORD> engineThread{0};
std::atomic<long> delivered{0};

// Not guarded by a lock; the queue functions check OnEngineThread before they touch it.
struct State {
  HWND window = nullptr;
  std::deque<std::function<void()>> tasks;
  std::map<UINT_PTR, std::function<void()>> timers;
  // Ids start at 1 because PostDelayed returns 0 for a refused call.
  UINT_PTR nextTimer = 1;
};

State& GetState() {
  static State state;
  return state;
}

void RunGuarded(const std::function<void()>& task) {
  // No exception may leave a window procedure.
  try {
    task();
  } catch (...) {
    DebugLog(L"Stand-in: a task failed: " + DescribeCurrentException());
  }
  // Counted even when the task threw.
  ++delivered;
}

void RetireIfIdle() {
  State& state = GetState();
  // Stays while any object lives or any task or timer is pending.
  if (!state.window || liveObjects > 0 || !state.tasks.empty() || !state.timers.empty()) return;
  HWND window = state.window;
  // Cleared before DestroyWindow so a later EnsureWindow makes a fresh window.
  state.window = nullptr;
  DestroyWindow(window);
}

LRESULT CALLBACK DispatcherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  State& state = GetState();
  switch (message) {
    case kRunTask: {
      // Each Post posts one message per task, so tasks run first in, first out, one per message.
      if (state.tasks.empty()) return 0;
      std::function<void()> task = std::move(state.tasks.front());
      state.tasks.pop_front();
      RunGuarded(task);
      if (liveObjects == 0) RetireIfIdle();
      return 0;
    }
    case WM_TIMER: {
      // Windows timers repeat until killed; killing it first makes each delayed task run once.
      KillTimer(window, wParam);
      auto found = state.timers.find(wParam);
      // A timer cancelled after its message was queued finds no task here and is ignored.
      if (found == state.timers.end()) return 0;
      std::function<void()> task = std::move(found->second);
      state.timers.erase(found);
      RunGuarded(task);
      if (liveObjects == 0) RetireIfIdle();
      return 0;
    }
    case kRetire:
      RetireIfIdle();
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

HWND EnsureWindow() {
  State& state = GetState();
  if (state.window) return state.window;
  // The class is registered each time a window is made; a registration that fails because the
  // class already exists changes nothing.
  WNDCLASSEXW windowClass{sizeof(windowClass)};
  windowClass.lpfnWndProc = DispatcherProc;
  windowClass.hInstance = StandinModule();
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);
  state.window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 StandinModule(), nullptr);
  return state.window;
}

}  // namespace

// The queue is the engine's own: work queued from another thread would run
// on the engine's thread as if the engine had sent it.
void Dispatcher::Post(std::function<void()> task) {
  // A task posted from another thread is dropped after the refusal is recorded.
  if (!OnEngineThread(L"the dispatcher queue")) return;
  HWND window = EnsureWindow();
  GetState().tasks.push_back(std::move(task));
  PostMessageW(window, kRunTask, 0, 0);
}

UINT_PTR Dispatcher::PostDelayed(std::chrono::milliseconds delay, std::function<void()> task) {
  if (!OnEngineThread(L"the dispatcher queue")) return 0;
  HWND window = EnsureWindow();
  State& state = GetState();
  UINT_PTR id = state.nextTimer++;
  state.timers[id] = std::move(task);
  // The delay is passed as whole milliseconds in an unsigned int.
  SetTimer(window, id, static_cast<UINT>(delay.count()), nullptr);
  return id;
}

void Dispatcher::Cancel(UINT_PTR id) {
  if (!OnEngineThread(L"the dispatcher queue")) return;
  State& state = GetState();
  // The timer is killed only when the id was still pending.
  if (state.timers.erase(id) && state.window) KillTimer(state.window, id);
}

void Dispatcher::ObjectsGone() {
  State& state = GetState();
  // Posted, not run at once, so the window retires only after the messages already queued ahead of
  // it.
  if (state.window) PostMessageW(state.window, kRetire, 0, 0);
}

bool Dispatcher::Active() { return GetState().window != nullptr; }

void Dispatcher::UnregisterWindowClass() { UnregisterClassW(kClassName, StandinModule()); }

long LiveObjectCount() { return liveObjects; }

long DeliveredCount() { return delivered; }

long PendingCount() {
  const State& state = GetState();
  return static_cast<long>(state.tasks.size() + state.timers.size());
}

void ObjectCreated() {
  // The post-increment yields the old count, so only the first object of a new live period records
  // its thread.
  if (liveObjects++ == 0) engineThread = GetCurrentThreadId();
}

void ObjectDestroyed() {
  if (--liveObjects == 0) Dispatcher::ObjectsGone();
}

bool OnEngineThread(std::wstring_view member) {
  const DWORD owner = engineThread;
  const DWORD caller = GetCurrentThreadId();
  // Calls are allowed while no object lives or no thread is recorded.
  if (liveObjects == 0 || owner == 0 || owner == caller) return true;
  // The refusal is logged as a call line so tests can see it.
  ControlState::Get().RecordRefusal(std::wstring(member) + L" refused: called from another thread");
  RecordLine("wrongThread").Add("member", member).Add("thread", int64_t{caller}).Add("engineThread", int64_t{owner}).Write();
  DebugLog(L"Stand-in: " + std::wstring(member) + L" was called from thread " + std::to_wstring(caller) +
           L", not from the engine's thread " + std::to_wstring(owner) + L": refused");
  return false;
}

HINSTANCE StandinModule() {
  HMODULE module = nullptr;
  // Looks up the module holding this function's code without changing its reference count, so the
  // class and window belong to it.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&StandinModule), &module);
  return module;
}

}  // namespace qh::standin
