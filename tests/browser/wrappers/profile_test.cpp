// The profile, print-settings, find and cookie-manager wrappers against the stand-in.
#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "browser/date_time.h"
#include "browser/standin_wrapper_fixture.h"
#include "browser/wrappers/cookie_manager.h"
#include "browser/wrappers/core_webview2.h"
#include "browser/wrappers/find.h"
#include "browser/wrappers/print_settings.h"
#include "browser/wrappers/profile.h"
#include "engine_api/callback.h"
#include "support/pump.h"

namespace qh::test {
namespace {

using qh::engine::MakeCallback;

// Fetches the profile through ICoreWebView2_13, the web view version that offers get_Profile. The
// HRESULT is not checked. Each call asks the engine again, so a wrapper built after a version cap
// changes sees the capped object.
ComPtr<ICoreWebView2Profile> EngineProfile(BrowserSession& browser) {
  ComPtr<ICoreWebView2Profile> profile;
  browser.webView.query<ICoreWebView2_13>()->get_Profile(profile.put());
  return profile;
}

// Asks the sixth environment version for a new print-settings object on every call, so each test
// writes to settings no other test shares.
ComPtr<ICoreWebView2PrintSettings> NewPrintSettings(BrowserSession& browser) {
  ComPtr<ICoreWebView2PrintSettings> settings;
  browser.environment.query<ICoreWebView2Environment6>()->CreatePrintSettings(settings.put());
  return settings;
}

// The numbers among a logged call's arguments: "Member(1, 2.500000, <object>)" gives 1 and 2.5.
std::vector<double> NumbersOf(const std::wstring& call) {
  std::vector<double> numbers;
  // Scanning starts just past the first '('. If there is none, find gives npos and npos + 1 wraps
  // to 0, so the scan starts at the beginning of the text.
  size_t start = call.find(L'(') + 1;
  while (start < call.size()) {
    // An item runs to the next comma or closing parenthesis. For "M(1, 2.5)" the items are "1" and
    // " 2.5".
    size_t end = call.find_first_of(L",)", start);
    std::wstring item = call.substr(start, end - start);
    wchar_t* rest = nullptr;
    // wcstod skips leading white space, so " 2.500000" still parses. rest is left pointing at the
    // first character it could not use.
    double value = wcstod(item.c_str(), &rest);
    // An item is kept only when wcstod used all of it. "<object>" or a quoted string leaves rest
    // at its first character and is dropped, as is an empty item such as the one in "M()".
    if (!item.empty() && rest && *rest == L'\0') numbers.push_back(value);
    start = end + 1;
  }
  return numbers;
}

using ProfileWrapper = StandinWrapperTest;

TEST_F(ProfileWrapper, ReadsAndWritesTheEnginesProfile) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  // Wraps the engine profile; members of versions the object offers call through to it.
  TCoreWebView2Profile profile(EngineProfile(browser).get());
  EXPECT_EQ(L"Default", profile.ProfileName());
  EXPECT_FALSE(profile.IsInPrivateModeEnabled());
  EXPECT_NE(std::wstring::npos, profile.ProfilePath().find(L"Default"));
  // Writes go through the first wrapper only; a second wrapper reads them back below.
  profile.SetDefaultDownloadFolderPath(L"C:\\Downloads");
  profile.SetPreferredColorScheme(2);
  profile.SetPreferredTrackingPreventionLevel(3);
  profile.SetIsPasswordAutosaveEnabled(true);
  profile.SetIsGeneralAutofillEnabled(false);
  // A fresh wrapper over a newly fetched profile reads the values back, so they must have reached
  // the engine object rather than staying in the first wrapper.
  TCoreWebView2Profile reader(EngineProfile(browser).get());
  EXPECT_EQ(L"C:\\Downloads", reader.DefaultDownloadFolderPath());
  EXPECT_EQ(2u, reader.PreferredColorScheme());
  EXPECT_EQ(3u, reader.PreferredTrackingPreventionLevel());
  EXPECT_TRUE(reader.IsPasswordAutosaveEnabled());
  EXPECT_FALSE(reader.IsGeneralAutofillEnabled());
  EXPECT_TRUE(reader.CookieManager());

