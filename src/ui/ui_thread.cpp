#include "ui/ui_thread.h"

#include <deque>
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
  std::deque<std::function<void()>> tasks;
};

TaskQueue& Queue() {
  static TaskQueue queue;
  return queue;
}

std::unordered_map<UINT, MessageHandler>& Handlers() {
  static std::unordered_map<UINT, MessageHandler> handlers;
  return handlers;
}

void RunTasks() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard guard(Queue().lock);
      if (Queue().tasks.empty()) return;
      task = std::move(Queue().tasks.front());
      Queue().tasks.pop_front();
    }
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
    return CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }();
  return window;
}

void PostToUiThread(std::function<void()> task) {
  {
    std::lock_guard guard(Queue().lock);
    Queue().tasks.push_back(std::move(task));
  }
  PostMessageW(MessageWindow(), kRunTasks, 0, 0);
}

void SetMessageWindowHandler(UINT message, MessageHandler handler) {
  MessageWindow();
  if (handler) Handlers()[message] = std::move(handler);
  else Handlers().erase(message);
}

}  // namespace qh::ui
