#include "browser/engine_calls.h"

#include <utility>
#include <vector>

#include "common/log.h"
#include "ui/ui_thread.h"

namespace qh {
namespace {

// The window's thread is the only one the engine calls on.
struct EngineCalls {
  int depth = 0;
  std::vector<std::function<void()>> after;
};

EngineCalls& Calls() {
  static EngineCalls calls;
  return calls;
}

void Post(std::function<void()> task) noexcept {
  try {
    ui::PostToUiThread(std::move(task));
  } catch (...) {
    DebugLog(L"AfterEngineCalls: a task could not be posted");
  }
}

}  // namespace

EngineCallScope::EngineCallScope() { ++Calls().depth; }

// Posted rather than run: the engine's own frame is still below this one.
EngineCallScope::~EngineCallScope() {
  EngineCalls& calls = Calls();
  if (--calls.depth > 0) return;
  for (std::function<void()>& task : std::exchange(calls.after, {})) Post(std::move(task));
}

bool InsideEngineCall() { return Calls().depth > 0; }

void AfterEngineCalls(std::function<void()> task) {
  if (!InsideEngineCall()) return Post(std::move(task));
  Calls().after.push_back(std::move(task));
}

}  // namespace qh
