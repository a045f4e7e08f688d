/*
 * Checks that windowless creation stops at each stage the engine cannot supply, reporting through
 * OnInitializationError with that stage's number in the message. It also checks that drag input
 * before any composition controller exists returns S_OK with no effect.
 */
#include <gtest/gtest.h>

#include "browser/component/browser_standin_fixture.h"

namespace qh {
namespace {

TEST_F(BrowserWithEngine, AWindowlessBrowserStopsAtTheStageItsEngineCannotPass) {
  uint32_t effect = 7;
  EXPECT_EQ(browser->DragOver(0, POINT{1, 1}, effect), S_OK) << "no composition controller yet";
  EXPECT_EQ(effect, 0u);

  // The stand-in's environment makes no composition controllers.
  EXPECT_FALSE(browser->CreateWindowlessBrowser(host->Handle(), true));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with(L"There was an error creating the composition controller. (3)\r\n")) << errors[0];

  // One made elsewhere, which offers no controller.
  errors.clear();
  int completed = 0;
  browser->OnCompositionControllerCompleted = [&](TWVBrowserBase*) { ++completed; };
  auto raw = standin::Make<standin::CompositionController>();
  // The completion handler fires, but the object lacks the controller interface, so stage (3) is
  // reported with E_NOINTERFACE.
  EXPECT_EQ(browser->HandleCompositionControllerCompleted(S_OK, raw.get()), S_OK);
  EXPECT_EQ(completed, 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], L"There was an error creating the controller. (3)");
  EXPECT_EQ(errorCode, E_NOINTERFACE);

  errors.clear();
  // A failed completion reports stage (2) with its error code and does not fire
  // OnCompositionControllerCompleted, so completed stays 1.
  EXPECT_EQ(browser->HandleCompositionControllerCompleted(E_ABORT, nullptr), S_OK);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with(
      L"There was an error creating the composition controller. (2)\r\nError code : 0x80004004\r\n"))
      << errors[0];
  EXPECT_EQ(completed, 1);
}

}  // namespace
}  // namespace qh
