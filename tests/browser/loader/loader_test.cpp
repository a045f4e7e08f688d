/*
 * Tests the process-wide TWVLoader: its defaults, how StartWebView2 builds the switches and data
 * folder it hands the engine, and how each kind of failure becomes ErrorMessage lines, an
 * ErrorCode and at most one recorded message box. Every test runs over an empty private registry
 * from IsolatedLocator, where InstallRuntime writes updater entries pointing at folders under a
 * scratch root and a scripted engine answers the environment requests in order. SetUp creates
 * GlobalLoaderInstance and TearDown destroys it through DestroyGlobalLoaderInstance, so a test
 * that swaps the instance must use that same pair. Boxes land in dialogs_.boxes, which is how a
 * test tells a boxed failure from a silent one.
 */
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "browser/engine_fakes.h"
#include "browser/isolated_locator.h"
#include "browser/loader/loader.h"
#include "browser/loader/registry.h"
#include "browser/registry_redirect.h"
#include "browser/runtime_layout.h"
#include "common/detached_thread.h"
#include "support/scratch.h"

namespace qh {
namespace {

namespace fs = std::filesystem;


// The process's loader over an empty, private registry, with its message boxes
// answered and kept.
class LoaderTest : public testing::Test {
protected:
  void SetUp() override {
    // A redirect that failed to start stops the test here, before any loader reads or writes
    // registry keys.
    ASSERT_TRUE(isolated_.registry.active());
    // Each test gets a fresh loader with its defaults; TearDown is the only place it is destroyed.
    GlobalLoaderInstance = new TWVLoader();
  }
  void TearDown() override { DestroyGlobalLoaderInstance(); }

  TWVLoader& loader() { return *GlobalLoaderInstance; }

  // What the runtime's updater records for an installed stable runtime.
  fs::path InstallRuntime(const wchar_t* version) {
    // The folder is named after the version, and both the version and the folder are recorded
    // under the per-user, 64-bit view of the stable channel, the first place the runtime search
    // looks.
    fs::path folder = test::LayOutRuntimeFolder(root_.path(), version);
    test::RegisterRuntimeVersion(HKEY_CURRENT_USER, false, test::kStableChannel, version);
    test::RegisterRuntimeFolder(HKEY_CURRENT_USER, false, test::kStableChannel, folder);
    return folder;
  }

  // The main window's way of starting the engine.
  bool StartLikeTheMainWindow() {
    // The same three settings the main window uses; the user data folder sits under the scratch
    // root so a test can compare what the engine received with root_/EdgeCache.
    loader().UseInternalLoader = true;
    loader().UserDataFolder = (root_.path() / L"EdgeCache").wstring();
    loader().EnableTrackingPrevention = false;
    return loader().StartWebView2();
  }

  std::vector<std::wstring> LogLines() {
    std::vector<std::wstring> lines;
    std::wstring message = loader().ErrorMessage();
    // Cuts the message at each CRLF; text after the last CRLF is dropped, so "a\r\nb" gives only
    // {"a"}. Every line the loader writes ends in CRLF, as the expected messages below show.
    for (size_t start = 0, end; (end = message.find(L"\r\n", start)) != std::wstring::npos;
         start = end + 2)
      lines.push_back(message.substr(start, end - start));
    return lines;
  }

