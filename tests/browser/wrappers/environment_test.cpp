/*
 * Checks TCoreWebView2Environment over an engine environment made through the linked engine's
 * creation entry point. Each test starts from a reset control object and a fresh global loader.
 * The environment arrives asynchronously, so the fixture pumps the message loop until the
 * completion handler has stored it. The tests cover the versioned interface cascade, which stops
 * at the first missing version, loader event subscriptions made once and dropped with the wrapper,
 * and the defaults a wrapper over no environment answers.
 */
#include <gtest/gtest.h>

#include <memory>

#include "browser/loader/loader.h"
#include "browser/routines.h"
#include "browser/wrappers/environment.h"
#include "common/co_task_string.h"
#include "engine_api/callback.h"
#include "standin/engine/control.h"
#include "standin/engine/environment.h"
#include "support/log_capture.h"
#include "support/pump.h"
#include "support/scratch.h"

namespace qh {
namespace {

// An environment of the stand-in engine linked into the test, made through its
// entry point and waited for through the message loop.
class EnvironmentWrapperTest : public testing::Test {
protected:
  // Reset clears any version cap or call failure left by an earlier test. The loader is created
  // before any wrapper exists and destroyed in TearDown before the next Reset.
  void SetUp() override {
    ASSERT_EQ(standin::GetControl(control_.put()), S_OK);
    control_->Reset();
    GlobalLoaderInstance = new TWVLoader();
  }
  void TearDown() override {
    DestroyGlobalLoaderInstance();
    control_->Reset();
  }

  // The handler captures by reference and only records the created environment and sets done. The
  // completion's HRESULT is ignored, so a failed creation shows up as a null result, which callers
  // check with ASSERT_TRUE.
  ComPtr<ICoreWebView2Environment> CreateEngineEnvironment() {
    ComPtr<ICoreWebView2Environment> environment;
    bool done = false;
    auto handler = engine::MakeCallback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [&](HRESULT, ICoreWebView2Environment* created) {
          environment = ComPtr<ICoreWebView2Environment>(created);
          done = true;
          return S_OK;
        });
    EXPECT_EQ(standin::StartEnvironmentCreation(TRUE, FALSE, data_.str().c_str(), nullptr, handler.get()),
              S_OK);
    EXPECT_TRUE(test::PumpUntil([&] { return done; }));
    return environment;
  }

