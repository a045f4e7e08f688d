/*
 * Tests how a runtime is located and described: SearchInstalledRuntime's walk over release
 * channels, registry hives and views, the override sources read by ReadLoaderOverride and
 * ReadEnvironmentOverrides, packaged runtimes found through the app-model seam, GetAppUserModelId
 * and CompareVersionsInternal's parsing. Locator tests run under an IsolatedLocator, so registry
 * writes land in a private redirect, with runtime folders laid out under a scratch root and
 * registered as the updater does. ScopedAppModelFunctions swaps the app-model calls for a scope,
 * letting a test pick the Windows generation and what the package and identity functions answer.
 * GetAvailableVersionInternal is read through CallGetAvailableVersion, which frees the string it
 * returns.
 */
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "browser/isolated_locator.h"
#include "browser/loader/app_model.h"
#include "browser/loader/runtime_locator.h"
#include "browser/loader/runtime_search.h"
#include "browser/registry_redirect.h"
#include "browser/runtime_layout.h"
#include "engine_api/callback.h"
#include "support/log_capture.h"
#include "support/scratch.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

using test::kBetaChannel;
using test::kCanaryChannel;
using test::kStableChannel;
// The code every not-found search and version query answers in these tests.
constexpr HRESULT kFileNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
// The value or key name a per-program policy or loader override must carry to apply to this test
// process.
constexpr wchar_t kProgramName[] = L"browser_tests.exe";

// What the runtime's updater records for one installed channel.
struct UpdaterEntry {
  HKEY root;
  bool view32;  // below WOW6432Node
  const wchar_t* channel;
  const wchar_t* version;  // the installation folder's name
  // False leaves a bare folder with no engine library, which the search must pass over.
  bool withLibrary = true;
};

void RegisterChannel(const UpdaterEntry& entry, const fs::path& folder) {
  // Only the folder is registered; the version found is the folder's name, as the cases' expected
  // versions show.
  test::RegisterRuntimeFolder(entry.root, entry.view32, entry.channel, folder);
}

std::wstring CallGetAvailableVersion(const wchar_t* folder, HRESULT* result = nullptr) {
  // The result is optional; with no version the text is empty, and a returned string is freed with
  // CoTaskMemFree.
  LPWSTR version = nullptr;
  HRESULT answer = GetAvailableVersionInternal(folder, &version);
  if (result) *result = answer;
  std::wstring text = version ? version : L"";
  if (version) CoTaskMemFree(version);
  return text;
}

struct LocatorFixture {
  LocatorFixture() { EXPECT_TRUE(isolated_.registry.active()); }

  test::IsolatedLocator isolated_;
  test::ScratchFolder root_;
};

