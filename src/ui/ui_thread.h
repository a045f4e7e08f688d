#pragma once
#include <windows.h>

#include <functional>
#include <list>

namespace qh::ui {

// The hidden message-only window of the user-interface thread. The first call
// must come from that thread; it creates the window.
HWND MessageWindow();

// True on the thread that made the message window.
bool OnUiThread();

// Runs `task` later on the user-interface thread, from its message loop. Any
// thread may call it once MessageWindow() exists. A task that captures an object
// must be able to tell whether it still lives (see Component::LifeToken).
// Throws only when memory runs out, and then the task was not taken.
void PostToUiThread(std::function<void()> task);

// A task whose place in the window's queue is made with it, so that posting it
// later, from any thread, cannot fail: what it holds then goes only to the
// window's thread. One that is never posted goes with the object.
class ReadyTask {
public:
  explicit ReadyTask(std::function<void()> task);
  ReadyTask(ReadyTask&&) noexcept = default;
  ReadyTask& operator=(ReadyTask&&) noexcept = default;

  // Once; after the end of the window's queue the task is dropped unrun (and
  // kept, so that nothing it holds is let go on this thread).
  void Post() noexcept;

private:
  std::list<std::function<void()>> node_;
};

// Ends the window's queue when the program ends: the tasks still waiting go
// unrun, and later posts are dropped. Called on the window's thread once every
// worker that posts has ended or been waited for.
void EndUiTasks();

// Message-window handlers for one message number (timers, tray, ...).
using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;
void SetMessageWindowHandler(UINT message, MessageHandler handler);

}  // namespace qh::ui
