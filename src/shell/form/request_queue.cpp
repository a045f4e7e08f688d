#include "shell/form/request_queue.h"

#include <utility>

#include "common/failure.h"
#include "common/log.h"
#include "ui/ui_thread.h"

namespace qh {

struct RequestQueue::State {
  Runner runner;
  Refuser refuser;
  WaitingLimits limits;
  std::deque<QueuedRequest> waiting;
  size_t waitingCharacters = 0;
  // One debug line for each run of refusals, not one per request of a flood.
  bool refusing = false;
  std::vector<std::function<void()>> whenIdle;
  // Counts requests started, so a late `finished` of one that is already done
  // cannot end another.
  unsigned long long running = 0;
  bool busy = false;
  bool turnPosted = false;
  int holds = 0;
};

namespace {

size_t CharactersOf(const QueuedRequest& request) { return request.message.size() + request.source.size(); }

}  // namespace

RequestQueue::RequestQueue(Runner runner, Refuser refuser, WaitingLimits limits) : state_(std::make_shared<State>()) {
  state_->runner = std::move(runner);
  state_->refuser = std::move(refuser);
  state_->limits = limits;
}

RequestQueue::~RequestQueue() {
  Clear();
  state_->whenIdle.clear();
}

// While a dialog is open or a command runs, a page that keeps posting would
// otherwise fill the host's memory with what cannot run for a long time.
void RequestQueue::Push(QueuedRequest request) {
  State& state = *state_;
  const size_t characters = CharactersOf(request);
  if (!state.waiting.empty() && (state.waiting.size() >= state.limits.requests ||
                                 state.waitingCharacters + characters > state.limits.characters)) {
    const std::wstring reason = L"Too many requests are waiting: at most " + std::to_wstring(state.limits.requests) +
                                L" requests of " + std::to_wstring(state.limits.characters) + L" characters in all";
    if (!std::exchange(state.refusing, true)) DebugLog(L"RequestQueue: refused, " + reason);
    if (state.refuser) state.refuser(request, reason);
    return;
  }
  state.refusing = false;
  state.waitingCharacters += characters;
  state.waiting.push_back(std::move(request));
  ScheduleTurn(state_);
}

bool RequestQueue::Busy() const { return state_->busy; }

void RequestQueue::WhenIdle(std::function<void()> task) {
  if (!state_->busy) {
    task();
    return;
  }
  state_->whenIdle.push_back(std::move(task));
}

void RequestQueue::Hold() { ++state_->holds; }

void RequestQueue::Release() {
  if (state_->holds > 0 && --state_->holds == 0) ScheduleTurn(state_);
}

void RequestQueue::Clear() {
  state_->waiting.clear();
  state_->waitingCharacters = 0;
}

size_t RequestQueue::KeepOnlyDocument(uint64_t document) {
  State& state = *state_;
  const size_t before = state.waiting.size();
  std::erase_if(state.waiting, [&](const QueuedRequest& request) {
    if (request.document == document) return false;
    state.waitingCharacters -= CharactersOf(request);
    return true;
  });
  return before - state.waiting.size();
}

// A turn is always a task of its own: starting a request from inside the
// engine's event, or from inside the previous request's reply, is what the
// queue is there to prevent.
void RequestQueue::ScheduleTurn(const std::shared_ptr<State>& state) {
  if (state->turnPosted) return;
  ui::PostToUiThread([weak = std::weak_ptr<State>(state)] {
    if (std::shared_ptr<State> alive = weak.lock()) {
      alive->turnPosted = false;
      Turn(alive);
    }
  });
  // Only once it is posted: a post that failed must not stop the next one.
  state->turnPosted = true;
}

// Only the notice of the request that runs ends it, and only once.
void RequestQueue::Finish(const std::shared_ptr<State>& state, unsigned long long number) {
  if (!state->busy || state->running != number) return;
  state->busy = false;
  if (!state->waiting.empty() || !state->whenIdle.empty()) ScheduleTurn(state);
}

void RequestQueue::Turn(const std::shared_ptr<State>& state) {
  // A turn that comes while a dialog of the running request pumps messages
  // leaves the waiting requests where they are.
  if (state->busy) return;
  // A hold stops requests only: what waits for the idle edge (a postponed
  // close, which holds the queue itself) runs all the same, every task of it.
  std::vector<std::function<void()>> tasks = std::exchange(state->whenIdle, {});
  for (std::function<void()>& task : tasks) {
    try {
      task();
    } catch (...) {
      DebugLog(L"RequestQueue: " + DescribeCurrentException());
    }
  }
  if (state->busy || state->holds > 0 || state->waiting.empty()) return;
  QueuedRequest request = std::move(state->waiting.front());
  state->waiting.pop_front();
  state->waitingCharacters -= CharactersOf(request);
  state->busy = true;
  const unsigned long long number = ++state->running;
  std::function<void()> finished = [weak = std::weak_ptr<State>(state), number] {
    // The queue is the window thread's: a notice from elsewhere goes there.
    if (!ui::OnUiThread()) {
      return ui::PostToUiThread([weak, number] {
        if (std::shared_ptr<State> alive = weak.lock()) Finish(alive, number);
      });
    }
    if (std::shared_ptr<State> alive = weak.lock()) Finish(alive, number);
  };
  try {
    state->runner(request, finished);
  } catch (...) {
    DebugLog(L"RequestQueue: " + DescribeCurrentException());
    finished();
  }
}

}  // namespace qh