  // Declared first so the registry redirect is built before the scratch folder and dialogs, and is
  // torn down after them.
  test::IsolatedLocator isolated_;
  test::ScratchFolder root_;
  test::RecordingDialogs dialogs_;
};

TEST_F(LoaderTest, StartsWithTheDocumentedDefaults) {
  EXPECT_EQ(loader().Status(), wvlsCreated);
  EXPECT_EQ(loader().TargetCompatibleBrowserVersion, L"139.0.3405.78");
  EXPECT_EQ(loader().ReleaseChannels, 15u);
  EXPECT_TRUE(loader().SetCurrentDir && loader().CheckFiles && loader().ShowMessageDlg);
  EXPECT_TRUE(loader().AllowOldRuntime && loader().EnableTrackingPrevention && loader().EnableGPU);
  EXPECT_FALSE(loader().UseInternalLoader || loader().InitCOMLibrary || loader().ReRaiseExceptions);
  EXPECT_EQ(loader().Environment(), nullptr);
  EXPECT_EQ(loader().ErrorCode(), 0);
  EXPECT_EQ(loader().DeviceScaleFactor(), GetScreenScale());
  int32_t comparison = 5;
  EXPECT_FALSE(loader().CompareVersions(L"2.0.0.0", L"1.0.0.0", comparison));
  EXPECT_EQ(comparison, 0);

  // Writing the forced factor changes nothing until it is applied.
  loader().ForcedDeviceScaleFactor = 2.5f;
  EXPECT_EQ(loader().DeviceScaleFactor(), GetScreenScale());
  loader().UpdateDeviceScaleFactor();
  EXPECT_EQ(loader().DeviceScaleFactor(), 2.5f);
}

TEST_F(LoaderTest, HandsTheEngineTheSwitchesAndFolderItsOptionsAskFor) {
  test::FakeEngine engine(InstallRuntime(L"139.0.3405.78"));
  // Two answers, each accepted and then completed with E_FAIL: the first failure is retried once,
  // so the engine is called twice and the loader hears E_FAIL.
  engine.Script({{S_OK, E_FAIL, nullptr}, {S_OK, E_FAIL, nullptr}});
  loader().EnableGPU = false;
  loader().AdditionalBrowserArguments = L"--autoplay-policy=no-user-gesture-required";
  bool initializationError = false;
  loader().OnInitializationError = [&](TWVLoader* sender) {
    initializationError = sender == &loader();
  };

  ASSERT_TRUE(StartLikeTheMainWindow()) << testing::PrintToString(loader().ErrorMessage());
  FakeEngineCall call{};
  EXPECT_EQ(engine.Calls(&call), 2);
  // The loader's own switches come first, the GPU ones only because EnableGPU is false, then the
  // feature switch, then AdditionalBrowserArguments as given.
  EXPECT_STREQ(call.additionalBrowserArguments,
               L"--disable-gpu --disable-gpu-compositing --disable-features=msEdgeRose "
               L"--autoplay-policy=no-user-gesture-required");
  EXPECT_EQ(fs::path(call.userDataFolder), root_.path() / L"EdgeCache");
  // No OnGetCustomSchemes handler is set, so the options carry no schemes.
  EXPECT_EQ(call.schemeRegistrations, 0u);

  // The engine's failure arrives through the completion, without a box.
  EXPECT_TRUE(initializationError);
  EXPECT_TRUE(loader().InitializationError());
  // ErrorCode keeps the completion's HRESULT widened to 64 bits, so E_FAIL stays negative.
  EXPECT_EQ(loader().ErrorCode(), static_cast<int64_t>(E_FAIL));
  // The code line prints the HRESULT as eight hex digits: E_FAIL is 0x80004005.
  EXPECT_EQ(LogLines(), (std::vector<std::wstring>{
                            L"There was a problem initializing the browser environment.",
                            L"Error code : 0x80004005", L"Edge runtime unable to start."}));
  // A completion-stage failure goes out through OnInitializationError and the log only, even
  // though ShowMessageDlg is on by default.
  EXPECT_TRUE(dialogs_.boxes.empty());
}

TEST_F(LoaderTest, ARefusedEnvironmentRequestIsReportedAsStageOne) {
  test::FakeEngine engine(InstallRuntime(L"139.0.3405.78"));
  // Here the creation call itself refuses, so StartWebView2 fails at once instead of waiting for a
  // completion.
  engine.Script({{HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED), S_OK, nullptr}});
  EXPECT_FALSE(StartLikeTheMainWindow());
  EXPECT_EQ(loader().Status(), wvlsError);
  // ERROR_NOT_SUPPORTED is 50, or 0x32, so its HRESULT is 0x80070032; the cast through int32_t
  // gives the same negative 64-bit value ErrorCode holds.
  EXPECT_EQ(loader().ErrorCode(), static_cast<int64_t>(static_cast<int32_t>(0x80070032)));
  // A stage-one message is a title tagged (1), the code line and a hint about
  // browserExecutableFolder; the box shows exactly this text.
  std::wstring expected = L"There was an error creating the browser environment. (1)\r\n"
                          L"Error code : 0x80070032\r\n"
                          L"\\Edge\\Application path used in browserExecutableFolder.\r\n";
  EXPECT_EQ(loader().ErrorMessage(), expected);
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(dialogs_.boxes[0].text, expected);
  EXPECT_EQ(dialogs_.boxes[0].caption, L"Error");
  EXPECT_EQ(dialogs_.boxes[0].flags, UINT(MB_OK | MB_ICONERROR | MB_TOPMOST));
}

TEST_F(LoaderTest, ACompletionWithoutAnEnvironmentIsAFailureWithItsCode) {
  bool fired = false;
  loader().OnInitializationError = [&](TWVLoader*) { fired = true; };
  // The completion is called directly with success but no environment: it still answers S_OK to
  // its caller, counts the missing environment as a failure, fires OnInitializationError and logs
  // code 0x00000000.
  EXPECT_EQ(loader().EnvironmentCompleted(S_OK, nullptr), S_OK);
  EXPECT_TRUE(fired);
  EXPECT_EQ(loader().Status(), wvlsError);
  EXPECT_EQ(LogLines(), (std::vector<std::wstring>{
                            L"There was a problem initializing the browser environment.",
                            L"Error code : 0x00000000", L"Unexpected error result."}));
}

TEST_F(LoaderTest, WithoutAnyRuntimeStartUpStopsBeforeAskingTheEngine) {
  // Nothing is registered in the private registry, so no version is found and start-up stops
  // before any engine request.
  EXPECT_EQ(loader().InstalledRuntimeVersion(), L"");
  EXPECT_FALSE(StartLikeTheMainWindow());
  EXPECT_EQ(loader().Status(), wvlsError);
  std::vector<std::wstring> lines = LogLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], L"WebView2 Runtime is not installed correctly.");
  EXPECT_EQ(lines[1], L"Download and run the Evergreen Standalone Installer from ");
  EXPECT_EQ(lines[2].rfind(L"https://", 0), 0u);
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  EXPECT_EQ(dialogs_.boxes[0].text, loader().ErrorMessage());
}