TEST(RuntimeSearch, WalksTheChannelsAndUpdaterKeysInOrder) {
  struct Case {
    const char* name;
    std::vector<UpdaterEntry> entries;
    int found;  // index of the entry found, -1 for none
    const wchar_t* channelName;
  };
  const Case cases[] = {
      {"stable per user", {{HKEY_CURRENT_USER, false, kStableChannel, L"120.0.1.2"}}, 0, L""},
      {"per user before per machine",
       {{HKEY_LOCAL_MACHINE, false, kStableChannel, L"120.0.1.2"},
        {HKEY_CURRENT_USER, false, kStableChannel, L"121.0.1.2"}},
       1, L""},
      {"per machine before the 32-bit view",
       {{HKEY_CURRENT_USER, true, kStableChannel, L"120.0.1.2"},
        {HKEY_LOCAL_MACHINE, false, kStableChannel, L"121.0.1.2"}},
       1, L""},
      {"32-bit view per user before per machine",
       {{HKEY_LOCAL_MACHINE, true, kStableChannel, L"120.0.1.2"},
        {HKEY_CURRENT_USER, true, kStableChannel, L"121.0.1.2"}},
       1, L""},
      {"stable before beta wherever they are",
       {{HKEY_CURRENT_USER, false, kBetaChannel, L"120.0.1.2"},
        {HKEY_LOCAL_MACHINE, true, kStableChannel, L"121.0.1.2"}},
       1, L""},
      {"beta alone", {{HKEY_LOCAL_MACHINE, false, kBetaChannel, L"120.0.1.2"}}, 0, L"beta"},
      {"a too old stable is passed over",
       {{HKEY_CURRENT_USER, false, kStableChannel, L"86.0.615.9"},
        {HKEY_LOCAL_MACHINE, false, kCanaryChannel, L"130.0.0.1"}},
       1, L"canary"},
      {"the oldest accepted version", {{HKEY_CURRENT_USER, false, kStableChannel, L"86.0.616.0"}}, 0, L""},
      {"just below it", {{HKEY_CURRENT_USER, false, kStableChannel, L"86.0.615.9"}}, -1, L""},
      {"a three-part folder name", {{HKEY_CURRENT_USER, false, kStableChannel, L"1.2.3"}}, -1, L""},
      {"a folder without the engine library",
       {{HKEY_CURRENT_USER, false, kStableChannel, L"120.0.1.2", false}}, -1, L""},
      {"no runtime at all", {}, -1, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture for each case, so no registry entry or folder carries over.
    LocatorFixture locator;
    std::vector<fs::path> folders;
    for (size_t i = 0; i < c.entries.size(); ++i) {
      const UpdaterEntry& entry = c.entries[i];
      // Each entry gets its own numbered root, so two entries with the same version never share a
      // folder.
      fs::path root = locator.root_.path() / std::to_wstring(i);
      fs::path folder = root / entry.version;
      if (entry.withLibrary) folder = test::LayOutRuntimeFolder(root, entry.version);
      // Makes the bare folder when no library was laid out; for a laid-out folder it already
      // exists.
      fs::create_directories(folder);
      RegisterChannel(entry, folder);
      folders.push_back(folder);
    }
    // Seeded so a failed search can be seen to clear it.
    wvstring library = L"left over";
    wvstring version;
    wvstring channel;
    HRESULT result = SearchInstalledRuntime(library, kStable, version, channel);
    if (c.found < 0) {
      EXPECT_EQ(result, kFileNotFound);
      EXPECT_EQ(library, L"");
      // The version query runs the same search and gives the same not-found code.
      EXPECT_EQ(CallGetAvailableVersion(nullptr, &result), L"");
      EXPECT_EQ(result, kFileNotFound);
      continue;
    }
    EXPECT_EQ(result, S_OK);
    // The engine library always sits at EBWebView\x64\EmbeddedBrowserWebView.dll below the found
    // folder.
    EXPECT_EQ(library, (folders[c.found] / L"EBWebView\\x64\\EmbeddedBrowserWebView.dll").wstring());
    EXPECT_EQ(version, c.entries[c.found].version);
    EXPECT_EQ(channel, c.channelName);
    std::wstring expected = c.entries[c.found].version;
    if (*c.channelName) expected += std::wstring(L" ") + c.channelName;
    EXPECT_EQ(CallGetAvailableVersion(nullptr), expected);
  }
}

class LocatorTest : public LocatorFixture, public testing::Test {};

TEST_F(LocatorTest, CanaryPreferenceSearchesFromTheOtherEnd) {
  RegisterChannel({HKEY_CURRENT_USER, false, kStableChannel, L"120.0.1.2"},
                  test::LayOutRuntimeFolder(root_.path() / L"s", L"120.0.1.2"));
  RegisterChannel({HKEY_CURRENT_USER, false, kBetaChannel, L"121.0.1.2"},
                  test::LayOutRuntimeFolder(root_.path() / L"b", L"121.0.1.2"));
  wvstring library, version, channel;
  // With the canary preference the channel walk is reversed, so beta is met before stable and wins
  // even though stable is installed too.
  EXPECT_EQ(SearchInstalledRuntime(library, kCanary, version, channel), S_OK);
  EXPECT_EQ(channel, L"beta");
  EXPECT_EQ(version, L"121.0.1.2");
}

// The program's own relative folder counts from its executable; one from the
// environment or a policy could mean any place and is refused.
TEST_F(LocatorTest, AnExplicitFolderIsAbsoluteOrBelowTheExecutable) {
  test::ScratchFolderBesideProgram besideProgram;
  test::LayOutRuntimeFolder(besideProgram.path(), L"rt");
  fs::path absolute = test::LayOutRuntimeFolder(root_.path(), L"rt");
  const HRESULT kRefused = HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME);
  struct Case {
    std::wstring folder;
    HRESULT result;
    HRESULT fromOverride;
  };
  const Case cases[] = {
      {besideProgram.name() + L"\\rt", S_OK, kRefused},
      {besideProgram.name() + L"\\rt\\", S_OK, kRefused},
      {absolute.wstring(), S_OK, S_OK},
      {L"\\\\?\\" + absolute.wstring(), S_OK, S_OK},
      // Not absolute by the rule (no backslash after the colon): taken as relative.
      {absolute.root_name().wstring() + L"/" + absolute.relative_path().generic_wstring(), kFileNotFound,
       kRefused},
      {(root_.path() / L"missing").wstring(), kFileNotFound, kFileNotFound},
  };
  // A folder laid out as rt reports 139.0.3405.78, as the star-policy test also shows, but only
  // when the call succeeds.
  auto versionFor = [](HRESULT result) { return result == S_OK ? L"139.0.3405.78" : L""; };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "folder " << testing::PrintToString(c.folder));
    // Seeded with a value no case expects, so each call must write the result.
    HRESULT result = E_UNEXPECTED;
    EXPECT_EQ(CallGetAvailableVersion(c.folder.c_str(), &result), versionFor(c.result));
    EXPECT_EQ(result, c.result);
    {
      // The same folder through the environment variable, scoped so it is gone before the policy
      // is tried.
      test::ScopedEnvironment fromEnvironment(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", c.folder.c_str());
      EXPECT_EQ(CallGetAvailableVersion(nullptr, &result), versionFor(c.fromOverride));
      EXPECT_EQ(result, c.fromOverride);
    }
    // The same folder again through a per-machine star policy; the key is deleted afterwards so
    // the next case starts without it.
    test::SetRegistryText(HKEY_LOCAL_MACHINE,
                          L"Software\\Policies\\Microsoft\\Edge\\WebView2\\browserExecutableFolder", L"*",
                          c.folder);
    EXPECT_EQ(CallGetAvailableVersion(nullptr, &result), versionFor(c.fromOverride));
    EXPECT_EQ(result, c.fromOverride);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Policies\\Microsoft\\Edge\\WebView2");
  }
}

