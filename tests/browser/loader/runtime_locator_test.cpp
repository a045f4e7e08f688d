#include <windows.h>

#include <gtest/gtest.h>

#include "browser/engine_fakes.h"
#include "browser/isolated_locator.h"
#include "browser/loader/runtime_locator.h"
#include "browser/registry_redirect.h"
#include "browser/runtime_layout.h"
#include "engine_api/callback.h"
#include "support/scratch.h"

namespace qh {
namespace {

// Only ever compared: it lets a test see that the environment the engine reports reaches the
// handler unchanged.
ICoreWebView2Environment* const kEnvironment = reinterpret_cast<ICoreWebView2Environment*>(0x5150);

// A stable runtime made of the scripted engine, found through the updater's entry.
class EnvironmentCreationTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(isolated_.registry.active());
    // Registered where the search looks first, so Create with no folder finds this runtime.
    test::RegisterRuntimeFolder(HKEY_CURRENT_USER, false, test::kStableChannel, runtime_);
  }

  HRESULT Create(const wchar_t* folder = nullptr, const wchar_t* userData = nullptr) {
    return CreateEnvironmentInternal(folder, userData, nullptr, handler_.get());
  }
  struct Answer {
    HRESULT code;
    ICoreWebView2Environment* environment;
  };
  const std::vector<Answer>& Answers() const { return answers_; }

  test::IsolatedLocator isolated_;
  test::ScratchFolder root_;
  // Members are built in declaration order, so the scratch root exists before the folder is laid
  // out and the folder before engine_ is built on it.
  std::filesystem::path runtime_ = test::LayOutRuntimeFolder(root_.path(), L"120.0.1.2");
  test::FakeEngine engine_{runtime_};
  // Keeps every answer the caller's handler hears.
  std::vector<Answer> answers_;
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> handler_ =
      engine::MakeCallback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
          [this](HRESULT code, ICoreWebView2Environment* environment) {
            answers_.push_back({code, environment});
            return S_OK;
          });
};