  // Without version 3 the tracking level reads the engine's own default, 2.
  control->SetVersionCap(L"ICoreWebView2Profile", 2);
  // The cap is applied when a wrapper queries its versions, so only this new wrapper sees versions
  // 1 and 2 alone. The cookie manager and password autosave then answer false as their defaults.
  TCoreWebView2Profile capped(EngineProfile(browser).get());
  EXPECT_EQ(2u, capped.PreferredTrackingPreventionLevel());
  EXPECT_FALSE(capped.CookieManager());
  EXPECT_FALSE(capped.IsPasswordAutosaveEnabled());
}

TEST_F(ProfileWrapper, OperationsThatReportToTheCallerRefuseANilHandler) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  TCoreWebView2Profile profile(EngineProfile(browser).get());
  // The log is emptied so the check below sees only what the refused calls would have sent.
  ClearCalls();
  const std::pair<const char*, std::function<bool()>> refused[] = {
      {"ClearBrowsingData", [&] { return profile.ClearBrowsingData(1, nullptr); }},
      {"ClearBrowsingDataInTimeRange", [&] { return profile.ClearBrowsingDataInTimeRange(1, 45000, 45001, nullptr); }},
      {"ClearBrowsingDataAll", [&] { return profile.ClearBrowsingDataAll(nullptr); }},
      {"SetPermissionState", [&] { return profile.SetPermissionState(1, L"https://a.example", 1, nullptr); }},
      {"GetNonDefaultPermissionSettings", [&] { return profile.GetNonDefaultPermissionSettings(nullptr); }},
      {"AddBrowserExtension", [&] { return profile.AddBrowserExtension(L"C:\\ext", nullptr); }},
      {"GetBrowserExtensions", [&] { return profile.GetBrowserExtensions(nullptr); }},
  };
  for (const auto& [name, operation] : refused) {
    SCOPED_TRACE(name);
    // Each operation that reports through a handler returns false at once when given none.
    EXPECT_FALSE(operation());
  }
  // The log stays empty: the refusal happens in the wrapper before any engine member is called.
  EXPECT_EQ(std::vector<std::wstring>{}, Calls());

  int cleared = 0;
  auto done = MakeCallback<ICoreWebView2ClearBrowsingDataCompletedHandler>([&](HRESULT) {
    ++cleared;
    return S_OK;
  });
  // With a real handler both clears are accepted. Their completions come later through the message
  // loop, so the count is pumped until it reaches two.
  EXPECT_TRUE(profile.ClearBrowsingData(1, done.get()));
  EXPECT_TRUE(profile.ClearBrowsingDataAll(done.get()));
  EXPECT_TRUE(PumpUntil([&] { return cleared == 2; }));
  // The stand-in keeps no extensions or permissions: the call reaches it and is refused.
  auto extension = MakeCallback<ICoreWebView2ProfileGetBrowserExtensionsCompletedHandler>(
      [](HRESULT, ICoreWebView2BrowserExtensionList*) { return S_OK; });
  EXPECT_FALSE(profile.GetBrowserExtensions(extension.get()));
  // Exactly one logged call, named with profile version 7, shows that the wrapper passed the
  // request on. Its false result comes from the engine's failure, not from a check in the wrapper.
  EXPECT_EQ(1u, CallsTo(L"ICoreWebView2Profile7::GetBrowserExtensions").size());
}

