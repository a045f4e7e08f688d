// The stand-in engine as the runtime meets it: a library in a runtime folder
// named by the registry, loaded and called through its exports.
#include <gtest/gtest.h>

#include "standin/browser_session.h"
#include "standin/standin_control.h"
#include "support/fake_runtime.h"
#include "support/scratch.h"

namespace qh::test {
namespace {

// Body the host handler serves for the navigation; the record's "length" and "sha256" for the
// served resource are checked against this text below.
constexpr char kPage[] = "<html><head><title>Greeting</title></head><body>Hello from the host</body></html>";
// Hex digest that the record's "sha256" field must match for kPage.
constexpr char kPageSha256[] = "20fd09441938c4d7849e05fd88c5c265e61e45c8b325308867e3a75bb821a5c5";

// Returns the REG_SZ value under HKEY_CURRENT_USER, or an empty string on any failure, including a
// missing key or value, a different type, or text longer than the 1024-character buffer.
std::wstring ReadRegistryText(const wchar_t* key, const wchar_t* name) {
  wchar_t buffer[1024];
  // RegGetValueW takes and returns the size in bytes, not characters, so this is sizeof and not
  // the element count.
  DWORD size = sizeof(buffer);
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) return {};
  return buffer;
}

TEST(StandinLibrary, ServesAFilteredAddressFromTheHostThroughTheExportedEntryPoint) {
  ScratchFolder scratch;
  std::filesystem::path record = scratch.path() / L"record.jsonl";
  // The engine writes one JSON object per line to this file; it is read back only after the
  // library has been freed.
  ScopedEnvironment recordVariable(L"QUILLHAVEN_STANDIN_RECORD", record.c_str());
  FakeRuntime runtime(RuntimeReach::SharedRegistry);

  // Where the locator looks: the version folder in the stable channel's entry.
  std::filesystem::path folder = ReadRegistryText(FakeRuntime::kClientStateKey, L"EBWebView");
  EXPECT_EQ(runtime.versionFolder(), folder);
  EXPECT_TRUE(std::filesystem::exists(folder / L"EBWebView\\x64\\EmbeddedBrowserWebView.dll"));
  EXPECT_EQ(L"139.0.3405.78", ReadRegistryText(FakeRuntime::kClientsKey, L"pv"));

  // Loaded straight from the fake runtime's path, as the locator would after reading the registry.
  HMODULE library = LoadLibraryW(runtime.libraryPath().c_str());
  ASSERT_NE(nullptr, library);
  auto create = LookUpExport<CreateWebViewEnvironmentWithOptionsInternalFunction>(library, kCreateEnvironmentExportName);
  auto canUnload = LookUpExport<DllCanUnloadNowFunction>(library, kCanUnloadExportName);
  auto getControl = LookUpExport<GetStandinControlFunction>(library, kStandinControlExportName);
  ASSERT_TRUE(create && canUnload && getControl);
  // No creation call has been made yet, so nothing holds the library.
  EXPECT_EQ(S_OK, canUnload());

  {
    // The locator asks right after the creation call whether it may free the
    // library: not while the answer is still to come, and that answer never
    // arrives inside the call.
    HRESULT answered = E_PENDING;
    ComPtr<ICoreWebView2Environment> environment;
    auto handler = MakeCallback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [&](HRESULT result, ICoreWebView2Environment* created) {
          answered = result;
          environment = ComPtr<ICoreWebView2Environment>(created);
          return S_OK;
        });
    // The call itself succeeds at once while the handler has not run, so the E_PENDING sentinel is
    // still in place.
    ASSERT_EQ(S_OK, create(TRUE, TRUE, scratch.str().c_str(), nullptr, handler.get()));
    EXPECT_EQ(E_PENDING, answered);
    // S_FALSE because a completion is still owed to the handler.
    EXPECT_EQ(S_FALSE, canUnload());
    // The completion only arrives while messages are being pumped here.
    ASSERT_TRUE(PumpUntil([&] { return answered != E_PENDING; }));
    EXPECT_EQ(S_OK, answered);
    EXPECT_TRUE(environment);
  }

