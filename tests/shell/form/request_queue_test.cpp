#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "shell/form/request_queue.h"
#include "support/pump.h"
#include "ui/ui_thread.h"

namespace qh {
namespace {

using namespace std::chrono_literals;

// A runner that writes down what started and keeps each request's `finished`
// for the test to call.
struct Recorder {
  std::vector<std::wstring> started;
  std::vector<std::function<void()>> finish;
  RequestQueue queue{[this](const QueuedRequest& request, std::function<void()> finished) {
    started.push_back(request.message);
    finish.push_back(std::move(finished));
  }};
};

TEST(RequestQueueTest, OneAtATimeInOrderAndNeverInsideTheCallThatBroughtIt) {
  ui::MessageWindow();
  Recorder recorder;
  recorder.queue.Push({L"a"});
  recorder.queue.Push({L"b"});
  EXPECT_TRUE(recorder.started.empty());
  ASSERT_TRUE(test::PumpUntil([&] { return !recorder.started.empty(); }));
  test::PumpFor(100ms);  // and "b" does not follow
  EXPECT_EQ(recorder.started, std::vector<std::wstring>{L"a"});
  EXPECT_TRUE(recorder.queue.Busy());

  // A close asked for now runs once "a" has replied, before "b" starts.
  std::vector<std::wstring> order;
  recorder.queue.WhenIdle([&] { order.push_back(L"idle, started " + std::to_wstring(recorder.started.size())); });
  test::PumpFor(100ms);
  EXPECT_TRUE(order.empty());
  recorder.finish[0]();
  recorder.finish[0]();  // a second notice of the same request changes nothing
  ASSERT_TRUE(test::PumpUntil([&] { return recorder.started.size() == 2; }));
  EXPECT_EQ(order, std::vector<std::wstring>{L"idle, started 1"});
  EXPECT_EQ(recorder.started[1], L"b");

  // Held: nothing starts; forgotten: the waiting ones never do.
  recorder.finish[1]();
  recorder.queue.Hold();
  recorder.queue.Push({L"c"});
  test::PumpFor(100ms);
  EXPECT_EQ(recorder.started.size(), 2u);
  recorder.queue.Release();
  ASSERT_TRUE(test::PumpUntil([&] { return recorder.started.size() == 3; }));
  recorder.queue.Push({L"d"});
  recorder.queue.Clear();
  recorder.finish[2]();
  test::PumpFor(100ms);
  EXPECT_EQ(recorder.started.size(), 3u);
  EXPECT_FALSE(recorder.queue.Busy());
}

// A hold stops requests only: a close that holds the queue still hears its
// idle edge, and every task waiting for it runs.
TEST(RequestQueueTest, TheIdleEdgeComesAlsoWhileHeld) {
  ui::MessageWindow();
  Recorder recorder;
  recorder.queue.Push({L"a"});
  ASSERT_TRUE(test::PumpUntil([&] { return recorder.started.size() == 1; }));
  recorder.queue.Push({L"b"});
  int idle = 0;
  recorder.queue.WhenIdle([&] {
    ++idle;
    recorder.queue.Hold();
  });
  recorder.queue.WhenIdle([&] { ++idle; });
  recorder.finish[0]();
  EXPECT_TRUE(test::PumpUntil([&] { return idle == 2; }));
  test::PumpFor(100ms);
  EXPECT_EQ(recorder.started.size(), 1u);
  recorder.queue.Release();
}

TEST(RequestQueueTest, AReplyAfterTheQueueIsGoneReachesNothing) {
  ui::MessageWindow();
  std::function<void()> finished;
  {
    Recorder recorder;
    recorder.queue.Push({L"a"});
    ASSERT_TRUE(test::PumpUntil([&] { return !recorder.started.empty(); }));
    finished = recorder.finish[0];
    recorder.queue.Push({L"b"});
  }
  finished();
  test::PumpFor(100ms);
}

// A request whose runner throws, or whose reply comes from another thread, is
// finished all the same, and the next one starts on the window's thread.
TEST(RequestQueueTest, NeitherAThrowingRunnerNorAForeignThreadSticksTheQueue) {
  ui::MessageWindow();
  std::vector<std::wstring> started;
  std::vector<DWORD> threads;
  std::function<void()> pending;
  RequestQueue queue{[&](const QueuedRequest& request, std::function<void()> finished) {
    started.push_back(request.message);
    threads.push_back(GetCurrentThreadId());
    if (request.message == L"throws") throw std::runtime_error("runner failed");
    pending = std::move(finished);
  }};
  queue.Push({L"throws"});
  queue.Push({L"from a worker"});
  queue.Push({L"last"});
  ASSERT_TRUE(test::PumpUntil([&] { return started.size() == 2; }));
  std::thread([finished = pending] { finished(); }).join();
  ASSERT_TRUE(test::PumpUntil([&] { return started.size() == 3; }));
  EXPECT_EQ(started, (std::vector<std::wstring>{L"throws", L"from a worker", L"last"}));
  for (DWORD thread : threads) EXPECT_EQ(thread, GetCurrentThreadId());
  pending();
  EXPECT_FALSE(queue.Busy());
}

// While one request runs, what waits is bounded by count and by characters:
// past either a request is refused at once and never runs; one that comes when
// none waits is taken whatever its size. Room comes back as requests start.
TEST(RequestQueueTest, WhatWaitsIsBounded) {
  ui::MessageWindow();
  std::vector<std::wstring> started;
  std::vector<std::function<void()>> finish;
  std::vector<std::wstring> refused;
  RequestQueue queue{[&](const QueuedRequest& request, std::function<void()> finished) {
                       started.push_back(request.message);
                       finish.push_back(std::move(finished));
                     },
                     [&](const QueuedRequest& request, const std::wstring& reason) {
                       refused.push_back(request.message);
                       EXPECT_EQ(reason, L"Too many requests are waiting: at most 3 requests of 12 characters in all");
                     },
                     WaitingLimits{3, 12}};
  queue.Push({L"running"});
  ASSERT_TRUE(test::PumpUntil([&] { return started.size() == 1; }));
  queue.Push({L"first request alone passes the characters"});
  queue.Push({L"b"});
  ASSERT_EQ(refused, std::vector<std::wstring>{L"b"});
  finish[0]();
  ASSERT_TRUE(test::PumpUntil([&] { return started.size() == 2; }));
  // The characters of the message and of its address count.
  queue.Push({L"abcd", L"ef"});
  queue.Push({L"ghijk"});
  queue.Push({L"mn"});  // 13 characters
  queue.Push({L"o", L"p"});
  queue.Push({L"q"});  // 12: the third
  queue.Push({L"r"});  // a fourth
  EXPECT_EQ(refused, (std::vector<std::wstring>{L"b", L"mn", L"o", L"r"}));
  finish[1]();
  ASSERT_TRUE(test::PumpUntil([&] { return started.size() == 3; }));
  queue.Push({L"s"});
  for (size_t at = 3; at < 6; ++at) {
    finish[at - 1]();
    ASSERT_TRUE(test::PumpUntil([&] { return started.size() == at + 1; }));
  }
  EXPECT_EQ(started, (std::vector<std::wstring>{L"running", L"first request alone passes the characters", L"abcd",
                                                L"ghijk", L"q", L"s"}));
  EXPECT_EQ(refused.size(), 4u);
  finish[5]();
}

// The requests of a page that has gone never run; the page shown keeps its
// own, in order, and the room the others took.
TEST(RequestQueueTest, ThoseOfAGoneDocumentAreDropped) {
  ui::MessageWindow();
  std::vector<std::wstring> started;
  std::vector<std::function<void()>> finish;
  int refusals = 0;
  RequestQueue queue{[&](const QueuedRequest& request, std::function<void()> finished) {
                       started.push_back(request.message);
                       finish.push_back(std::move(finished));
                     },
                     [&](const QueuedRequest&, const std::wstring&) { ++refusals; }, WaitingLimits{3, 100}};
  queue.Push({L"running", L"", 1});
  ASSERT_TRUE(test::PumpUntil([&] { return started.size() == 1; }));
  queue.Push({L"gone a", L"", 1});
  queue.Push({L"shown a", L"", 2});
  queue.Push({L"gone b", L"", 1});
  EXPECT_EQ(queue.KeepOnlyDocument(2), 2u);
  queue.Push({L"shown b", L"", 2});
  queue.Push({L"shown c", L"", 2});
  EXPECT_EQ(refusals, 0);
  for (size_t at = 1; at < 4; ++at) {
    finish[at - 1]();
    ASSERT_TRUE(test::PumpUntil([&] { return started.size() == at + 1; }));
  }
  EXPECT_EQ(started, (std::vector<std::wstring>{L"running", L"shown a", L"shown b", L"shown c"}));
  finish[3]();
}

}  // namespace
}  // namespace qh
