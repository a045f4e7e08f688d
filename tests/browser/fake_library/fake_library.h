#pragma once
#include <windows.h>

// The test library doubles as a scripted engine library: tests copy it into a
// fake runtime folder, load it there and tell it how to answer environment
// requests; the locator then loads the same module from the same path.
struct FakeEngineAnswer {
  HRESULT returned;     // what the creation call itself answers
  HRESULT completion;   // what the completion handler hears (when `returned` succeeded)
  void* environment;    // handed to the completion handler as the environment
};

// What the last creation call received.
struct FakeEngineCall {
  BOOL checkRuntime;
  BOOL explicitFolder;
  wchar_t userDataFolder[MAX_PATH];
  wchar_t additionalBrowserArguments[1024];
  BOOL hadOptions;
  UINT32 schemeRegistrations;
};

using FakeEngineScriptFunction = void (*)(const FakeEngineAnswer* answers, int count);
using FakeEngineCallsFunction = int (*)(FakeEngineCall* last);
inline constexpr char kFakeEngineScriptExport[] = "FakeEngineScript";
inline constexpr char kFakeEngineCallsExport[] = "FakeEngineCalls";
