#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qh {

// One request the page posted, copied out of the engine's event.
struct QueuedRequest {
  std::wstring message;
  std::wstring source;    // the address of the document that posted it
  uint64_t document = 0;  // the main form's count of documents when it came
};

// What may wait at once, by count and by the characters of the messages and
// their addresses; a request that would pass either is refused, except when
// none waits (it is in memory already, and runs as the next).
struct WaitingLimits {
  size_t requests = 10000;
  size_t characters = size_t{1} << 27;
};

// The page's requests, one at a time in the order they came. Taking one in only
// stores it: it runs later from the window's own queue (ui/ui_thread.h), never
// inside the engine's event, and the next starts only once the one before has
// sent its reply, also when that reply comes later from a worker or after a
// dialog's own message loop. Used on the window's thread only.
class RequestQueue {
public:
  // Runs one request and calls `finished` once it has replied (before returning
  // or later, from any thread: the queue takes it on the window's thread); the
  // call may come after the queue is gone. A runner that throws has finished.
  using Runner = std::function<void(const QueuedRequest& request, std::function<void()> finished)>;
  // Answers a request that will never run, with the reason, at once.
  using Refuser = std::function<void(const QueuedRequest& request, const std::wstring& reason)>;

  explicit RequestQueue(Runner runner, Refuser refuser = {}, WaitingLimits limits = {});
  ~RequestQueue();
  RequestQueue(const RequestQueue&) = delete;
  RequestQueue& operator=(const RequestQueue&) = delete;

  void Push(QueuedRequest request);
  // A request is running or waiting for its reply.
  bool Busy() const;
  // Runs `task` as soon as no request is running, before the next one starts
  // (at once when none runs), also while the queue is held.
  void WhenIdle(std::function<void()> task);
  // While held, no request starts; those that come wait for the release.
  void Hold();
  void Release();
  class ScopedHold {
  public:
    explicit ScopedHold(RequestQueue& queue) : queue_(queue) { queue_.Hold(); }
    ~ScopedHold() { queue_.Release(); }
    ScopedHold(const ScopedHold&) = delete;
    ScopedHold& operator=(const ScopedHold&) = delete;

  private:
    RequestQueue& queue_;
  };
  // Forgets the requests that have not started (the page that sent them goes).
  void Clear();
  // Forgets the requests not yet started that came from any other document than
  // `document` (those of a page that has gone); how many went.
  size_t KeepOnlyDocument(uint64_t document);

private:
  struct State;
  static void ScheduleTurn(const std::shared_ptr<State>& state);
  static void Turn(const std::shared_ptr<State>& state);
  static void Finish(const std::shared_ptr<State>& state, unsigned long long number);

  std::shared_ptr<State> state_;
};

}  // namespace qh