TEST_F(ProfileWrapper, ClearsATimeRangeGivenInLocalTimeAsSecondsSince1970Utc) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  TCoreWebView2Profile profile(EngineProfile(browser).get());
  // Fields in SYSTEMTIME order: year, month, day of week, day, hour, minute, second, millisecond.
  // The value is a local wall-clock time.
  SYSTEMTIME start{2024, 5, 0, 1, 10, 0, 0, 0};
  double startTime = 0;
  // Converts to an OLE automation date, where whole days are the integer part.
  SystemTimeToVariantTime(&start, &startTime);
  // One hour is 1/24 of a day in that scale, so the range is exactly an hour long.
  const TDateTime endTime = startTime + 1.0 / 24;
  auto done = MakeCallback<ICoreWebView2ClearBrowsingDataCompletedHandler>([](HRESULT) { return S_OK; });
  ClearCalls();
  // Data kinds 4 is passed through unchanged as the first logged number.
  ASSERT_TRUE(profile.ClearBrowsingDataInTimeRange(4, startTime, endTime, done.get()));
  auto calls = CallsTo(L"ICoreWebView2Profile2::ClearBrowsingDataInTimeRange");
  ASSERT_EQ(1u, calls.size());
  std::vector<double> numbers = NumbersOf(calls[0]);
  // The logged call must carry exactly three numbers. The handler prints as a non-number and
  // NumbersOf drops it.
  ASSERT_EQ(3u, numbers.size()) << "data kinds, start, end";
  EXPECT_EQ(4.0, numbers[0]);
  // The start reaches the engine as LocalDateTimeToUnixSeconds of the local value, that is, whole
  // seconds since 1970 UTC.
  EXPECT_EQ(static_cast<double>(LocalDateTimeToUnixSeconds(startTime)), numbers[1]);
  // The end goes through the same conversion: 1/24 of a day becomes 3600 seconds after the start.
  EXPECT_EQ(3600.0, numbers[2] - numbers[1]);
}

TEST_F(ProfileWrapper, SubscribesItsDeletionOnceAndRemovesItFromTheObjectItWasMadeOn) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  // A second browser gives a distinct profile object to move the wrapper onto.
  auto other = NewBrowser();
  ASSERT_TRUE(other->ready());
  // Counted against a baseline, because the fixture's own objects may already hold subscriptions.
  const long before = LiveSubscriptions();
  {
    TCoreWebView2Profile profile(EngineProfile(browser).get());
    EXPECT_TRUE(profile.AddAllBrowserEvents(&component));
    // A second subscription attempt is refused, and the live count rises by exactly one in all.
    EXPECT_FALSE(profile.AddAllBrowserEvents(&component));
    EXPECT_EQ(before + 1, LiveSubscriptions());

    // Another profile object: the old subscription goes, a new one can be made.
    profile.SetBaseIntf(EngineProfile(*other).get());
    EXPECT_EQ(before, LiveSubscriptions());
    // The other browser's profile also carries the default name, read through the rebound wrapper.
    EXPECT_EQ(L"Default", profile.ProfileName());
    EXPECT_TRUE(profile.AddAllBrowserEvents(&component));
    EXPECT_EQ(before + 1, LiveSubscriptions());
  }
  // Destroying the wrapper at the end of the scope removes its subscription from the object it was
  // made on.
  EXPECT_EQ(before, LiveSubscriptions());

  // With the profile capped at version 7, the version offering Delete and its deletion event is
  // absent. Subscribing and deleting both return false, and nothing is subscribed.
  control->SetVersionCap(L"ICoreWebView2Profile", 7);
  TCoreWebView2Profile withoutDeletion(EngineProfile(browser).get());
  EXPECT_FALSE(withoutDeletion.AddAllBrowserEvents(&component));
  EXPECT_FALSE(withoutDeletion.Delete());
  EXPECT_EQ(before, LiveSubscriptions());
}

using PrintSettingsWrapper = StandinWrapperTest;

