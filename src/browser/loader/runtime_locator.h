#pragma once
#include <windows.h>

#include "browser/loader/runtime_search.h"
#include "browser/types.h"
#include "common/com_ptr.h"
#include "engine_api/engine_api.h"

namespace qh {

// What one environment request asks for, kept by the retry handler so that a
// failed creation can be tried once more exactly as it was asked.
struct TWebView2EnvironmentParams {
  wvstring embeddedEdgeSubFolder;  // the runtime folder named explicitly, else empty
  wvstring userDataDir;
  ComPtr<ICoreWebView2EnvironmentOptions> environmentOptions;
  TWebView2ReleaseChannelPreference releaseChannelPreference = kStable;
};

// The built-in locator's entry points: they find the runtime (or take the folder
// named), load its engine library directly and start the environment there.
HRESULT STDMETHODCALLTYPE CreateEnvironmentInternal(
    LPCWSTR aBrowserExecutableFolder, LPCWSTR aUserDataFolder,
    ICoreWebView2EnvironmentOptions* aEnvironmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* aHandler);
HRESULT STDMETHODCALLTYPE CreateEnvironmentWithoutOptionsInternal(
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* aHandler);
HRESULT STDMETHODCALLTYPE GetAvailableVersionWithOptionsInternal(
    LPCWSTR aBrowserExecutableFolder, ICoreWebView2EnvironmentOptions* aEnvironmentOptions,
    LPWSTR* aVersionInfo);

// One creation attempt: resolve or search the runtime, then load and call it.
HRESULT TryCreateEnvironment(const TWebView2EnvironmentParams& aParams,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* aHandler);

}  // namespace qh
