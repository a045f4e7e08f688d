#include "shell/form/namespaces/worker_reply.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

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

namespace {

// The cancels of the worker requests that run now.
std::mutex RunningLock;
std::set<std::shared_ptr<WorkCancel>>& Running() {
  static auto* running = new std::set<std::shared_ptr<WorkCancel>>();  // outlives every worker
  return *running;
}

// A failure that leaves the answer is the operation's, as it would be inside the
// dispatcher.
void RunAnswer(BridgeCall& call, const WorkerAnswer& answer, const std::wstring* failure) noexcept {
  try {
    if (failure)
      call.ReplyFailure(*failure);
    else if (answer)
      answer(call);
  } catch (const std::exception& error) {
    call.ReplyFailure(FailureMessageOf(error));
  } catch (...) {
    DebugLog(L"AnswerFromWorker: " + DescribeCurrentException());
  }
}

}  // namespace

void CancelWorkerRequests() {
  std::set<std::shared_ptr<WorkCancel>> running;
  {
    std::lock_guard<std::mutex> held(RunningLock);
    running = Running();
  }
  for (const std::shared_ptr<WorkCancel>& cancel : running) cancel->Cancel();
}

void AnswerFromWorker(const BridgeCall& call,
                      std::function<WorkerAnswer(const PagePoster& post, const WorkCancel& cancel)> work) {
  // The window's thread is the only one that ever holds the kept call, so the
  // request finishes there: the worker moves its reference into the posted
  // answer and keeps none.
  ui::MessageWindow();  // made on the window's thread, before a worker posts to it
  std::shared_ptr<BridgeCall> later = call.Defer();
  PagePoster post = [weak = std::weak_ptr<BridgeCall>(later)](std::wstring statement) {
    ui::PostToUiThread([weak, statement = std::move(statement)] {
      if (std::shared_ptr<BridgeCall> kept = weak.lock()) kept->Run(statement);
    });
  };
  auto cancel = std::make_shared<WorkCancel>();
  {
    std::lock_guard<std::mutex> held(RunningLock);
    Running().insert(cancel);
  }
  std::thread worker([later = std::move(later), work = std::move(work), post = std::move(post),
                      cancel]() mutable noexcept {
    WorkerAnswer answer;
    std::optional<std::wstring> failure;
    try {
      answer = work(post, *cancel);
    } catch (const std::exception& error) {
      failure = FailureMessageOf(error);
    } catch (...) {
      failure = DescribeCurrentException();
    }
    if (cancel->Cancelled()) failure = std::wstring(kWorkCancelled);
    {
      std::lock_guard<std::mutex> held(RunningLock);
      Running().erase(cancel);
    }
    try {
      ui::PostToUiThread([later = std::move(later), answer = std::move(answer), failure = std::move(failure)] {
        RunAnswer(*later, answer, failure ? &*failure : nullptr);
      });
    } catch (...) {
      // Nothing can reach the window's thread any more; the program is ending.
    }
  });
  worker.detach();
}

}  // namespace qh::bridge
