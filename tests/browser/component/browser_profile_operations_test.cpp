/*
 * Checks that the browser's data-clearing calls answer through the persistent
 * OnClearBrowsingDataCompleted handler, with the engine's code whether it succeeds or fails, and
 * that muting toggles.
 */
#include <gtest/gtest.h>

#include "browser/component/browser_standin_fixture.h"

namespace qh {
namespace {

TEST_F(BrowserWithEngine, ProfileOperationsAnswerThroughTheirPersistentHandlers) {
  // With no profile before creation, the call returns false at once.
  EXPECT_FALSE(browser->ClearBrowsingDataAll()) << "no profile before creation";
  ASSERT_TRUE(CreateAndWait());
  std::vector<HRESULT> codes;
  browser->OnClearBrowsingDataCompleted = [&](TWVBrowserBase*, HRESULT code) { codes.push_back(code); };
  EXPECT_TRUE(browser->ClearBrowsingDataAll());
  ASSERT_TRUE(test::PumpUntil([&] { return codes.size() == 1; }));
  // The failure is injected into the completion only, so the call still returns true and just the
  // handler sees E_ABORT.
  control->FailCompletion(L"ClearBrowsingData", E_ABORT);
  EXPECT_TRUE(browser->ClearBrowsingData(COREWEBVIEW2_BROWSING_DATA_KINDS_COOKIES));
  ASSERT_TRUE(test::PumpUntil([&] { return codes.size() == 2; }));
  EXPECT_EQ(codes, (std::vector<HRESULT>{S_OK, E_ABORT}));

  EXPECT_FALSE(browser->IsMuted());
  browser->ToggleMuteState();
  EXPECT_TRUE(browser->IsMuted());
}

}  // namespace
}  // namespace qh