TEST_F(LocatorTest, ARelativeFolderFromTheEnvironmentIsRefusedBeforeAnyLibraryIsLoaded) {
  test::ScratchFolderBesideProgram besideProgram;
  test::LayOutRuntimeFolder(besideProgram.path(), L"rt");
  test::ScopedEnvironment relative(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", (besideProgram.name() + L"\\rt").c_str());
  test::LogCapture log;
  auto handler = engine::MakeCallback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      [](HRESULT, ICoreWebView2Environment*) {
        ADD_FAILURE() << "no engine may answer";
        return S_OK;
      });
  // The refusal comes before any engine library is loaded: the handler must never run, and the log
  // names the refused folder.
  EXPECT_EQ(CreateEnvironmentInternal(nullptr, nullptr, nullptr, handler.get()),
            HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME));
  EXPECT_TRUE(log.Contains(L"the relative engine folder " + besideProgram.name() + L"\\rt is refused"));
}

// Even where the current folder would hold a runtime below that name.
TEST_F(LocatorTest, AnInstalledRuntimeRecordedAtARelativeFolderIsSkipped) {
  test::ScratchFolderBesideProgram besideProgram;
  test::LayOutRuntimeFolder(besideProgram.path(), L"120.0.1.2");
  RegisterChannel({HKEY_CURRENT_USER, false, kStableChannel, L"120.0.1.2"},
                  besideProgram.name() + L"\\120.0.1.2");
  std::wstring version;
  {
    // Moves to the program's folder, where the recorded relative name would point at a real
    // runtime.
    const test::ScopedCurrentFolder programFolder(besideProgram.path().parent_path());
    ASSERT_TRUE(programFolder.moved());
    version = CallGetAvailableVersion(nullptr);
  }
  // Still no version: a registered relative folder is skipped rather than resolved against the
  // current folder.
  EXPECT_EQ(version, L"");
}