TEST_F(LoaderTest, AnExplicitFolderMustHoldTheBrowserProcess) {
  // The scratch folder has no msedgewebview2.exe yet, so the check fails with its one-line message
  // and a box.
  loader().BrowserExecPath = root_.str();
  EXPECT_FALSE(loader().StartWebView2());
  EXPECT_EQ(loader().ErrorMessage(), L"The Browser Executable Folder doesn't exist.\r\n");
  EXPECT_EQ(dialogs_.boxes.size(), 1u);

  // An empty file of that name is enough for CheckBrowserExecPath to pass.
  root_.Write(L"msedgewebview2.exe", "");
  EXPECT_TRUE(loader().CheckBrowserExecPath());
}

TEST_F(LoaderTest, AnInstalledProgramEntryCountsAsARuntime) {
  // The uninstall entry sits below Wow6432Node in the per-user hive, and its name and publisher
  // differ in case from the search text, yet it is accepted as an installed runtime.
  test::SetRegistryText(HKEY_CURRENT_USER,
                        L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\X",
                        L"DisplayName", L"microsoft edge WEBVIEW2 RUNTIME");
  test::SetRegistryText(HKEY_CURRENT_USER,
                        L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\X",
                        L"Publisher", L"MICROSOFT CORPORATION");
  EXPECT_TRUE(loader().CheckBrowserExecPath());
  // The same entry with a different publisher asked for does not match.
  EXPECT_FALSE(loader().SearchInstalledProgram(L"WebView2 Runtime", L"Someone Else"));
  EXPECT_TRUE(dialogs_.boxes.empty());
}

// A key deleted while its subkeys are listed answers the same error for every
// index: the list ends there instead of turning for ever on the window's thread.
TEST_F(LoaderTest, AKeyDeletedWhileItIsListedEndsTheList) {
  const std::wstring list = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  test::SetRegistryText(HKEY_CURRENT_USER, list + L"\\A", L"DisplayName", L"a");
  test::SetRegistryText(HKEY_CURRENT_USER, list + L"\\B", L"DisplayName", L"b");
  // Should the list turn for ever, the test still ends, and the process ends
  // the thread: the key is let go only by a list that ended.
  auto* key = new ReadOnlyRegistryKey(HKEY_CURRENT_USER, list);
  // The key must open before the tree is deleted, or the test would check nothing.
  ASSERT_TRUE(*key);
  EXPECT_EQ(key->SubKeyNames(), (std::vector<std::wstring>{L"A", L"B"}));
  // The whole tree goes while the key's handle is still open, so the listing below runs against a
  // deleted key.
  ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, list.c_str()), ERROR_SUCCESS);
  // Static so the detached thread may still write it after the test has returned, should the
  // listing never end.
  static std::atomic<bool> listed;
  listed = false;
  StartDetachedThread([key] {
    key->SubKeyNames();
    listed = true;
  });
  // Waits at most 200 × 50 ms, ten seconds, for the listing to finish.
  for (int i = 0; i < 200 && !listed; ++i) Sleep(50);
  ASSERT_TRUE(listed) << "the list never ended";
  delete key;
}

