/*
 * Tests how the browser tells its own scripts and DevTools calls apart from the application's,
 * with each answered through its own completion event, including on failure. It checks the exact
 * DevTools method and parameters behind each convenience call. It also follows the zoom step
 * through host changes and engine events, and checks that invalid factors are never sent.
 */
#include <gtest/gtest.h>

#include "browser/component/browser_standin_fixture.h"

namespace qh {
namespace {

TEST_F(BrowserWithEngine, ItsOwnScriptsAndDevToolsCallsAnswerThroughTheirOwnEvents) {
  ASSERT_TRUE(CreateAndWait());
  // Results are matched by a fragment of the script text. The percent-encoded, quoted outerHTML
  // result decodes to <p>hi</p>; the empty textContent result answers with ok false, giving "text
  // 0 ".
  control->SetScriptResult(L"outerHTML", L"\"%3Cp%3Ehi%3C%2Fp%3E\"");
  control->SetScriptResult(L"textContent", L"\"\"");
  // RetrieveMHTML takes the "data" member of the snapshot result, giving "MHTML".
  control->SetDevToolsResult(L"Page.captureSnapshot", L"{\"data\": \"MHTML\"}");
  std::vector<std::wstring> heard;
  browser->OnRetrieveHTMLCompleted = [&](TWVBrowserBase*, bool ok, const wvstring& html) {
    heard.push_back(L"html " + std::to_wstring(ok) + L" " + html);
  };
  browser->OnRetrieveTextCompleted = [&](TWVBrowserBase*, bool ok, const wvstring& text) {
    heard.push_back(L"text " + std::to_wstring(ok) + L" " + text);
  };
  browser->OnRetrieveMHTMLCompleted = [&](TWVBrowserBase*, bool ok, const wvstring& mhtml) {
    heard.push_back(L"mhtml " + std::to_wstring(ok) + L" " + mhtml);
  };
  browser->OnExecuteScriptCompleted = [&](TWVBrowserBase*, HRESULT, const wvstring&, int32_t id) {
    heard.push_back(L"script " + std::to_wstring(id));
  };
  browser->OnOfflineCompleted = [&](TWVBrowserBase*, bool ok) { heard.push_back(L"offline " + std::to_wstring(ok)); };
  browser->OnCallDevToolsProtocolMethodCompleted = [&](TWVBrowserBase*, HRESULT, const wvstring&, int32_t id) {
    heard.push_back(L"devtools " + std::to_wstring(id));
  };

  EXPECT_TRUE(browser->RetrieveHTML());
  EXPECT_TRUE(browser->RetrieveText());
  EXPECT_TRUE(browser->RetrieveMHTML());
  // An application script with a reserved id is taken for the component's own.
  EXPECT_TRUE(browser->ExecuteScript(L"document.documentElement.outerHTML", 10000));
  EXPECT_TRUE(browser->ExecuteScript(L"other()", 7));
  EXPECT_TRUE(browser->CallDevToolsProtocolMethod(L"Page.enable", L"{}", 9));
  browser->SetOffline(true);
  // Seven answers: three retrievals, two scripts (one heard as HTML), the DevTools call and the
  // offline change; they arrive in the order of the calls.
  ASSERT_TRUE(test::PumpUntil([&] { return heard.size() == 7; }));
  EXPECT_EQ(heard, (std::vector<std::wstring>{L"html 1 <p>hi</p>", L"text 0 ", L"mhtml 1 MHTML", L"html 1 <p>hi</p>",
                                              L"script 7", L"devtools 9", L"offline 1"}));

  // Failed calls still answer, with failure.
  heard.clear();
  // RetrieveHTML runs a script and RetrieveMHTML makes a DevTools call, so these two failures
  // reach them as well, and they answer with false and empty text.
  control->FailCompletion(L"CallDevToolsProtocolMethod", E_FAIL);
  control->FailCompletion(L"ExecuteScript", E_FAIL);
  // Offline goes through Network.emulateNetworkConditions, a DevTools call, so it too meets the
  // failure, and it answers first because it was called first.
  browser->SetOffline(false);
  EXPECT_TRUE(browser->RetrieveHTML());
  EXPECT_TRUE(browser->RetrieveMHTML());
  ASSERT_TRUE(test::PumpUntil([&] { return heard.size() == 3; }));
  EXPECT_EQ(heard, (std::vector<std::wstring>{L"offline 0", L"html 0 ", L"mhtml 0 "}));
}

TEST_F(BrowserWithEngine, SendsItsDevToolsCallsWithTheirExactParameters) {
  ASSERT_TRUE(CreateAndWait());
  browser->RefreshIgnoreCache();
  browser->ClearCache();
  browser->ClearDataForOrigin(L"https://a.example", cdstCookies);
  browser->SetOffline(true);
  // A second SetOffline with the same value sends nothing: only one emulateNetworkConditions
  // appears below.
  browser->SetOffline(true);
  browser->SetIgnoreCertificateErrors(true);
  browser->SimulateEditingCommand(ecSelectAll);
  // The search shortcut becomes a key-down and key-up pair; the refresh shortcut becomes four
  // events, with one key held down around the other.
  browser->KeyboardShortcutSearch();
  browser->KeyboardShortcutRefreshIgnoreCache();
  // DevToolsCalls lists each call as "method parameters", in the order sent.
  EXPECT_EQ(DevToolsCalls(),
            (std::vector<std::wstring>{
                L"Page.reload {\"ignoreCache\": true}",
                L"Network.clearBrowserCache {}",
                L"Storage.clearDataForOrigin {\"origin\": \"https://a.example\", \"storageTypes\": \"cookies\"}",
                L"Network.emulateNetworkConditions {\"offline\": true, \"latency\": 0, \"downloadThroughput\": 0, "
                L"\"uploadThroughput\": 0}",
                L"Security.setIgnoreCertificateErrors {\"ignore\": true}",
                L"Input.dispatchKeyEvent {\"type\": \"char\", \"commands\": [\"SelectAll\"]}",
                L"Input.dispatchKeyEvent {\"type\": \"rawKeyDown\", \"modifiers\": 256, \"windowsVirtualKeyCode\": 114, "
                L"\"nativeVirtualKeyCode\": 3997697}",
                L"Input.dispatchKeyEvent {\"type\": \"keyUp\", \"modifiers\": 256, \"windowsVirtualKeyCode\": 114, "
                L"\"nativeVirtualKeyCode\": -1069744127}",
                L"Input.dispatchKeyEvent {\"type\": \"rawKeyDown\", \"modifiers\": 1282, \"windowsVirtualKeyCode\": 16, "
                L"\"nativeVirtualKeyCode\": 2752513}",
                L"Input.dispatchKeyEvent {\"type\": \"rawKeyDown\", \"modifiers\": 258, \"windowsVirtualKeyCode\": 116, "
                L"\"nativeVirtualKeyCode\": 4128769}",
                L"Input.dispatchKeyEvent {\"type\": \"keyUp\", \"modifiers\": 258, \"windowsVirtualKeyCode\": 116, "
                L"\"nativeVirtualKeyCode\": -1069613055}",
                L"Input.dispatchKeyEvent {\"type\": \"keyUp\", \"modifiers\": 256, \"windowsVirtualKeyCode\": 16, "
                L"\"nativeVirtualKeyCode\": -1070989311}",
            }));
}

// The engine raises ZoomFactorChanged for the user's own zoom only, never for
// a factor the host sets: the step follows both.
TEST_F(BrowserWithEngine, ZoomStepsFollowTheEngineAndBadFactorsAreNeverSent) {
  ASSERT_TRUE(CreateAndWait());
  int changes = 0;
  browser->OnZoomFactorChanged = [&](TWVBrowserBase*) { ++changes; };
  // From step 6 at 100 %, one step up is 1.1, which is read back as step 7 despite double
  // rounding.
  browser->IncZoomStep();
  EXPECT_DOUBLE_EQ(browser->ZoomFactor(), 1.1);
  EXPECT_EQ(browser->ZoomStep(), 7) << "110 % read back with rounding is still its own step";
  browser->ResetZoom();
  browser->DecZoomStep();
  EXPECT_DOUBLE_EQ(browser->ZoomFactor(), 0.9);

  // 120 % is no step, so ZoomStep reads 16 rather than a step index, and IncZoomStep then moves to
  // the next step above, 1.25.
  browser->SetZoomPct(120);
  EXPECT_DOUBLE_EQ(browser->ZoomFactor(), 1.2);
  EXPECT_EQ(browser->ZoomStep(), 16);
  browser->IncZoomStep();
  EXPECT_DOUBLE_EQ(browser->ZoomFactor(), 1.25) << "from between 110 and 125 up to 125";
  // SetZoomPct keeps a value between steps, while SetZoomFactor snaps the step, here to 8.
  browser->SetZoomFactor(1.2);
  EXPECT_EQ(browser->ZoomStep(), 8) << "a factor set directly snaps to the nearest step";

  // The event stands for the user's zoom: 160 % snaps to step 9, and one step up from there gives
  // 1.75.
  ASSERT_HRESULT_SUCCEEDED(control->RaiseEvent(-1, L"ZoomFactorChanged", L"{\"zoomPercent\": 160}"));
  ASSERT_TRUE(test::PumpUntil([&] { return changes == 1; }));
  EXPECT_EQ(browser->ZoomStep(), 9) << "the user's zoom snaps to the nearest step";
  browser->IncZoomStep();
  EXPECT_DOUBLE_EQ(browser->ZoomFactor(), 1.75);
  EXPECT_EQ(changes, 1) << "the host's own zooms raised nothing";

  // 20 % and 600 % lie outside the steps; 0, -1 and NaN are not finite positive factors. None of
  // them is sent, so the factor stays 1.75.
  for (double bad : {20.0, 600.0}) browser->SetZoomPct(bad);
  for (double bad : {0.0, -1.0, std::nan("")}) browser->SetZoomFactor(bad);
  EXPECT_DOUBLE_EQ(browser->ZoomFactor(), 1.75);
  // Step 15 is the last one, so IncZoomStep stays there at 5.0.
  browser->SetZoomStep(15);
  browser->IncZoomStep();
  EXPECT_DOUBLE_EQ(browser->ZoomFactor(), 5.0);
}

}  // namespace
}  // namespace qh
