#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "browser/engine_fakes.h"
#include "browser/isolated_locator.h"
#include "browser/loader/loader.h"
#include "support/fake_runtime.h"
#include "support/pump.h"
#include "support/scratch.h"

namespace qh {
namespace {

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The engine found through the runtime's real registry layout, started the way
// the main window starts it, and waited for the way the main window waits.
TEST(LoaderWithEngine, ReachesItsInitialisedStatusThroughTheRegistryLayout) {
  test::NoLocatorOverrides noOverrides;
  test::ScratchFolder scratch;
  std::filesystem::path record = scratch.path() / L"record.jsonl";
  test::ScopedEnvironment recordVariable(L"QUILLHAVEN_STANDIN_RECORD", record.c_str());
  test::RecordingDialogs dialogs;
  test::FakeRuntime runtime{test::RuntimeReach::ThisProcess};

  GlobalLoaderInstance = new TWVLoader();
  TWVLoader& loader = *GlobalLoaderInstance;
  EXPECT_EQ(loader.InstalledRuntimeVersion(), L"139.0.3405.78");
  loader.UseInternalLoader = true;
  loader.UserDataFolder = (scratch.path() / L"EdgeCache").wstring();
  loader.EnableTrackingPrevention = false;
  loader.AdditionalBrowserArguments = L"--autoplay-policy=no-user-gesture-required --disable-web-security";
  int created = 0;
  loader.OnEnvironmentCreated = [&](TWVLoader*) { ++created; };

  ASSERT_TRUE(loader.StartWebView2()) << testing::PrintToString(loader.ErrorMessage());
  EXPECT_EQ(loader.Status(), wvlsImported) << "the environment comes through the message loop";
  ASSERT_TRUE(test::PumpUntil([&] { return loader.Initialized() || loader.InitializationError(); },
                              std::chrono::seconds(5)));
  EXPECT_TRUE(loader.Initialized()) << testing::PrintToString(loader.ErrorMessage());
  EXPECT_EQ(created, 1);
  EXPECT_NE(loader.Environment(), nullptr);
  EXPECT_TRUE(loader.SupportsControllerOptions());
  EXPECT_EQ(loader.AvailableBrowserVersion(), L"139.0.3405.78");
  EXPECT_EQ(loader.AvailableBrowserVersionWithOptions(), L"");
  EXPECT_EQ(loader.ErrorMessage(), L"");
  EXPECT_TRUE(dialogs.boxes.empty());

  // What the engine was asked for.
  std::string lines = ReadText(record);
  EXPECT_NE(lines.find("\"additionalBrowserArguments\":\"--disable-features=msEdgeRose "
                       "--autoplay-policy=no-user-gesture-required --disable-web-security\""),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find("EdgeCache"), std::string::npos) << lines;
  EXPECT_NE(lines.find("\"explicitFolder\":false"), std::string::npos) << lines;

  DestroyGlobalLoaderInstance();
  // The locator keeps the engine library loaded; the test lets it go once the
  // engine has nothing left alive, so the fake runtime's folder can be removed.
  HMODULE engine = GetModuleHandleW(runtime.libraryPath().c_str());
  ASSERT_NE(engine, nullptr);
  auto canUnload = LookUpExport<DllCanUnloadNowFunction>(engine, kCanUnloadExportName);
  EXPECT_TRUE(test::PumpUntil([&] { return canUnload() == S_OK; }));
  FreeLibrary(engine);
}

}  // namespace
}  // namespace qh