TEST_F(LoaderTest, InstalledRuntimeVersionPrefersThePerUserEntry) {
  struct Value {
    HKEY root;
    bool view32;
    const wchar_t* pv;
  };
  struct Case {
    const char* name;
    std::vector<Value> values;
    const wchar_t* version;
  };
  const Case cases[] = {
      {"per user wins", {{HKEY_LOCAL_MACHINE, false, L"2.0.0.0"}, {HKEY_CURRENT_USER, false, L"1.0.0.0"}},
       L"1.0.0.0"},
      {"per-user 32-bit view before per machine",
       {{HKEY_LOCAL_MACHINE, false, L"2.0.0.0"}, {HKEY_CURRENT_USER, true, L"3.0.0.0"}},
       L"3.0.0.0"},
      {"an empty value counts as missing",
       {{HKEY_CURRENT_USER, false, L""}, {HKEY_LOCAL_MACHINE, true, L"4.0.0.0"}}, L"4.0.0.0"},
      {"an uninstalled runtime's zeros count as missing",
       {{HKEY_CURRENT_USER, false, L"0.0.0.0"}}, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh redirect for each case, so values written by one case never reach the next.
    test::ScopedRegistryRedirect redirect;
    for (const Value& v : c.values)
      test::RegisterRuntimeVersion(v.root, v.view32, test::kStableChannel, v.pv);
    EXPECT_EQ(loader().InstalledRuntimeVersion(), c.version);
  }
}

TEST_F(LoaderTest, AnOlderRuntimeIsToleratedOnlyWhenAllowed) {
  test::FakeEngine engine(InstallRuntime(L"120.0.1.2"));
  engine.Script({{S_OK, E_FAIL, nullptr}, {S_OK, E_FAIL, nullptr}});
  const std::wstring line =
      L"The WebView Runtime version is older than expected! Some Marrowvane features won't work.";
  // With AllowOldRuntime on by default, the warning is only the first log line and start-up still
  // reaches the engine twice.
  EXPECT_TRUE(StartLikeTheMainWindow());
  EXPECT_EQ(LogLines().front(), line);
  EXPECT_EQ(engine.Calls(), 2);

  DestroyGlobalLoaderInstance();
  // A new loader, so the second start begins from the defaults; TearDown destroys this instance.
  GlobalLoaderInstance = new TWVLoader();
  loader().AllowOldRuntime = false;
  EXPECT_FALSE(StartLikeTheMainWindow());
  EXPECT_EQ(loader().Status(), wvlsError);
  // With the old runtime refused, the warning is the whole log, the status is wvlsError and the
  // engine count stays at two; no box is shown in either run.
  EXPECT_EQ(LogLines(), std::vector<std::wstring>{line});
  EXPECT_EQ(engine.Calls(), 2) << "no new environment request";
  EXPECT_TRUE(dialogs_.boxes.empty());
}

TEST_F(LoaderTest, AFailedComInitialisationLeavesTheStatusAlone) {
  // A separate thread joins the multithreaded apartment first, so the loader's own COM
  // initialisation on that thread fails without touching the test thread's COM state.
  std::thread([this] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    TWVLoader loader;
    loader.InitCOMLibrary = true;
    EXPECT_FALSE(loader.StartWebView2());
    // The failure leaves the status at wvlsCreated and puts the system's text for the error in
    // ErrorMessage.
    EXPECT_EQ(loader.Status(), wvlsCreated);
    EXPECT_EQ(loader.ErrorMessage(),
              L"A previous call to CoInitializeEx specified an incompatible concurrency model for "
              L"this thread.\r\n");
    CoUninitialize();
  }).join();
  // The box raised on the other thread is counted once the thread has joined.
  EXPECT_EQ(dialogs_.boxes.size(), 1u);
}

TEST_F(LoaderTest, CustomSchemesFromTheEventReachTheOptions) {
  test::FakeEngine engine(InstallRuntime(L"139.0.3405.78"));
  engine.Script({{S_OK, E_FAIL, nullptr}, {S_OK, E_FAIL, nullptr}});
  // Each entry pushed here becomes one scheme registration in the options given to the engine: two
  // pushed, two registered.
  loader().OnGetCustomSchemes = [](TWVLoader*, TWVCustomSchemeInfoArray& schemes) {
    schemes.push_back({L"app", true, L"a,b", false});
    schemes.push_back({L"pkg", false, L"", true});
  };
  EXPECT_TRUE(StartLikeTheMainWindow());
  FakeEngineCall call{};
  engine.Calls(&call);
  EXPECT_EQ(call.schemeRegistrations, 2u);
}

}  // namespace
}  // namespace qh
