#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "common/log.h"
#include "support/log_capture.h"

namespace qh {
namespace {

TEST(LogTest, EveryLiveSinkSeesTheLineAndAFinishedOneNoLonger) {
  test::LogCapture outer;
  {
    test::LogCapture inner;
    DebugLog(L"first");
    EXPECT_TRUE(inner.Contains(L"first"));
  }
  DebugLog(L"second");
  EXPECT_EQ(outer.Lines(), (std::vector<std::wstring>{L"first", L"second"}));
}

// A sink's owner may be gone once the sink is removed: another thread writing
// at that moment must not call it any more.
TEST(LogTest, ARemovedSinkIsNotCalledFromAnotherThread) {
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    while (!stop) DebugLog(L"from the writer");
  });
  // Counted per sink and summed once the writer has ended, so a late call
  // after a sink's own loop turn still counts.
  std::vector<std::shared_ptr<std::atomic<int>>> lateCalls;
  std::atomic<int> calls{0};
  for (int i = 0; i < 2000; ++i) {
    auto removed = std::make_shared<std::atomic<bool>>(false);
    auto late = lateCalls.emplace_back(std::make_shared<std::atomic<int>>(0));
    {
      ScopedLogSink sink([removed, late, &calls](std::wstring_view) {
        if (*removed) ++*late;
        ++calls;
      });
      // The writer is running before the first sink goes.
      while (calls == 0) std::this_thread::yield();
    }
    *removed = true;
  }
  stop = true;
  writer.join();
  int late = 0;
  for (const auto& count : lateCalls) late += *count;
  EXPECT_EQ(late, 0);
}

// What a page chose stays on its one line and reads back one way: an escape
// the host wrote and a text the page wrote that looks like one differ.
TEST(LogTest, PageTextKeepsToOneLineAndReadsOneWay) {
  const struct {
    std::wstring text;
    std::wstring line;
  } cases[] = {
      {L"a\nb\r\u2028\u2029\u0085\x7F", L"a\\u000Ab\\u000D\\u2028\\u2029\\u0085\\u007F"},
      {L"literal \\u000A", L"literal \\\\u000A"},
      {L"C:\\temp\\", L"C:\\\\temp\\\\"},
      {std::wstring(L"\0", 1), L"\\u0000"},
      {std::wstring(201, L'x'), std::wstring(200, L'x') + L"... (201 characters)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(PageTextForLog(c.text), c.line);
  }
}

TEST(LogTest, ASinkMayWriteALineItself) {
  test::LogCapture capture;
  bool inside = false;
  ScopedLogSink echo([&](std::wstring_view line) {
    if (inside || line != L"first") return;
    inside = true;
    DebugLog(L"echo of first");
    inside = false;
  });
  DebugLog(L"first");
  EXPECT_EQ(capture.Lines(), (std::vector<std::wstring>{L"first", L"echo of first"}));
}

}  // namespace
}  // namespace qh
