/*
 * Checks that an environment wrapper built around no environment answers every query with false,
 * null or empty text, and that its create calls fail without crashing, so the code using it can
 * run before a WebView2 environment exists.
 */
#include <gtest/gtest.h>

#include "browser/wv_environment.h"

namespace qh {
namespace {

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
  // The result starts as S_OK so the next check shows that the failed controller creation really
  // wrote E_FAIL into it.
  HRESULT result = S_OK;
  EXPECT_FALSE(environment.CreateCoreWebView2Controller(nullptr, nullptr, result));
  EXPECT_EQ(result, E_FAIL);
  ComPtr<ICoreWebView2ControllerOptions> options;
  EXPECT_FALSE(environment.CreateCoreWebView2ControllerOptions(options, result));
  // Options creation reports E_NOTIMPL rather than E_FAIL, so the two failures can be told apart
  // by their codes.
  EXPECT_EQ(result, E_NOTIMPL);
  ComPtr<ICoreWebView2WebResourceResponse> response;
  EXPECT_FALSE(environment.CreateWebResourceResponse(nullptr, 200, L"OK", L"", response));
  ComPtr<ICoreWebView2FindOptions> find;
  EXPECT_FALSE(environment.CreateFindOptions(find));
}

}  // namespace
}  // namespace qh
