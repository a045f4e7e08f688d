// The component on engines older than the newest interface versions: what the
// application needs still works, and what is missing is said once.
#include <gtest/gtest.h>

#include <objbase.h>

#include "browser/component/browser_standin_fixture.h"
#include "browser/routines.h"
#include "browser/wrappers/event_args.h"
#include "support/log_capture.h"

namespace qh {
namespace {

// Named values for the context and source-kind arguments, so that every filter added in this file
// asks for the same filter.
constexpr TWVWebResourceContext kAllContexts = 0;
constexpr TWVWebResourceRequestSourceKind kAllSourceKinds = 0xFFFFFFFF;

// Reads the engine's whole state as JSON through GetState with -1 and collects the "uri" of each
// entry under "filters", in order; if the state does not parse or has no "filters", the list is
// empty, which the failure test relies on.
std::vector<std::wstring> FilterUris(IQuillhavenStandinControl& control) {
  CoTaskString text;
  control.GetState(-1, text.put());
  std::vector<std::wstring> uris;
  auto state = json::Parse(WideToUtf8(text.str()));
  if (const json::Value* filters = state ? state->Find("filters") : nullptr)
    for (const json::Value& filter : filters->Items())
      if (const json::Value* uri = filter.Find("uri")) uris.push_back(uri->WideText());
  return uris;
}

// Each line is counted at most once, however often the fragment appears in it, so the count says
// how many notes were logged.
size_t LinesContaining(const test::LogCapture& log, const std::wstring& fragment) {
  size_t count = 0;
  for (const std::wstring& line : log.Lines()) count += line.find(fragment) != std::wstring::npos;
  return count;
}

// Gives an IID in the braced text form that the log lines name it by; 40 characters hold that form
// and its terminator.
std::wstring IidText(REFIID iid) {
  wchar_t text[40] = {};
  StringFromGUID2(iid, text, 40);
  return text;
}

// One row of the parameterised filter test: the version cap on ICoreWebView2, the engine call that
// the filter must reach, and whether the source-kinds part is dropped with a note.
struct FilterCase {
  UINT32 webViewCap;  // 0: the newest
  const wchar_t* call;
  bool fallsBack;
};

class ResourceFilterOnEngine : public BrowserWithEngine, public testing::WithParamInterface<FilterCase> {};

TEST_P(ResourceFilterOnEngine, ReachesEveryEngineTheLoaderAccepts) {
  const FilterCase& c = GetParam();
  // The cap is set before creation, so the browser made afterwards sees an engine of that version.
  control->SetVersionCap(L"ICoreWebView2", c.webViewCap);
  ASSERT_TRUE(CreateAndWait());
  int requests = 0;
  browser->OnWebResourceRequested = [&](TWVBrowserBase*, ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*) {
    ++requests;
  };
  // Capture starts after creation, so only notes from adding the filter are checked.
  test::LogCapture log;
  EXPECT_TRUE(
      browser->AddWebResourceRequestedFilterWithRequestSourceKinds(L"file:///*", kAllContexts, kAllSourceKinds));
  EXPECT_EQ(FilterUris(*control), std::vector<std::wstring>{L"file:///*"});
  CoTaskString calls;
  control->GetCalls(calls.put());
  // The calls log must name the method actually used: the _22 method when the engine offers it,
  // and the base method when it is capped at 21.
  EXPECT_NE(calls.str().find(c.call), std::wstring::npos) << calls.str();
  EXPECT_EQ(log.Contains(L"AddWebResourceRequestedFilter: no filter by request source kinds for file:///*"),
            c.fallsBack);
  // Whichever call was taken, a matching request must reach the handler, so the fallback still
  // filters.
  control->RaiseEvent(-1, L"WebResourceRequested", L"{\"uri\": \"file:///index.html\"}");
  EXPECT_TRUE(test::PumpUntil([&] { return requests == 1; }));
}

// Cap 0 and cap 22 both reach the newest call; only cap 21 falls back.
INSTANTIATE_TEST_SUITE_P(
    WebViewVersions, ResourceFilterOnEngine,
    testing::Values(FilterCase{0, L"ICoreWebView2_22::AddWebResourceRequestedFilterWithRequestSourceKinds", false},
                    FilterCase{22, L"ICoreWebView2_22::AddWebResourceRequestedFilterWithRequestSourceKinds", false},
                    FilterCase{21, L"ICoreWebView2::AddWebResourceRequestedFilter", true}));

TEST_F(BrowserWithEngine, AResourceFilterNoVersionTakesIsSaidInTheDebugLog) {
  control->SetVersionCap(L"ICoreWebView2", 21);
  control->FailCall(L"ICoreWebView2::AddWebResourceRequestedFilter", E_FAIL);
  ASSERT_TRUE(CreateAndWait());
  test::LogCapture log;
  // Capped at 21 with the base call failing, there is no path left, so the method returns false,
  // logs an error and no filter is recorded.
  EXPECT_FALSE(browser->AddWebResourceRequestedFilterWithRequestSourceKinds(L"file:///*", kAllContexts,
                                                                             kAllSourceKinds));
  EXPECT_TRUE(log.Contains(L"ERROR: The engine took no resource filter for file:///*"));
  EXPECT_TRUE(FilterUris(*control).empty());
}

// Each event wraps its arguments anew, and each wrapper asks for the newer
// versions again.
TEST_F(BrowserWithEngine, AThousandEventsWithoutTheNewerArgumentVersionsLeaveOneNoteEach) {
  // With both argument interfaces capped at version 1, every wrapper's query for version 2 is
  // refused.
  control->SetVersionCap(L"ICoreWebView2WebResourceRequestedEventArgs", 1);
  control->SetVersionCap(L"ICoreWebView2WebMessageReceivedEventArgs", 1);
  ASSERT_TRUE(CreateAndWait());
  ASSERT_TRUE(browser->AddWebResourceRequestedFilterWithRequestSourceKinds(L"file:///*", kAllContexts,
                                                                            kAllSourceKinds));
  int heard = 0;
  browser->OnWebResourceRequested = [&](TWVBrowserBase*, ICoreWebView2*,
                                        ICoreWebView2WebResourceRequestedEventArgs* args) {
    TCoreWebView2WebResourceRequestedEventArgs wrapped(args);
    // A wrapper still initialises on version 1 alone, so reaching 1000 proves that every event was
    // wrapped despite the refusals.
    heard += wrapped.Initialized();
  };
  browser->OnWebMessageReceived = [&](TWVBrowserBase*, ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
    TCoreWebView2WebMessageReceivedEventArgs wrapped(args);
    heard += wrapped.Initialized();
  };
  // The note is made once per process: an earlier test may have made it.
  const std::vector<bool> notedBefore = {RefusalNoted(__uuidof(ICoreWebView2WebResourceRequestedEventArgs2)),
                                         RefusalNoted(__uuidof(ICoreWebView2WebMessageReceivedEventArgs2))};
  test::LogCapture log;
  // 500 rounds of two events each make the 1000 awaited below.
  for (int i = 0; i < 500; ++i) {
    control->RaiseEvent(-1, L"WebResourceRequested", L"{\"uri\": \"file:///index.html\"}");
    control->RaiseEvent(-1, L"WebMessageReceived", L"{\"string\": \"ping\"}");
  }
  ASSERT_TRUE(test::PumpUntil([&] { return heard == 1000; }));
  // A refused newer version is a note in the log, not a loader error.
  EXPECT_EQ(GlobalLoaderInstance->ErrorMessage(), L"");
  const IID iids[] = {__uuidof(ICoreWebView2WebResourceRequestedEventArgs2),
                      __uuidof(ICoreWebView2WebMessageReceivedEventArgs2)};
  for (size_t i = 0; i < std::size(iids); ++i) {
    SCOPED_TRACE(testing::PrintToString(IidText(iids[i])));
    // One line per interface if this test was the first to meet the refusal, otherwise none.
    EXPECT_EQ(LinesContaining(log, L"The QueryInterface call for " + IidText(iids[i])), notedBefore[i] ? 0u : 1u);
    EXPECT_TRUE(RefusalNoted(iids[i]));
  }
}

}  // namespace
}  // namespace qh
