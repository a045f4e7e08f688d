#pragma once
#include <functional>

namespace qh {

// The engine's calls into the host (its events and completions) that are under
// way on the window's thread. A handler that runs a message loop of its own (a
// shell call that pumps, a menu) lets other work in while the engine still
// waits for the call to return: what would pull the browser from under that
// call, a close above all, waits until it has returned.

// Marks one engine call for as long as it lives.
class EngineCallScope {
public:
  EngineCallScope();
  ~EngineCallScope();
  EngineCallScope(const EngineCallScope&) = delete;
  EngineCallScope& operator=(const EngineCallScope&) = delete;
};

bool InsideEngineCall();

// Runs `task` from the window's queue once no engine call is under way: posted
// when the outermost one returns, or at once when none is.
void AfterEngineCalls(std::function<void()> task);

}  // namespace qh
