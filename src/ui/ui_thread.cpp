/*
 * Queues work from any thread for the user-interface thread and runs it from a hidden message-only
 * window. A poster splices a list node it already owns into the shared queue under its lock and
 * posts kRunTasks. The window procedure then runs the tasks one by one, outside the lock, until
 * none are left. Other message numbers go to handlers set by SetMessageWindowHandler. After
 * EndUiTasks, later posts are parked in a list that is never run.
 */
#include "ui/ui_thread.h"

#include <list>
#include <mutex>
#include <unordered_map>

#include "common/failure.h"
#include "common/log.h"
#include "common/text.h"

namespace qh::ui {
namespace {

constexpr UINT kRunTasks = WM_APP + 0x3A0;
constexpr const wchar_t* kClassName = L"QhUiThreadWindow";

struct TaskQueue {
  std::mutex lock;
  std::list<std::function<void()>> tasks;
  bool ended = false;
  // Posts after the end: never run, never let go.
  std::list<std::function<void()>> dropped;
};

// Outlives every worker: one that posts while the program ends finds it whole.
TaskQueue& Queue() {
  static TaskQueue* queue = new TaskQueue();
  return *queue;
}

DWORD& UiThreadId() {
  static DWORD id = 0;
  return id;
}

std::unordered_map<UINT, MessageHandler>& Handlers() {
  static std::unordered_map<UINT, MessageHandler> handlers;
  return handlers;
}

void RunTasks() {
  for (;;) {
    std::list<std::function<void()>> node;
    {
      std::lock_guard guard(Queue().lock);
      if (Queue().tasks.empty()) return;
      // One node is moved out under the lock and run outside it, so a task may post more tasks,
      // which this same loop then picks up.
      node.splice(node.end(), Queue().tasks, Queue().tasks.begin());
    }
    std::function<void()>& task = node.front();
    try {
      task();
    } catch (...) {
      DebugLog(L"PostToUiThread: task failed: " + DescribeCurrentException());
    }
  }
}

LRESULT CALLBACK MessageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    if (message == kRunTasks) {
      RunTasks();
      return 0;
    }
    auto found = Handlers().find(message);
    if (found != Handlers().end()) {
      MessageHandler handler = found->second;  // may replace itself while running
      return handler(wParam, lParam);
    }
  } catch (...) {
    DebugLog(L"MessageWindow: " + DescribeCurrentException());
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND MessageWindow() {
  static HWND window = [] {
    WNDCLASSEXW windowClass{sizeof(windowClass)};
    windowClass.lpfnWndProc = MessageWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);
    HWND made = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    // The thread that first calls MessageWindow becomes the one OnUiThread recognises.
    UiThreadId() = GetCurrentThreadId();
    return made;
  }();
  return window;
}

bool OnUiThread() { return UiThreadId() != 0 && UiThreadId() == GetCurrentThreadId(); }

// The node is allocated here, so Post only splices and needs no memory.
ReadyTask::ReadyTask(std::function<void()> task) { node_.push_back(std::move(task)); }

void ReadyTask::Post() noexcept {
  if (node_.empty()) return;
  TaskQueue& queue = Queue();
  {
    std::lock_guard guard(queue.lock);
    if (queue.ended) {
      queue.dropped.splice(queue.dropped.end(), node_);
      return;
    }
    queue.tasks.splice(queue.tasks.end(), node_);
  }
  // A wake-up that cannot be posted leaves the task to the next one: every run
  // takes all there is.
  PostMessageW(MessageWindow(), kRunTasks, 0, 0);
}

void PostToUiThread(std::function<void()> task) { ReadyTask(std::move(task)).Post(); }

void EndUiTasks() {
  std::list<std::function<void()>> waiting;
  {
    std::lock_guard guard(Queue().lock);
    Queue().ended = true;
    // The swapped-out tasks are destroyed when the function returns, after the lock is released.
    waiting.swap(Queue().tasks);
  }
  // Let go here, on the window's thread, unrun.
}

void SetMessageWindowHandler(UINT message, MessageHandler handler) {
  // The window exists before any handler is stored; an empty handler removes the entry.
  MessageWindow();
  if (handler) Handlers()[message] = std::move(handler);
  else Handlers().erase(message);
}

}  // namespace qh::ui