TEST_F(EnvironmentCreationTest, AFirstFailedCreationIsTriedExactlyOnceMore) {
  struct Case {
    const char* name;
    std::vector<FakeEngineAnswer> script;
    HRESULT heard;
    ICoreWebView2Environment* environment;
  };
  // In every case the handler hears exactly one answer: the last completion, or the retry's own
  // refusal code with no environment.
  const Case cases[] = {
      {"success at once", {{S_OK, S_OK, kEnvironment}}, S_OK, kEnvironment},
      {"success on the retry", {{S_OK, E_FAIL, nullptr}, {S_OK, S_OK, kEnvironment}}, S_OK,
       kEnvironment},
      {"two failures", {{S_OK, E_FAIL, nullptr}, {S_OK, E_ACCESSDENIED, nullptr}}, E_ACCESSDENIED,
       nullptr},
      {"the retry is refused at once",
       {{S_OK, E_FAIL, nullptr}, {HRESULT_FROM_WIN32(ERROR_INVALID_STATE), S_OK, kEnvironment}},
       HRESULT_FROM_WIN32(ERROR_INVALID_STATE), nullptr},
      {"success without an environment", {{S_OK, S_OK, nullptr}}, S_OK, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers_.clear();
    engine_.Script(c.script);
    // Create answers S_OK whenever the first call is accepted, even when the retry is refused.
    EXPECT_EQ(Create(), S_OK);
    // One engine call when the first succeeds, two otherwise: the script's length.
    EXPECT_EQ(engine_.Calls(), static_cast<int>(c.script.size()));
    ASSERT_EQ(Answers().size(), 1u);
    EXPECT_EQ(Answers()[0].code, c.heard);
    EXPECT_EQ(Answers()[0].environment, c.environment);
  }
}

TEST_F(EnvironmentCreationTest, ARefusedFirstCallIsTheAnswerAndNothingIsHeard) {
  engine_.Script({{E_INVALIDARG, S_OK, kEnvironment}});
  // A refused first call is returned as is, with no retry and no handler call.
  EXPECT_EQ(Create(), E_INVALIDARG);
  EXPECT_EQ(engine_.Calls(), 1);
  EXPECT_TRUE(Answers().empty());
  // A null handler is rejected with E_POINTER.
  EXPECT_EQ(CreateEnvironmentInternal(nullptr, nullptr, nullptr, nullptr), E_POINTER);
}

TEST_F(EnvironmentCreationTest, TellsTheEngineHowTheRuntimeWasFoundAndWhereItsDataGo) {
  engine_.Script({{S_OK, S_OK, kEnvironment}, {S_OK, S_OK, kEnvironment}, {S_OK, S_OK, kEnvironment}});
  FakeEngineCall call{};
  EXPECT_EQ(Create(nullptr, L"C:\\data"), S_OK);
  engine_.Calls(&call);
  // Found through the registry: the engine is told to check the runtime and that no explicit
  // folder was given.
  EXPECT_EQ(call.checkRuntime, TRUE);
  EXPECT_EQ(call.explicitFolder, FALSE);
  EXPECT_STREQ(call.userDataFolder, L"C:\\data");
  EXPECT_FALSE(call.hadOptions);

  EXPECT_EQ(Create(runtime_.c_str()), S_OK);
  engine_.Calls(&call);
  // Passing the folder itself marks it as explicit.
  EXPECT_EQ(call.explicitFolder, TRUE);

  test::ScopedEnvironment userData(L"WEBVIEW2_USER_DATA_FOLDER", L"C:\\elsewhere");
  // Without options the user data folder comes from WEBVIEW2_USER_DATA_FOLDER; this is the third
  // scripted answer used.
  EXPECT_EQ(CreateEnvironmentWithoutOptionsInternal(handler_.get()), S_OK);
  EXPECT_EQ(engine_.Calls(&call), 3);
  EXPECT_STREQ(call.userDataFolder, L"C:\\elsewhere");
}

// The library it needs lies beside it and nowhere else the system would look.
TEST_F(EnvironmentCreationTest, TheEngineLibraryFindsWhatItNeedsInItsOwnFolder) {
  const std::filesystem::path built = test::ProgramFolder() / L"engine_with_dependency";
  std::filesystem::path folder =
      test::LayOutRuntimeFolder(root_.path(), L"121.0.1.2", built / L"qh_test_dependent_engine.dll");
  std::filesystem::copy_file(built / L"qh_test_engine_dependency.dll",
                             folder / L"EBWebView" / L"x64" / L"qh_test_engine_dependency.dll");
  // The code the dependency answers, passed on by the engine's creation export.
  EXPECT_EQ(Create(folder.c_str()), static_cast<HRESULT>(0x20045150));
  EXPECT_TRUE(Answers().empty());
}

// What the engine library needs comes from its own folder or the system's: a
// copy beside the program, where anyone may have put it, is not taken.
TEST_F(EnvironmentCreationTest, TheEngineLibraryTakesNothingFromTheProgramsFolder) {
  const std::filesystem::path built = test::ProgramFolder() / L"engine_with_dependency";
  const std::filesystem::path folder =
      test::LayOutRuntimeFolder(root_.path(), L"121.0.1.2", built / L"qh_test_dependent_engine.dll");
  const test::PlantedFile planted(built / L"qh_test_engine_dependency.dll",
                                  test::ProgramFolder() / L"qh_test_engine_dependency.dll");
  // The dependency must not already be in the process, or a loaded copy would be reused and the
  // test would prove nothing.
  ASSERT_EQ(GetModuleHandleW(L"qh_test_engine_dependency.dll"), nullptr);
  // The copy planted beside the program is not taken, so loading the engine fails with
  // ERROR_MOD_NOT_FOUND.
  EXPECT_EQ(Create(folder.c_str()), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
  EXPECT_TRUE(Answers().empty());
}

TEST_F(EnvironmentCreationTest, WithoutARuntimeNothingIsLoaded) {
  engine_.Script({{S_OK, S_OK, kEnvironment}});
  std::filesystem::path missing = root_.path() / L"missing";
  // A missing explicit folder and, once the updater key is gone, a failed search both give
  // ERROR_FILE_NOT_FOUND without a single engine call.
  EXPECT_EQ(Create(missing.c_str()), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Microsoft\\EdgeUpdate");
  EXPECT_EQ(Create(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(engine_.Calls(), 0);
  EXPECT_TRUE(Answers().empty());
  // Seeded non-null so the test can see the call clear it while returning E_NOTIMPL.
  LPWSTR version = reinterpret_cast<LPWSTR>(1);
  EXPECT_EQ(GetAvailableVersionWithOptionsInternal(nullptr, nullptr, &version), E_NOTIMPL);
  EXPECT_EQ(version, nullptr);
}

}  // namespace
}  // namespace qh