  ComPtr<IQuillhavenStandinControl> control_;
  // The scratch folder serves as the user data folder, which is why UserDataFolder() is compared
  // against it below.
  test::ScratchFolder data_;
};

TEST_F(EnvironmentWrapperTest, ARuntimeOfferingOnlySevenVersionsLeavesTheNewerOnesOut) {
  // The cap must be set before the environment is created so that the wrapper sees only versions 1
  // to 7.
  control_->SetVersionCap(L"ICoreWebView2Environment", 7);
  auto engine = CreateEngineEnvironment();
  ASSERT_TRUE(engine);
  // Whether the refusal of version 8 was already noted is process-wide state, so it is read before
  // the wrapper asks. That lets the log check below expect either one note or none.
  const bool notedBefore = RefusalNoted(__uuidof(ICoreWebView2Environment8));
  test::LogCapture log;
  TCoreWebView2Environment environment(engine.get());
  EXPECT_TRUE(environment.Initialized());
  // The composition controller needs no version above 7, while controller options and process
  // infos do, so those two answer false or null.
  EXPECT_TRUE(environment.SupportsCompositionController());
  EXPECT_FALSE(environment.SupportsControllerOptions());
  EXPECT_FALSE(environment.ProcessInfos());
  EXPECT_EQ(environment.UserDataFolder(), data_.str());
  EXPECT_EQ(environment.FailureReportFolderPath(), L"");
  ComPtr<ICoreWebView2ControllerOptions> options;
  HRESULT result = S_OK;
  // Without the newer interface, creating controller options fails with E_NOTIMPL rather than a
  // result from the engine.
  EXPECT_FALSE(environment.CreateCoreWebView2ControllerOptions(options, result));
  EXPECT_EQ(result, E_NOTIMPL);

  // The cascade ends at the first missing version, which is no loader error;
  // the debug log has it once for the process, here unless an earlier test made it.
  EXPECT_EQ(GlobalLoaderInstance->ErrorMessage(), L"");
  // Forty characters is enough for a braced GUID string of 38 characters and its terminator.
  wchar_t missing[40], later[40];
  StringFromGUID2(__uuidof(ICoreWebView2Environment8), missing, 40);
  StringFromGUID2(__uuidof(ICoreWebView2Environment9), later, 40);
  size_t missingNotes = 0;
  for (const std::wstring& line : log.Lines()) {
    // No line may name version 9, which shows the wrapper stopped asking after version 8 failed.
    // 0x80004002 is E_NOINTERFACE.
    EXPECT_EQ(line.find(later), std::wstring::npos) << "asked past the first refusal";
    // The comparison adds 0 or 1, so missingNotes counts the exact refusal lines.
    missingNotes +=
        line == L"The QueryInterface call for " + std::wstring(missing) + L" failed. Error code : 0x80004002";
  }
  EXPECT_EQ(missingNotes, notedBefore ? 0u : 1u);
  EXPECT_TRUE(RefusalNoted(__uuidof(ICoreWebView2Environment8)));
}

TEST_F(EnvironmentWrapperTest, SubscribesOnceAndUnsubscribesWhenItGoes) {
  auto engine = CreateEngineEnvironment();
  ASSERT_TRUE(engine);
  auto environment = std::make_unique<TCoreWebView2Environment>(engine.get());
  EXPECT_NE(environment->BrowserVersionInfo(), L"");
  EXPECT_TRUE(environment->SupportsControllerOptions());
  // Every handler the engine keeps holds the loader's link once.
  auto handlersAlive = [] { return GlobalLoaderInstance->EventsLink().use_count() - 2; };
  EXPECT_TRUE(environment->AddAllLoaderEvents(GlobalLoaderInstance));
  EXPECT_EQ(handlersAlive(), 3);
  // A second call subscribes nothing more and returns false, and the handler count stays at 3.
  EXPECT_FALSE(environment->AddAllLoaderEvents(GlobalLoaderInstance));
  EXPECT_EQ(handlersAlive(), 3);
  // Destroying the wrapper unsubscribes, so the engine releases all three handlers and their
  // references to the link.
  environment.reset();
  EXPECT_EQ(handlersAlive(), 0);
}

TEST(EnvironmentWrapper, WithoutAnEnvironmentEverythingAnswersNothing) {
  TCoreWebView2Environment environment(nullptr);
  EXPECT_FALSE(environment.Initialized());
  EXPECT_EQ(environment.BaseIntf(), nullptr);
  EXPECT_EQ(environment.BrowserVersionInfo(), L"");
  EXPECT_EQ(environment.UserDataFolder(), L"");
  EXPECT_EQ(environment.FailureReportFolderPath(), L"");
  EXPECT_FALSE(environment.ProcessInfos());
  EXPECT_FALSE(environment.SupportsCompositionController());
  EXPECT_FALSE(environment.SupportsControllerOptions());
  EXPECT_FALSE(environment.AddAllLoaderEvents(nullptr));
  EXPECT_FALSE(environment.AddAllBrowserEvents(nullptr));
  HRESULT result = S_OK;
  // With no environment, controller creation reports E_FAIL, while controller options report
  // E_NOTIMPL like the missing-version case above.
  EXPECT_FALSE(environment.CreateCoreWebView2Controller(nullptr, nullptr, result));
  EXPECT_EQ(result, E_FAIL);
  ComPtr<ICoreWebView2ControllerOptions> options;
  EXPECT_FALSE(environment.CreateCoreWebView2ControllerOptions(options, result));
  EXPECT_EQ(result, E_NOTIMPL);
  ComPtr<ICoreWebView2WebResourceResponse> response;
  EXPECT_FALSE(environment.CreateWebResourceResponse(nullptr, 200, L"OK", L"", response));
  ComPtr<ICoreWebView2FindOptions> find;
  EXPECT_FALSE(environment.CreateFindOptions(find));
}

}  // namespace
}  // namespace qh