TEST_F(PrintSettingsWrapper, PagesPerSidePassesOnlyItsAllowedValues) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  auto raw = NewPrintSettings(browser);
  auto raw2 = raw.query<ICoreWebView2PrintSettings2>();
  TCoreWebView2PrintSettings settings(raw.get());
  struct Case {
    int32_t written;
    bool allowed;
  };
  // Only 1, 2, 4, 6, 9 and 16 reach the engine. Zero, negatives and every other count are dropped
  // by the wrapper.
  const Case cases[] = {{1, true},   {2, true},  {4, true},   {6, true},  {9, true}, {16, true},
                        {3, false},  {8, false}, {0, false},  {-1, false}, {5, false}, {32, false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.written);
    // The engine value is reset to 2 before each write, so a dropped value reads back as 2. For
    // example, writing 3 leaves 2.
    raw2->put_PagesPerSide(2);
    settings.SetPagesPerSide(test.written);
    INT32 engine = 0;
    raw2->get_PagesPerSide(&engine);
    EXPECT_EQ(test.allowed ? test.written : 2, engine);
  }
}

TEST_F(PrintSettingsWrapper, WritesReachTheEngineAndMissingVersionsReadTheirDefaults) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  auto raw = NewPrintSettings(browser);
  TCoreWebView2PrintSettings writer(raw.get());
  writer.SetOrientation(1);
  writer.SetScaleFactor(0.5);
  writer.SetMarginLeft(1.25);
  writer.SetShouldPrintBackgrounds(true);
  writer.SetHeaderTitle(L"Report");
  writer.SetPageRanges(L"1-3");
  writer.SetCopies(3);
  writer.SetPagesPerSide(4);
  writer.SetDuplex(2);
  writer.SetPrinterName(L"Office");
  // A second wrapper over the same engine object reads everything back from the engine.
  TCoreWebView2PrintSettings reader(raw.get());
  EXPECT_EQ(1u, reader.Orientation());
  EXPECT_EQ(0.5, reader.ScaleFactor());
  EXPECT_EQ(1.25, reader.MarginLeft());
  EXPECT_TRUE(reader.ShouldPrintBackgrounds());
  EXPECT_EQ(L"Report", reader.HeaderTitle());
  EXPECT_EQ(L"1-3", reader.PageRanges());
  EXPECT_EQ(3, reader.Copies());
  EXPECT_EQ(4, reader.PagesPerSide());
  EXPECT_EQ(2u, reader.Duplex());
  EXPECT_EQ(L"Office", reader.PrinterName());

  // With only version 1 offered, the members from version 2 answer their defaults without reading
  // the engine. Pages per side and copies default to 1, page ranges to "" and duplex to 0.
  control->SetVersionCap(L"ICoreWebView2PrintSettings", 1);
  TCoreWebView2PrintSettings capped(raw.get());
  EXPECT_EQ(1, capped.PagesPerSide());
  EXPECT_EQ(1, capped.Copies());
  EXPECT_EQ(L"", capped.PageRanges());
  EXPECT_EQ(0u, capped.Duplex());
  EXPECT_EQ(L"Report", capped.HeaderTitle()) << "version 1 is there";
}

using FindWrapper = StandinWrapperTest;

