#pragma once
#include <functional>
#include <string>

#include "bridge/bridge_call.h"

namespace qh::bridge {

// What the window's thread does with a worker's result: it replies through the
// request's call.
using WorkerAnswer = std::function<void(BridgeCall& call)>;
// Hands a statement to the page from the worker; it runs on the window's thread,
// in order with the request's reply (progress before the answer).
using PagePoster = std::function<void(std::wstring statement)>;

// Runs `work` on a thread of its own, so that the window goes on painting and
// answering while a command or a transfer waits. The answer it returns runs on
// the window's thread with a call of the request that is kept until then, so
// later requests wait behind it. A failure that leaves `work` or the answer
// becomes the operation's failure reply. `work` must not touch the form or the
// call: what it needs is copied into it before it starts.
void AnswerFromWorker(const BridgeCall& call, std::function<WorkerAnswer(const PagePoster& post)> work);

}  // namespace qh::bridge
