#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bridge/bridge_call.h"
#include "bridge/file_operations.h"

namespace qh::bridge {

// What the window's thread does with a worker's result: it replies through the
// request's call.
using WorkerAnswer = std::function<void(BridgeCall& call)>;
// Hands a statement to the page from the worker; it runs on the window's thread,
// in order with the request's reply (progress before the answer).
using PagePoster = std::function<void(std::wstring statement)>;

// A worker request's cancel, set by a close that must not wait for the work.
// Read from any thread. Work that blocks in a call registers an action that
// makes the call return (close its handle, end its job); work that loops reads
// `Cancelled()` between steps.
class WorkCancel {
public:
  struct State;
  // Removes its action when it goes; after that the action neither runs nor is
  // still running.
  class Registration {
  public:
    Registration() = default;
    Registration(std::shared_ptr<State> state, uint64_t id) : state_(std::move(state)), id_(id) {}
    ~Registration();
    Registration(Registration&& other) noexcept;
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

  private:
    std::shared_ptr<State> state_;
    uint64_t id_ = 0;
  };

  WorkCancel();
  bool Cancelled() const;
  // `action` runs once when the work is cancelled: at once, on this thread, when
  // it already is; else on the cancelling thread. It must be short and must not
  // register another action.
  [[nodiscard]] Registration OnCancel(std::function<void()> action) const;
  void Cancel() const;

private:
  std::shared_ptr<State> state_;
};

// Long file work asks this between pieces, so that a close stops it there.
StopCheck StopOn(const WorkCancel& cancel);

// Cancels every worker request that runs now; each answers with its failure as
// soon as its work returns. Used by the close.
void CancelWorkerRequests();

// Waits at most `longest` until every worker thread has ended (its answer
// posted); false when some still run. The program's exit uses it.
bool WaitForWorkers(std::chrono::milliseconds longest);

// Runs `work` on a thread of its own, so that the window goes on painting and
// answering while a command or a transfer waits. The answer it returns runs on
// the window's thread with a call of the request that is kept until then, so
// later requests wait behind it. A failure that leaves `work` or the answer
// becomes the operation's failure reply. `work` must not touch the form or the
// call: what it needs is copied into it before it starts. A cancelled work
// throws (or returns) promptly; its answer is the request's failure.
void AnswerFromWorker(const BridgeCall& call,
                      std::function<WorkerAnswer(const PagePoster& post, const WorkCancel& cancel)> work);

// The failure a cancelled work reports.
inline constexpr std::wstring_view kWorkCancelled = L"The operation was cancelled because the application is closing";

}  // namespace qh::bridge
