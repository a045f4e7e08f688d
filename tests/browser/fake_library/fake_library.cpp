/*
 * Scripts the engine library's creation export. FakeEngineScript stores the answers and resets the
 * call count and last-call record. Each creation call takes the next scripted answer, or E_FAIL
 * for both codes once the script is used up. It records its arguments, the options' extra browser
 * arguments and the custom scheme count, then completes through the handler inside the call only
 * when its returned code succeeded. This state lives in module globals shared by everyone who
 * loads the same module.
 */
#include "fake_library.h"

#include <cwchar>
#include <vector>

#include "common/co_task_string.h"
#include "common/com_ptr.h"
#include "engine_api/engine_api.h"

// Answers environment requests the way the test scripted them, completing
// inside the call (the locator does not mind either way).

namespace {

std::vector<FakeEngineAnswer> gAnswers;
int gCalls = 0;
FakeEngineCall gLast{};

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" __declspec(dllexport) void FakeEngineScript(const FakeEngineAnswer* answers, int count) {
  gAnswers.assign(answers, answers + count);
  gCalls = 0;
  gLast = {};
}

extern "C" __declspec(dllexport) int FakeEngineCalls(FakeEngineCall* last) {
  if (last) *last = gLast;
  return gCalls;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    BOOL checkRuntime, BOOL explicitFolder, LPCWSTR userDataFolder, IUnknown* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  FakeEngineAnswer answer =
      gCalls < static_cast<int>(gAnswers.size()) ? gAnswers[gCalls] : FakeEngineAnswer{E_FAIL, E_FAIL, nullptr};
  ++gCalls;
  gLast = {};
  gLast.checkRuntime = checkRuntime;
  gLast.explicitFolder = explicitFolder;
  // gLast was just zeroed and at most MAX_PATH - 1 characters are copied, so the last element
  // stays zero and the text is terminated. The same holds for the 1023 of 1024 below.
  wcsncpy(gLast.userDataFolder, userDataFolder ? userDataFolder : L"(null)", MAX_PATH - 1);
  gLast.hadOptions = environmentOptions != nullptr;
  qh::ComPtr<ICoreWebView2EnvironmentOptions> options;
  if (environmentOptions &&
      SUCCEEDED(environmentOptions->QueryInterface(__uuidof(ICoreWebView2EnvironmentOptions),
                                                   options.put_void()))) {
    qh::CoTaskString arguments;
    options->get_AdditionalBrowserArguments(arguments.put());
    wcsncpy(gLast.additionalBrowserArguments, arguments ? arguments.get() : L"", 1023);
  }
  qh::ComPtr<ICoreWebView2EnvironmentOptions4> schemes;
  if (environmentOptions &&
      SUCCEEDED(environmentOptions->QueryInterface(__uuidof(ICoreWebView2EnvironmentOptions4),
                                                   schemes.put_void()))) {
    ICoreWebView2CustomSchemeRegistration** registrations = nullptr;
    // Only the count is kept: each returned registration is released and the array freed with
    // CoTaskMemFree.
    schemes->GetCustomSchemeRegistrations(&gLast.schemeRegistrations, &registrations);
    for (UINT32 i = 0; i < gLast.schemeRegistrations; ++i) registrations[i]->Release();
    CoTaskMemFree(registrations);
  }
  // A failed returned code skips the handler entirely, so completion is heard only on a successful
  // return.
  if (FAILED(answer.returned)) return answer.returned;
  handler->Invoke(answer.completion, static_cast<ICoreWebView2Environment*>(answer.environment));
  return answer.returned;
}

// The test holds its own reference, so the locator may let go right away.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_OK; }