  {
    // A second environment is created here, which is why the record lists "environment" twice.
    BrowserSession session(create, scratch.str());
    ASSERT_TRUE(session.ready());
    EXPECT_EQ(S_FALSE, canUnload());
    // The filter call with request source kinds needs this later interface; the base ICoreWebView2
    // lacks it.
    auto webView = session.webView.query<ICoreWebView2_22>();
    ASSERT_TRUE(webView);

    int requests = 0;
    EventRegistrationToken token{};
    auto answer = MakeCallback<ICoreWebView2WebResourceRequestedEventHandler>(
        [&](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
          ++requests;
          ComPtr<ICoreWebView2WebResourceRequest> request;
          args->get_Request(request.put());
          LPWSTR uri = nullptr;
          request->get_Uri(&uri);
          EXPECT_EQ(L"file:///index.html", TakeString(uri));
          auto response = MakeResponse(session.environment.get(), kPage, 200, L"OK",
                                       L"Content-Type: text/html; charset=utf-8");
          return args->put_Response(response.get());
        });
    ASSERT_EQ(S_OK, webView->add_WebResourceRequested(answer.get(), &token));
    // Without a matching filter the WebResourceRequested event is not raised, and requests would
    // stay at zero.
    ASSERT_EQ(S_OK, webView->AddWebResourceRequestedFilterWithRequestSourceKinds(
                        L"file:///*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL,
                        COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL));

    auto completed = session.NavigateAndWait(L"file:///index.html");
    ASSERT_TRUE(completed);
    // Exactly one request: the navigation itself, with no sub-resources in kPage.
    EXPECT_EQ(1, requests);
    BOOL success = FALSE;
    completed->get_IsSuccess(&success);
    EXPECT_TRUE(success);
    int status = 0;
    completed.query<ICoreWebView2NavigationCompletedEventArgs2>()->get_HttpStatusCode(&status);
    EXPECT_EQ(200, status);
    LPWSTR title = nullptr;
    webView->get_DocumentTitle(&title);
    EXPECT_EQ(L"Greeting", TakeString(title));

    // The answer the engine kept, read back through the control.
    ComPtr<IQuillhavenStandinControl> control;
    // The control is reached through its own export, not through the environment or the web view.
    ASSERT_EQ(S_OK, getControl(control.put()));
    LPWSTR stateText = nullptr;
    ASSERT_EQ(S_OK, control->GetState(-1, &stateText));
    rapidjson::Document state;
    state.Parse(WideToUtf8(TakeString(stateText)).c_str());
    ASSERT_TRUE(state.IsObject());
    // answers[0] is the response the host's handler put, as the engine stored it, with the header
    // line split into a headers object.
    const rapidjson::Value& kept = state["answers"][0];
    EXPECT_EQ("host", Member(kept, "source"));
    EXPECT_EQ("200", Member(kept, "status"));
    EXPECT_EQ(kPage, Member(kept, "body"));
    EXPECT_EQ("text/html; charset=utf-8", Member(kept["headers"], "Content-Type"));
    // Removed while the session still exists, so the token refers to a live web view.
    webView->remove_WebResourceRequested(token);
  }

  // Everything released: the library may go once its window has been retired.
  EXPECT_TRUE(PumpUntil([&] { return canUnload() == S_OK; }));
  FreeLibrary(library);

