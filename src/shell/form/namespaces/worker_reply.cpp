#include "shell/form/namespaces/worker_reply.h"

#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "common/failure.h"
#include "common/log.h"
#include "ui/ui_thread.h"

namespace qh::bridge {
namespace {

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

void AnswerFromWorker(const BridgeCall& call, std::function<WorkerAnswer(const PagePoster& post)> work) {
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
  std::thread worker([later = std::move(later), work = std::move(work), post = std::move(post)]() mutable noexcept {
    WorkerAnswer answer;
    std::optional<std::wstring> failure;
    try {
      answer = work(post);
    } catch (const std::exception& error) {
      failure = FailureMessageOf(error);
    } catch (...) {
      failure = DescribeCurrentException();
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
