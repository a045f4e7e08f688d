#pragma once
// The exports of the engine library "EmbeddedBrowserWebView.dll" that the runtime
// locator calls after loading it from the runtime folder.
#include "engine_api/forward.h"

// Starts creating an environment and answers at once; the environment (or the
// failure) reaches `handler` later through the caller's message loop.
//   checkRuntime        the locator always passes 1
//   explicitFolder      TRUE when the runtime folder was named rather than searched
//   userDataFolder      may be empty or null (the engine then picks its own)
//   environmentOptions  the host's ICoreWebView2EnvironmentOptions object, or null
using CreateWebViewEnvironmentWithOptionsInternalFunction =
    HRESULT(STDAPICALLTYPE*)(BOOL checkRuntime, BOOL explicitFolder, LPCWSTR userDataFolder,
                             IUnknown* environmentOptions,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// S_OK when no object of the library is alive any more, S_FALSE otherwise.
using DllCanUnloadNowFunction = HRESULT(STDAPICALLTYPE*)();

inline constexpr char kCreateEnvironmentExportName[] = "CreateWebViewEnvironmentWithOptionsInternal";
inline constexpr char kCanUnloadExportName[] = "DllCanUnloadNow";
inline constexpr wchar_t kEngineLibraryName[] = L"EmbeddedBrowserWebView.dll";

// An export of a loaded library as the function type the caller knows it by;
// null when the library lacks it.
template <class Function>
Function LookUpExport(HMODULE library, const char* name) {
  // Through the generic function type, which converts to any other without a warning.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}
