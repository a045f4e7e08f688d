/*
 * Checks the options object and the custom scheme registrations that the environment wrapper hands
 * to the engine, reading them back through the engine-facing COM interfaces. The options object
 * answers each versioned options interface from its constructor arguments. Its scheme list comes
 * back in order as a task-memory array of pointers, and the caller releases each pointer and frees
 * the array. A registration splits its comma-separated domain text into origins for the engine and
 * joins origins it is given back into that text.
 */
#include <objbase.h>

#include <gtest/gtest.h>

#include <vector>

#include "browser/wrappers/environment_options.h"
#include "common/co_task_string.h"

namespace qh {
namespace {

ComPtr<TCoreWebView2EnvironmentOptions> MakeOptions(
    const wvstring& language, const TWVCustomSchemeRegistrationArray& registrations = {}) {
  return MakeComObject<TCoreWebView2EnvironmentOptions>(L"--a", language, L"1.2.3.4", true, false,
                                                        true, registrations, false, true, 2u, 5u, 1u);
}

ComPtr<ICoreWebView2CustomSchemeRegistration> MakeScheme(const wvstring& name,
                                                         const wvstring& domains) {
  // Converting to the interface pointer lets the result go straight into a
  // TWVCustomSchemeRegistrationArray, as MakeOptions(L"", {a, b}) does below.
  return ComPtr<ICoreWebView2CustomSchemeRegistration>(
      MakeComObject<TCoreWebView2CustomSchemeRegistration>(name, domains, true, false).get());
}

TEST(EnvironmentOptions, AnswerTheEngineFromTheirFields) {
  auto options = MakeOptions(L"");
  auto first = options.query<ICoreWebView2EnvironmentOptions>();
  CoTaskString text;
  ASSERT_EQ(first->get_AdditionalBrowserArguments(text.put()), S_OK);
  EXPECT_EQ(text.str(), L"--a");
  ASSERT_EQ(first->get_Language(text.put()), S_OK);
  // MakeOptions was given an empty language here, so the out-pointer stays null rather than
  // pointing at an empty string.
  EXPECT_FALSE(text) << "an empty text goes out as a null pointer";
  first->get_TargetCompatibleBrowserVersion(text.put());
  EXPECT_EQ(text.str(), L"1.2.3.4");

  // Each flag is read through the lowest options version that carries it, so this also checks that
  // every version from 2 to 8 can be queried.
  BOOL flag = FALSE;
  first->get_AllowSingleSignOnUsingOSPrimaryAccount(&flag);
  EXPECT_TRUE(flag);
  options.query<ICoreWebView2EnvironmentOptions2>()->get_ExclusiveUserDataFolderAccess(&flag);
  EXPECT_FALSE(flag);
  options.query<ICoreWebView2EnvironmentOptions3>()->get_IsCustomCrashReportingEnabled(&flag);
  EXPECT_TRUE(flag);
  options.query<ICoreWebView2EnvironmentOptions5>()->get_EnableTrackingPrevention(&flag);
  EXPECT_FALSE(flag);
  options.query<ICoreWebView2EnvironmentOptions6>()->get_AreBrowserExtensionsEnabled(&flag);
  EXPECT_TRUE(flag);
  auto seventh = options.query<ICoreWebView2EnvironmentOptions7>();
  COREWEBVIEW2_CHANNEL_SEARCH_KIND kind{};
  COREWEBVIEW2_RELEASE_CHANNELS channels{};
  seventh->get_ChannelSearchKind(&kind);
  seventh->get_ReleaseChannels(&channels);
  // The enum values are compared as plain integers against the 2, 5 and 1 passed to MakeOptions.
  EXPECT_EQ(static_cast<int>(kind), 2);
  EXPECT_EQ(static_cast<int>(channels), 5);
  COREWEBVIEW2_SCROLLBAR_STYLE style{};
  options.query<ICoreWebView2EnvironmentOptions8>()->get_ScrollBarStyle(&style);
  EXPECT_EQ(static_cast<int>(style), 1);

  // Setters: a null text empties, any non-zero value is true.
  first->put_Language(L"de");
  first->get_Language(text.put());
  EXPECT_EQ(text.str(), L"de");
  // A null language empties the field, so the getter again hands back a null pointer.
  first->put_Language(nullptr);
  first->get_Language(text.put());
  EXPECT_FALSE(text);
  // The 7 is normalised on the way in, so the getter returns exactly TRUE (1) and EXPECT_EQ can
  // compare it exactly.
  first->put_AllowSingleSignOnUsingOSPrimaryAccount(7);
  first->get_AllowSingleSignOnUsingOSPrimaryAccount(&flag);
  EXPECT_EQ(flag, TRUE);
}

TEST(EnvironmentOptions, HandOutTheirSchemeRegistrationsInOrder) {
  auto a = MakeScheme(L"a", L"");
  auto b = MakeScheme(L"b", L"");
  auto options = MakeOptions(L"", {a, b});
  auto fourth = options.query<ICoreWebView2EnvironmentOptions4>();
  // The count and array start at values the call must overwrite, so a getter that wrote nothing
  // would fail the checks.
  UINT32 count = 9;
  ICoreWebView2CustomSchemeRegistration** array = nullptr;
  ASSERT_EQ(fourth->GetCustomSchemeRegistrations(&count, &array), S_OK);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(array[0], a.get());
  EXPECT_EQ(array[1], b.get());
  // The caller owns one reference to each returned registration and the array block itself, so
  // both are released here.
  for (UINT32 i = 0; i < count; ++i) array[i]->Release();
  CoTaskMemFree(array);

  // Clearing with a zero count and a null array leaves no registrations, and the getter then
  // reports 0 with a null array rather than an empty allocation.
  fourth->SetCustomSchemeRegistrations(0, nullptr);
  ASSERT_EQ(fourth->GetCustomSchemeRegistrations(&count, &array), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(array, nullptr);
}

// Copies the origins out, then frees each string and the array the getter allocated. A zero count
// must come with a null array, and CoTaskMemFree accepts null.
std::vector<std::wstring> AllowedOrigins(ICoreWebView2CustomSchemeRegistration* scheme) {
  UINT32 count = 0;
  LPWSTR* array = nullptr;
  EXPECT_EQ(scheme->GetAllowedOrigins(&count, &array), S_OK);
  std::vector<std::wstring> origins;
  for (UINT32 i = 0; i < count; ++i) {
    origins.emplace_back(array[i]);
    CoTaskMemFree(array[i]);
  }
  if (count == 0) {
    EXPECT_EQ(array, nullptr);
  }
  CoTaskMemFree(array);
  return origins;
}

TEST(CustomSchemeRegistration, SplitsItsAllowedDomainsIntoOrigins) {
  struct Case {
    const wchar_t* domains;
    std::vector<std::wstring> origins;
  };
  // Pieces are split on commas and trimmed of spaces and tabs, as "p, q" shows, and empty pieces
  // are dropped, as "x,,y," shows. Text that is only blanks, or empty, gives no origins at all.
  const Case cases[] = {
      {L"p, q", {L"p", L"q"}},
      {L"x,,y,", {L"x", L"y"}},
      {L"a,b", {L"a", L"b"}},
      {L" \t,  ", {}},
      {L"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.domains)));
    EXPECT_EQ(AllowedOrigins(MakeScheme(L"s", c.domains).get()), c.origins);
  }
}

TEST(CustomSchemeRegistration, StoresSetOriginsJoinedByCommas) {
  auto registration = MakeComObject<TCoreWebView2CustomSchemeRegistration>(
      TWVCustomSchemeInfo{L"app", false, L"old", true});
  // The null entry is skipped, so four entries give "a,b,c", which replaces the "old" domains
  // given at construction.
  LPCWSTR origins[] = {L"a", nullptr, L"b", L"c"};
  registration->SetAllowedOrigins(4, origins);
  EXPECT_EQ(registration->CustomSchemeInfo().AllowedDomains, L"a,b,c");

  CoTaskString name;
  registration->get_SchemeName(name.put());
  EXPECT_EQ(name.str(), L"app");
  // The flag starts TRUE so that get_TreatAsSecure has to write the FALSE given at construction.
  BOOL flag = TRUE;
  registration->get_TreatAsSecure(&flag);
  EXPECT_FALSE(flag);
  registration->get_HasAuthorityComponent(&flag);
  EXPECT_TRUE(flag);
}

}  // namespace
}  // namespace qh
