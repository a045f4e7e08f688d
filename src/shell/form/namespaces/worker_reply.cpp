#include "shell/form/namespaces/worker_reply.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "common/detached_thread.h"
#include "common/failure.h"
#include "common/log.h"
#include "ui/ui_thread.h"

namespace qh::bridge {

struct WorkCancel::State {
  std::mutex lock;
  bool cancelled = false;
  uint64_t nextId = 0;
  std::map<uint64_t, std::function<void()>> actions;
};

WorkCancel::Registration::~Registration() {
  if (!state_) return;
  // Taken under the lock the actions run under: once removed, none is running.
  std::lock_guard<std::mutex> held(state_->lock);
  state_->actions.erase(id_);
}

WorkCancel::Registration::Registration(Registration&& other) noexcept
    : state_(std::move(other.state_)), id_(other.id_) {}

WorkCancel::Registration& WorkCancel::Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    Registration gone(std::move(*this));
    state_ = std::move(other.state_);
    id_ = other.id_;
  }
  return *this;
}

WorkCancel::WorkCancel() : state_(std::make_shared<State>()) {}

bool WorkCancel::Cancelled() const {
  std::lock_guard<std::mutex> held(state_->lock);
  return state_->cancelled;
}

WorkCancel::Registration WorkCancel::OnCancel(std::function<void()> action) const {
  std::lock_guard<std::mutex> held(state_->lock);
  if (state_->cancelled) {
    action();
    return {};
  }
  const uint64_t id = ++state_->nextId;
  state_->actions.emplace(id, std::move(action));
  return Registration(state_, id);
}

void WorkCancel::Cancel() const {
  std::lock_guard<std::mutex> held(state_->lock);
  if (state_->cancelled) return;
  state_->cancelled = true;
  for (auto& [id, action] : state_->actions) {
    try {
      action();
    } catch (...) {
    }
  }
  state_->actions.clear();
}

StopCheck StopOn(const WorkCancel& cancel) {
  return [&cancel] { return cancel.Cancelled(); };
}

namespace {

// The cancels of the worker requests that run now, and the count of worker
// threads not yet ended; both outlive every worker.
struct Workers {
  std::mutex lock;
  std::set<std::shared_ptr<WorkCancel>> running;
  size_t alive = 0;
  std::condition_variable ended;
};

Workers& TheWorkers() {
  static Workers* workers = new Workers();
  return *workers;
}

// What a worker hands to the window's thread. Made there before the worker
// starts and held only by the task that goes there, so the request's kept call,
// whose end finishes the request, is let go on the window's thread and nowhere
// else.
struct Handoff {
  std::shared_ptr<BridgeCall> later;
  WorkerAnswer answer;
  std::optional<std::wstring> failure;
  bool failed = false;
};

// A failure that leaves the answer is the operation's, as it would be inside the
// dispatcher.
void RunAnswer(Handoff& handoff) noexcept {
  BridgeCall& call = *handoff.later;
  try {
    try {
      if (handoff.failed)
        call.ReplyFailure(handoff.failure ? *handoff.failure : std::wstring(L"Unknown error"));
      else if (handoff.answer)
        handoff.answer(call);
    } catch (const std::exception& error) {
      call.ReplyFailure(FailureMessageOf(error));
    } catch (...) {
      call.ReplyFailure(L"Unknown error");
    }
  } catch (...) {
    DebugLog(L"AnswerFromWorker: the failure reply failed");
  }
}

// The failure of what `work` threw; nothing may leave a worker's thread.
void NoteFailure(Handoff& handoff) noexcept {
  handoff.failed = true;
  try {
    try {
      throw;
    } catch (const std::exception& error) {
      handoff.failure = FailureMessageOf(error);
    } catch (...) {
      handoff.failure = DescribeCurrentException();
    }
  } catch (...) {
    // No text for it: the reply says "Unknown error".
  }
}

void Forget(const std::shared_ptr<WorkCancel>& cancel) noexcept {
  std::lock_guard<std::mutex> held(TheWorkers().lock);
  TheWorkers().running.erase(cancel);
}

}  // namespace

void CancelWorkerRequests() {
  std::set<std::shared_ptr<WorkCancel>> running;
  {
    std::lock_guard<std::mutex> held(TheWorkers().lock);
    running = TheWorkers().running;
  }
  for (const std::shared_ptr<WorkCancel>& cancel : running) cancel->Cancel();
}

bool WaitForWorkers(std::chrono::milliseconds longest) {
  std::unique_lock<std::mutex> held(TheWorkers().lock);
  return TheWorkers().ended.wait_for(held, longest, [] { return TheWorkers().alive == 0; });
}

void AnswerFromWorker(const BridgeCall& call,
                      std::function<WorkerAnswer(const PagePoster& post, const WorkCancel& cancel)> work) {
  ui::MessageWindow();  // made on the window's thread, before a worker posts to it
  auto handoff = std::make_shared<Handoff>();
  Handoff* filled = handoff.get();
  handoff->later = call.Defer();
  PagePoster post = [weak = std::weak_ptr<BridgeCall>(handoff->later)](std::wstring statement) {
    ui::PostToUiThread([weak, statement = std::move(statement)] {
      if (std::shared_ptr<BridgeCall> kept = weak.lock()) kept->Run(statement);
    });
  };
  // Its place in the window's queue is made now: posting the answer cannot fail.
  ui::ReadyTask answer([handoff = std::move(handoff)] { RunAnswer(*handoff); });
  auto cancel = std::make_shared<WorkCancel>();
  {
    std::lock_guard<std::mutex> held(TheWorkers().lock);
    TheWorkers().running.insert(cancel);
    ++TheWorkers().alive;
  }
  try {
    StartDetachedThread([answer = std::move(answer), filled, work = std::move(work), post = std::move(post),
                         cancel]() mutable noexcept {
      try {
        filled->answer = work(post, *cancel);
      } catch (...) {
        NoteFailure(*filled);
      }
      // Out of the running set first, so a close that comes after the work
      // ended no longer turns its answer into a cancel.
      Forget(cancel);
      if (cancel->Cancelled()) {
        filled->failed = true;
        try {
          filled->failure = std::wstring(kWorkCancelled);
        } catch (...) {
        }
      }
      answer.Post();
      // The last touch of the shared state: after it the program may end.
      std::lock_guard<std::mutex> held(TheWorkers().lock);
      --TheWorkers().alive;
      TheWorkers().ended.notify_all();
    });
  } catch (...) {
    // No thread: the request fails here, on the window's thread.
    Forget(cancel);
    std::lock_guard<std::mutex> held(TheWorkers().lock);
    --TheWorkers().alive;
    throw;
  }
}

}  // namespace qh::bridge
