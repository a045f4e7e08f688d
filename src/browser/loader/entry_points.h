#pragma once
#include <windows.h>

#include "engine_api/engine_api.h"

namespace qh {

// The five engine entry points, named after the vendor loader library's exports.
// One set for the whole process: bound either to that library or to the
// built-in locator, during start-up only.
struct TWVEntryPoints {
  HRESULT(STDMETHODCALLTYPE* CreateCoreWebView2EnvironmentWithOptions)(
      LPCWSTR browserExecutableFolder, LPCWSTR userDataFolder,
      ICoreWebView2EnvironmentOptions* environmentOptions,
      ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) = nullptr;
  HRESULT(STDMETHODCALLTYPE* CreateCoreWebView2Environment)(
      ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) = nullptr;
  HRESULT(STDMETHODCALLTYPE* GetAvailableCoreWebView2BrowserVersionString)(
      LPCWSTR browserExecutableFolder, LPWSTR* versionInfo) = nullptr;
  HRESULT(STDMETHODCALLTYPE* GetAvailableCoreWebView2BrowserVersionStringWithOptions)(
      LPCWSTR browserExecutableFolder, ICoreWebView2EnvironmentOptions* environmentOptions,
      LPWSTR* versionInfo) = nullptr;
  HRESULT(STDMETHODCALLTYPE* CompareBrowserVersions)(LPCWSTR version1, LPCWSTR version2,
                                                     int* result) = nullptr;
};

extern TWVEntryPoints WebView2EntryPoints;

}  // namespace qh