TEST_F(LocatorTest, AnEngineLibraryWithoutAProductVersionGivesNoVersion) {
  fs::path notALibrary = root_.Write(L"plain.bin", "not a library");
  // A plain file is placed where the engine library should be.
  fs::path folder = test::LayOutRuntimeFolder(root_.path(), L"rt", notALibrary);
  HRESULT result = S_OK;
  EXPECT_EQ(CallGetAvailableVersion(folder.c_str(), &result), L"");
  // No version text and a failing result, whatever its exact code.
  EXPECT_TRUE(FAILED(result)) << std::hex << result;
}

TEST_F(LocatorTest, AStarPolicyValueNamesTheRuntimeFolderForEveryProgram) {
  fs::path folder = test::LayOutRuntimeFolder(root_.path(), L"rt");
  test::SetRegistryText(HKEY_LOCAL_MACHINE,
                        L"Software\\Policies\\Microsoft\\Edge\\WebView2\\browserExecutableFolder",
                        L"*", folder.wstring());
  EXPECT_EQ(CallGetAvailableVersion(nullptr), L"139.0.3405.78");
}

// Where an override may come from, and which one wins.
TEST(LoaderOverride, TakesTheEnvironmentThenPoliciesThenLoaderOverrides) {
  const std::wstring policy = L"Software\\Policies\\Microsoft\\Edge\\WebView2\\";
  const std::wstring loaderOverride =
      L"Software\\Policies\\Microsoft\\EmbeddedBrowserWebView\\LoaderOverride\\";
  const std::wstring setting = L"browserExecutableFolder";
  struct Value {
    HKEY root;
    std::wstring key;
    std::wstring name;
    std::wstring data;
    DWORD type = REG_SZ;
  };
  struct Case {
    const char* name;
    std::vector<Value> values;
    const wchar_t* environment;
    const wchar_t* userModelId;
    std::optional<std::wstring> found;
  };
  // The cases show the order: the environment first, then per-machine before per-user policy,
  // within a key the app identity or the default value before the program's name, and the
  // program's name before the star. Empty and REG_EXPAND_SZ values are ignored. Loader overrides
  // come only after policies, per machine before per user, keyed by program name or star.
  const Case cases[] = {
      {"nothing", {}, nullptr, nullptr, std::nullopt},
      {"the environment wins",
       {{HKEY_LOCAL_MACHINE, policy + setting, L"*", L"policy"}}, L"environment", nullptr,
       L"environment"},
      {"a star policy", {{HKEY_LOCAL_MACHINE, policy + setting, L"*", L"star"}}, nullptr, nullptr,
       L"star"},
      {"the program's own value before the star",
       {{HKEY_LOCAL_MACHINE, policy + setting, L"*", L"star"},
        {HKEY_LOCAL_MACHINE, policy + setting, kProgramName, L"own"}},
       nullptr, nullptr, L"own"},
      {"the application identity before the program's name",
       {{HKEY_LOCAL_MACHINE, policy + setting, kProgramName, L"own"},
        {HKEY_LOCAL_MACHINE, policy + setting, L"Vendor.App", L"identity"}},
       nullptr, L"Vendor.App", L"identity"},
      {"without an identity the key's default value comes first",
       {{HKEY_LOCAL_MACHINE, policy + setting, kProgramName, L"own"},
        {HKEY_LOCAL_MACHINE, policy + setting, L"", L"default"}},
       nullptr, nullptr, L"default"},
      {"per-machine policy before per-user policy",
       {{HKEY_CURRENT_USER, policy + setting, kProgramName, L"user"},
        {HKEY_LOCAL_MACHINE, policy + setting, L"*", L"machine"}},
       nullptr, nullptr, L"machine"},
      {"per-user policy",
       {{HKEY_CURRENT_USER, policy + setting, L"*", L"user"}}, nullptr, nullptr, L"user"},
      {"empty and expandable values do not count",
       {{HKEY_LOCAL_MACHINE, policy + setting, kProgramName, L""},
        {HKEY_LOCAL_MACHINE, policy + setting, L"*", L"expand", REG_EXPAND_SZ},
        {HKEY_CURRENT_USER, policy + setting, L"*", L"user"}},
       nullptr, nullptr, L"user"},
      {"policies before loader overrides",
       {{HKEY_LOCAL_MACHINE, loaderOverride + kProgramName, setting, L"override"},
        {HKEY_CURRENT_USER, policy + setting, L"*", L"policy"}},
       nullptr, nullptr, L"policy"},
      {"a loader override is per program",
       {{HKEY_CURRENT_USER, loaderOverride + kProgramName, setting, L"user override"}}, nullptr,
       nullptr, L"user override"},
      {"per-machine loader override before per-user",
       {{HKEY_CURRENT_USER, loaderOverride + kProgramName, setting, L"user override"},
        {HKEY_LOCAL_MACHINE, loaderOverride + L"*", setting, L"machine override"}},
       nullptr, nullptr, L"machine override"},
      {"another program's override does not count",
       {{HKEY_LOCAL_MACHINE, loaderOverride + L"other.exe", setting, L"other"}}, nullptr, nullptr,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScopedRegistryRedirect redirect;
    ASSERT_TRUE(redirect.active());
    for (const Value& v : c.values)
      test::SetRegistryText(v.root, v.key, v.name.c_str(), v.data, v.type);
    // The identity function must be a plain function pointer, so the lambda cannot capture the
    // case and reads this static instead.
    static const wchar_t* userModelId;
    userModelId = c.userModelId;
    // Both system flags on; the identity function is set only for cases that have an identity.
    AppModelFunctions appModel{true, true};
    if (userModelId)
      appModel.getCurrentApplicationUserModelId = [](UINT32* length, PWSTR id) -> LONG {
        // Answers in two calls: first the needed length with its terminator, 11 for "Vendor.App",
        // then the text once the buffer is big enough.
        UINT32 needed = static_cast<UINT32>(wcslen(userModelId) + 1);
        if (!id || *length < needed) {
          *length = needed;
          return ERROR_INSUFFICIENT_BUFFER;
        }
        wcscpy(id, userModelId);
        return ERROR_SUCCESS;
      };
    ScopedAppModelFunctions seam(appModel);
    test::ScopedEnvironment environment(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", c.environment);
    wvstring value;
    // The environment variable and the policy setting are named separately, so one call covers
    // both kinds of source.
    bool found = ReadLoaderOverride(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", setting.c_str(), value);
    EXPECT_EQ(found, c.found.has_value());
    if (c.found) {
      EXPECT_EQ(value, *c.found);
    }
  }
}

TEST_F(LocatorTest, EnvironmentOverridesReplaceOnlyWhatTheyName) {
  wvstring folder = L"given folder";
  wvstring userData = L"given data";
  // With nothing set, both values stay as given.
  ReadEnvironmentOverrides(folder, userData);
  EXPECT_EQ(folder, L"given folder");
  EXPECT_EQ(userData, L"given data");
  test::ScopedEnvironment data(L"WEBVIEW2_USER_DATA_FOLDER", L"C:\\data");
  test::SetRegistryText(HKEY_CURRENT_USER,
                        L"Software\\Policies\\Microsoft\\Edge\\WebView2\\browserExecutableFolder",
                        L"*", L"C:\\runtime");
  // Now the user data folder comes from WEBVIEW2_USER_DATA_FOLDER and the runtime folder from the
  // per-user star policy, each replacing only its own argument.
  ReadEnvironmentOverrides(folder, userData);
  EXPECT_EQ(folder, L"C:\\runtime");
  EXPECT_EQ(userData, L"C:\\data");
}

// The package function of a system that knows packages, answering from a list.
struct FakePackage {
  std::wstring familyName;
  std::wstring path;
  AppModelPackageVersion version;
};
// Globals because the package function must be a plain function pointer; a test points gPackages
// at its own list and resets it afterwards.
std::vector<FakePackage>* gPackages = nullptr;
// Any value other than success is returned before gPackages is read.
LONG gPackageAnswer = ERROR_SUCCESS;

// Answers in two calls: first the size needed, then an array of package infos followed by their
// strings, with each info pointing into the same buffer.
LONG WINAPI FakeGetCurrentPackageInfo(UINT32, UINT32* length, BYTE* buffer, UINT32* count) {
  if (gPackageAnswer != ERROR_SUCCESS) return gPackageAnswer;
  size_t needed = gPackages->size() * sizeof(AppModelPackageInfo);
  // Two wide characters per byte pair plus two terminators: family "ab" with path "cd" adds (2 + 2
  // + 2) × 2 = 12 bytes to the infos' size.
  for (const FakePackage& p : *gPackages) needed += (p.familyName.size() + p.path.size() + 2) * 2;
  if (!buffer || *length < needed) {
    *length = static_cast<UINT32>(needed);
    return ERROR_INSUFFICIENT_BUFFER;
  }
  auto* infos = reinterpret_cast<AppModelPackageInfo*>(buffer);
  // The strings start right after the last info, so the pointers stay valid as long as the buffer
  // does.
  auto* text = reinterpret_cast<wchar_t*>(infos + gPackages->size());
  auto place = [&text](const std::wstring& s) {
    wchar_t* start = text;
    std::memcpy(text, s.c_str(), (s.size() + 1) * 2);
    text += s.size() + 1;
    return start;
  };
  for (size_t i = 0; i < gPackages->size(); ++i) {
    infos[i] = {};
    infos[i].packageFamilyName = place((*gPackages)[i].familyName);
    infos[i].path = place((*gPackages)[i].path);
    infos[i].packageId.version = (*gPackages)[i].version;
  }
  *count = static_cast<UINT32>(gPackages->size());
  return ERROR_SUCCESS;
}

TEST_F(LocatorTest, PackagedRuntimesAreFoundThroughThePackageFunction) {
  fs::path betaFolder = test::LayOutRuntimeFolder(root_.path(), L"beta");
  std::vector<FakePackage> packages = {
      {L"Other.Package_8wekyb3d8bbwe", root_.str(), {4, 3, 2, 1}},
      {L"microsoft.webview2runtime.beta_8wekyb3d8bbwe", betaFolder.wstring(), {4, 3, 2, 120}},
  };
  gPackages = &packages;
  gPackageAnswer = ERROR_SUCCESS;
  AppModelFunctions appModel{true, true};
  appModel.getCurrentPackageInfo = FakeGetCurrentPackageInfo;
  ScopedAppModelFunctions seam(appModel);
  wvstring library, version, channel;
  // No registry entry exists, so the packaged beta is what the stable-first search ends on.
  EXPECT_EQ(SearchInstalledRuntime(library, kStable, version, channel), S_OK);
  // The version's four fields are read in reverse: {4, 3, 2, 120} becomes 120.2.3.4.
  EXPECT_EQ(version, L"120.2.3.4");
  EXPECT_EQ(channel, L"beta");
  EXPECT_EQ(library, (betaFolder / L"EBWebView\\x64\\EmbeddedBrowserWebView.dll").wstring());
  // Cleared so no later call reads the vector after this test has ended.
  gPackages = nullptr;
}

TEST_F(LocatorTest, AProcessWithoutPackageIdentityEndsTheSearchAfterTheFirstChannel) {
  RegisterChannel({HKEY_CURRENT_USER, false, kBetaChannel, L"120.0.1.2"},
                  test::LayOutRuntimeFolder(root_.path() / L"b", L"120.0.1.2"));
  // On Windows 8 and later, the package function reporting no package makes the search stop with
  // E_FAIL after the first channel, although beta is registered.
  gPackageAnswer = kAppModelErrorNoPackage;
  AppModelFunctions appModel{true, true};
  appModel.getCurrentPackageInfo = FakeGetCurrentPackageInfo;
  wvstring library, version, channel;
  {
    ScopedAppModelFunctions seam(appModel);
    EXPECT_EQ(SearchInstalledRuntime(library, kStable, version, channel), E_FAIL);
  }
  // Before Windows 8 the package function is not asked.
  appModel.windows8OrLater = false;
  ScopedAppModelFunctions olderSystem(appModel);
  // On the older system the package function is skipped and the registered beta is found.
  EXPECT_EQ(SearchInstalledRuntime(library, kStable, version, channel), S_OK);
  EXPECT_EQ(channel, L"beta");
  // Reset so later tests see the package function succeed.
  gPackageAnswer = ERROR_SUCCESS;
}

// On Windows 8 and later the id comes from the current-id function, on Windows 7 from the
// explicit-id function, and otherwise not at all. Any failure gives E_NOTIMPL and empties the id.
TEST(AppUserModelId, ComesFromWhicheverFunctionTheSystemHas) {
  struct Case {
    const char* name;
    AppModelFunctions functions;
    HRESULT result;
    const wchar_t* id;
  };
  auto current = [](UINT32* length, PWSTR id) -> LONG {
    if (!id) {
      *length = 9;
      return ERROR_INSUFFICIENT_BUFFER;
    }
    wcscpy(id, L"Pkg!Main");
    return ERROR_SUCCESS;
  };
  // A failing answer leaves no identity: E_NOTIMPL and an empty id.
  auto noIdentity = [](UINT32*, PWSTR) -> LONG { return 15703; };
  auto explicitId = [](PWSTR* id) -> HRESULT {
    *id = static_cast<PWSTR>(CoTaskMemAlloc(16));
    wcscpy(*id, L"Explicit");
    return S_OK;
  };
  const Case cases[] = {
      {"Windows 8 and later", {true, true, current, explicitId, nullptr}, S_OK, L"Pkg!Main"},
      {"Windows 8 without an identity", {true, true, noIdentity, explicitId, nullptr}, E_NOTIMPL, L""},
      {"Windows 8 without the function", {true, true, nullptr, explicitId, nullptr}, E_NOTIMPL, L""},
      {"Windows 7", {false, true, current, explicitId, nullptr}, S_OK, L"Explicit"},
      {"Windows 7 without the function", {false, true, nullptr, nullptr, nullptr}, E_NOTIMPL, L""},
      {"older", {false, false, current, explicitId, nullptr}, E_NOTIMPL, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedAppModelFunctions seam(c.functions);
    std::wstring id = L"stale";
    EXPECT_EQ(GetAppUserModelId(id), c.result);
    EXPECT_EQ(id, c.id);
  }
}

TEST(VersionStrings, ParseAsFourDecimalNumbersAndCompareFromTheLeft) {
  struct Case {
    const wchar_t* first;
    const wchar_t* second;
    HRESULT result;
    int comparison;
  };
  // Four dot-separated decimal parts, each fitting 32 bits unsigned, so 4294967295 is accepted and
  // 4294967296 is not. Text after the fourth part, ".5" or " beta", is ignored, and parts are
  // compared left to right. Fewer parts, an empty part, a sign or a letter give E_INVALIDARG with
  // no comparison.
  const Case cases[] = {
      {L"100.0.0.0", L"99.9.9.9", S_OK, 1},
      {L"1.2.3.4", L"1.2.3.4.5", S_OK, 0},
      {L"1.2.3.4", L"1.2.3.5", S_OK, -1},
      {L"139.0.3405.78 beta", L"139.0.3405.78", S_OK, 0},
      {L"4294967295.0.0.0", L"4294967294.0.0.0", S_OK, 1},
      {L"1.2.3", L"1.2.3.4", E_INVALIDARG, 0},
      {L"1.2.3.4", L"", E_INVALIDARG, 0},
      {L"1.x.3.4", L"1.0.3.4", E_INVALIDARG, 0},
      {L"-1.2.3.4", L"1.2.3.4", E_INVALIDARG, 0},
      {L"1..3.4", L"1.0.3.4", E_INVALIDARG, 0},
      {L"4294967296.0.0.0", L"0.0.0.0", E_INVALIDARG, 0},
      {L"99999999999999999999.0.0.0", L"0.0.0.0", E_INVALIDARG, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.first)) << " vs "
                                    << testing::PrintToString(std::wstring(c.second)));
    int comparison = 0;
    EXPECT_EQ(CompareVersionsInternal(c.first, c.second, &comparison), c.result);
    EXPECT_EQ(comparison, c.comparison);
  }
  int comparison = 0;
  // A null version is an invalid argument, while a null output pointer is E_POINTER.
  EXPECT_EQ(CompareVersionsInternal(nullptr, L"1.2.3.4", &comparison), E_INVALIDARG);
  EXPECT_EQ(CompareVersionsInternal(L"1.2.3.4", L"1.2.3.4", nullptr), E_POINTER);
  // GetAvailableVersionInternal also rejects a null output pointer with E_POINTER.
  EXPECT_EQ(GetAvailableVersionInternal(nullptr, nullptr), E_POINTER);
}

}  // namespace
}  // namespace qh
