#pragma once
#include <windows.h>

#include <chrono>
#include <functional>
#include <string_view>

namespace qh::standin {

// Runs work later on the caller's thread, through its message loop: every
// completion and event of the stand-in goes this way, so the host is never called
// back from inside one of its own calls.
class Dispatcher {
public:
  static void Post(std::function<void()> task);
  // Runs `task` after `delay` unless Cancel is called with the returned id first.
  static UINT_PTR PostDelayed(std::chrono::milliseconds delay, std::function<void()> task);
  static void Cancel(UINT_PTR id);
  // Called when the last stand-in object is gone: the window goes too, once idle.
  static void ObjectsGone();
  static bool Active();
  // Forgets the window class; the library calls it while it is being unloaded.
  static void UnregisterWindowClass();
};

// Tasks run from the message loop so far (every delivered completion and
// event), and those queued or timed that have not run yet.
long DeliveredCount();
long PendingCount();

// The engine answers only the thread that made it: the one that made the
// first of the stand-in objects now alive. Every member of every engine
// interface asks first (the guard Make puts under each object), and so does
// the dispatcher's queue. A call from another thread is refused with
// RPC_E_WRONG_THREAD and recorded (a `wrongThread` line, a call line and a
// debug line), so that a host call from a worker fails the test that makes
// it. True when the calling thread may go on.
bool OnEngineThread(std::wstring_view member);

// Counts every live stand-in object, for DllCanUnloadNow.
long LiveObjectCount();
void ObjectCreated();
void ObjectDestroyed();

// The module that holds the stand-in's code: the engine library, or a test program.
HINSTANCE StandinModule();

}  // namespace qh::standin