TEST_F(FindWrapper, OptionsAndTheSearchReachTheEngine) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  ComPtr<ICoreWebView2FindOptions> rawOptions;
  // Find options are made by environment version 15. A second wrapper below reads back what the
  // first wrote.
  browser.environment.query<ICoreWebView2Environment15>()->CreateFindOptions(rawOptions.put());
  TCoreWebView2FindOptions options(rawOptions.get());
  options.SetFindTerm(L"needle");
  options.SetIsCaseSensitive(true);
  options.SetShouldHighlightAllMatches(false);
  options.SetShouldMatchWord(true);
  options.SetSuppressDefaultFindDialog(true);
  TCoreWebView2FindOptions reader(rawOptions.get());
  EXPECT_EQ(L"needle", reader.FindTerm());
  EXPECT_TRUE(reader.IsCaseSensitive());
  EXPECT_FALSE(reader.ShouldHighlightAllMatches());
  EXPECT_TRUE(reader.ShouldMatchWord());
  EXPECT_TRUE(reader.SuppressDefaultFindDialog());

  TCoreWebView2 webView(browser.webView.get());
  const long before = LiveSubscriptions();
  {
    // The find object comes from the web view wrapper and is wrapped on its own.
    TCoreWebView2Find find(webView.Find().get());
    ASSERT_TRUE(find.Initialized());
    EXPECT_TRUE(find.AddAllBrowserEvents(&component));
    EXPECT_FALSE(find.AddAllBrowserEvents(&component));
    // One call makes two subscriptions, and a repeated call adds none.
    EXPECT_EQ(before + 2, LiveSubscriptions());
    // Before any search the engine reports no active match (-1) and no matches.
    EXPECT_EQ(-1, find.ActiveMatchIndex());
    EXPECT_EQ(0, find.MatchCount());
    bool started = false;
    auto done = qh::engine::MakeCallback<ICoreWebView2FindStartCompletedHandler>([&](HRESULT) {
      started = true;
      return S_OK;
    });
    // Start is accepted and its handler runs later, so the flag is pumped for.
    EXPECT_TRUE(find.Start(rawOptions.get(), done.get()));
    EXPECT_TRUE(PumpUntil([&] { return started; }));
    // Unlike the profile's reporting operations, Start does not refuse null options or a null
    // handler in the wrapper.
    EXPECT_TRUE(find.Start(nullptr, nullptr)) << "passed on unchecked";
    EXPECT_TRUE(find.FindNext());
    EXPECT_TRUE(find.FindPrevious());
    EXPECT_TRUE(find.Stop());
  }
  // Leaving the scope removes both subscriptions.
  EXPECT_EQ(before, LiveSubscriptions());

  // A wrapper over nothing answers the same defaults and refuses every action.
  TCoreWebView2Find none(nullptr);
  EXPECT_EQ(-1, none.ActiveMatchIndex());
  EXPECT_EQ(0, none.MatchCount());
  EXPECT_FALSE(none.FindNext());
}

using CookieManagerWrapper = StandinWrapperTest;

TEST_F(CookieManagerWrapper, EveryMemberReachesTheEngine) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  TCoreWebView2 webView(browser.webView.get());
  // The cookie manager is taken from the web view wrapper and must exist.
  TCoreWebView2CookieManager cookies(webView.CookieManager().get());
  ASSERT_TRUE(cookies.Initialized());
  // The log is emptied so the count below covers only these eight members.
  ClearCalls();
  // The stand-in's pages keep no cookies: it refuses every member.
  EXPECT_FALSE(cookies.CreateCookie(L"name", L"value", L".example.com", L"/"));
  EXPECT_FALSE(cookies.CopyCookie(nullptr));
  EXPECT_FALSE(cookies.GetCookies(L"https://example.com", nullptr));
  EXPECT_FALSE(cookies.AddOrUpdateCookie(nullptr));
  EXPECT_FALSE(cookies.DeleteCookie(nullptr));
  EXPECT_FALSE(cookies.DeleteCookies(L"name", L"https://example.com"));
  EXPECT_FALSE(cookies.DeleteCookiesWithDomainAndPath(L"name", L".example.com", L"/"));
  EXPECT_FALSE(cookies.DeleteAllCookies());
  // The prefix matches every member of the interface, one logged call per member called above,
  // eight in all.
  EXPECT_EQ(8u, CallsTo(L"ICoreWebView2CookieManager::").size());
  // A nil handler is the caller's business: it reaches the engine.
  EXPECT_EQ(1u, CallsTo(L"ICoreWebView2CookieManager::GetCookies(\"https://example.com\", null)").size());

  // A wrapper over no object returns false without calling anything.
  TCoreWebView2CookieManager none(nullptr);
  EXPECT_FALSE(none.CreateCookie(L"a", L"b", L"c", L"d"));
  EXPECT_FALSE(none.DeleteAllCookies());
}

}  // namespace
}  // namespace qh::test