  std::vector<std::string> events;
  const rapidjson::Value* resource = nullptr;
  auto lines = ReadRecord(record);
  for (const auto& line : lines) {
    events.push_back(Member(line, "event"));
    // Points into lines, which lives to the end of the test; if there were several "resource"
    // events, the last one wins.
    if (events.back() == "resource") resource = &line;
  }
  // Order traced: one "environment" per creation call (the explicit call and the session), then
  // the controller, the filter, the navigation with its one resource, and "close" once the session
  // is torn down.
  EXPECT_EQ((std::vector<std::string>{"environment", "environment", "controller", "filter", "navigate", "resource",
                                      "documentCreated", "navigationCompleted", "close"}),
            events);
  ASSERT_NE(nullptr, resource);
  EXPECT_EQ("file:///index.html", Member(*resource, "uri"));
  EXPECT_EQ("200", Member(*resource, "status"));
  EXPECT_EQ("text/html; charset=utf-8", Member(*resource, "contentType"));
  // sizeof counts the terminating NUL, so one is taken off to get the byte count of the body.
  EXPECT_EQ(std::to_string(sizeof(kPage) - 1), Member(*resource, "length"));
  EXPECT_EQ(kPageSha256, Member(*resource, "sha256"));
}

// A whole-program test cannot reach the control before the host's first call:
// the limits come through the environment and hold from the library's load on.
TEST(StandinLibrary, AppliesTheLimitsFromTheEnvironmentWhenItLoads) {
  ScratchFolder scratch;
  std::filesystem::path record = scratch.path() / L"record.jsonl";
  ScopedEnvironment recordVariable(L"QUILLHAVEN_STANDIN_RECORD", record.c_str());
  // Only well-formed, applicable entries become limits: the record below shows none for the
  // controller cap of 0, the ExecuteScript delay of "soon" or the Print delay.
  ScopedEnvironment limitsVariable(
      L"QUILLHAVEN_STANDIN_LIMITS",
      LR"({"versionCaps": {"ICoreWebView2": 3, "ICoreWebView2Controller": 0},
           "refuse": ["ICoreWebView2_2"],
           "completionDelayMs": {"CreateCoreWebView2Environment": 1500, "ExecuteScript": "soon", "Print": 100},
           "loadDelayMs": 250})");
  FakeRuntime runtime;

  HMODULE library = LoadLibraryW(runtime.libraryPath().c_str());
  ASSERT_NE(nullptr, library);
  auto create = LookUpExport<CreateWebViewEnvironmentWithOptionsInternalFunction>(library, kCreateEnvironmentExportName);
  auto canUnload = LookUpExport<DllCanUnloadNowFunction>(library, kCanUnloadExportName);
  ASSERT_TRUE(create && canUnload);

  {
    // The environment comes late, not at once, and yet it comes.
    ULONGLONG started = GetTickCount64();
    BrowserSession session(create, scratch.str());
    ASSERT_TRUE(session.ready());
    // 1400 rather than 1500 leaves room for the coarse resolution of the tick count.
    EXPECT_GE(GetTickCount64() - started, 1400u);

    // Refused even though it lies under the version cap of 3.
    EXPECT_FALSE(session.webView.query<ICoreWebView2_2>());
    // Version 3 is the cap, so it is still served, while 4 lies above it.
    EXPECT_TRUE(session.webView.query<ICoreWebView2_3>());
    EXPECT_FALSE(session.webView.query<ICoreWebView2_4>());
    // A cap that is no version caps nothing.
    EXPECT_TRUE(session.controller.query<ICoreWebView2Controller4>());
  }
  EXPECT_TRUE(PumpUntil([&] { return canUnload() == S_OK; }));
  FreeLibrary(library);

  std::vector<std::string> limits;
  for (const auto& line : ReadRecord(record)) {
    if (Member(line, "event") != "limit") continue;
    limits.push_back(Member(line, "kind") + " " + Member(line, "name") + " " + Member(line, "value"));
  }
  // A refusal has no value, so it is recorded as "<missing>"; the load delay is recorded under the
  // NavigationCompleted name.
  EXPECT_EQ((std::vector<std::string>{"versionCap ICoreWebView2 3", "refuse ICoreWebView2_2 <missing>",
                                      "completionDelayMs CreateCoreWebView2Environment 1500",
                                      "loadDelayMs NavigationCompleted 250"}),
            limits);
}

}  // namespace
}  // namespace qh::test
