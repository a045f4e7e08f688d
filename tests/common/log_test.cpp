#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qh
