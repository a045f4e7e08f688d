/*
 * Stands in for the vendor loader library's creation entry points. A request is packed into
 * TWebView2EnvironmentParams, adjusted or refused by ReadEnvironmentOverrides, and sent with a
 * retry handler around the caller's handler. TryCreateEnvironment resolves the named runtime
 * folder or searches the installed runtimes, loads that engine library by full path and calls its
 * creation export. The engine later answers the retry handler: a first failure repeats the same
 * attempt once, and any other answer is passed to the caller's handler. The version query is not
 * implemented and reports E_NOTIMPL.
 */
#include "browser/loader/runtime_locator.h"

#include "common/com_object.h"
#include "browser/routines.h"

namespace qh {
namespace {

// aFirstFlag is always TRUE from TryCreateEnvironment. The library is freed after the call only
// when its own unload export answers S_OK.
HRESULT LoadAndCreateEnvironment(const wvstring& aLibraryPath, BOOL aFirstFlag, bool aExplicitFolder,
                                 LPCWSTR aUserDataFolder, IUnknown* aOptions,
                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* aHandler) {
  HMODULE library = LoadLibraryByFullPath(aLibraryPath);
  if (!library) return LastErrorAsHResult();
  auto create = LookUpExport<CreateWebViewEnvironmentWithOptionsInternalFunction>(
      library, kCreateEnvironmentExportName);
  if (!create) return LastErrorAsHResult();  // the library stays loaded
  auto canUnload = LookUpExport<DllCanUnloadNowFunction>(library, kCanUnloadExportName);
  // This result only says whether the request was accepted; the environment itself arrives later
  // through aHandler.
  HRESULT result = create(aFirstFlag, aExplicitFolder ? TRUE : FALSE, aUserDataFolder, aOptions, aHandler);
  if (canUnload && canUnload() == S_OK) FreeLibrary(library);
  return result;
}

// Hears the engine's answer to a creation attempt. A first failure is tried once
// more with the same request (the runtime is searched again); the caller's
// handler hears exactly one answer.
class TEnvironmentCreatedRetryHandler final
    : public TWVInterfacedObject<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> {
public:
  // CreateEnvironmentInternal passes 1 as the retry count. A first failure lowers it to 0, so the
  // second answer goes straight to the caller's handler.
  TEnvironmentCreatedRetryHandler(
      TWebView2EnvironmentParams aParams,
      ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* aOriginalHandler, int32_t aRetries)
      : mEnvironmentParams(std::move(aParams)),
        mOriginalHandler(aOriginalHandler),
        mRetries(aRetries) {}

  HRESULT STDMETHODCALLTYPE Invoke(HRESULT aErrorCode, ICoreWebView2Environment* aEnvironment) override {
    try {
      // Trace: a first failure with mRetries 1 sets it to 0 and repeats the attempt with this
      // handler. If that attempt is refused at once, the caller hears the refusal code here.
      if (FAILED(aErrorCode) && mRetries > 0) {
        --mRetries;
        HRESULT retry = TryCreateEnvironment(mEnvironmentParams, this);
        if (FAILED(retry)) mOriginalHandler->Invoke(retry, nullptr);
      } else if (aEnvironment) {
        // A success is always reported as S_OK along with the environment.
        mOriginalHandler->Invoke(S_OK, aEnvironment);
      } else {
        // This covers a failure with no retries left, or an answer without an environment; the
        // engine's code is passed on unchanged.
        mOriginalHandler->Invoke(aErrorCode, nullptr);
      }
    } catch (...) {
      // Nothing may travel back into the engine's call.
      LogWrapperException(L"TEnvironmentCreatedRetryHandler.Invoke");
    }
    // The engine always gets S_OK, whatever the caller's handler returned.
    return S_OK;
  }

private:
  TWebView2EnvironmentParams mEnvironmentParams;
  // Holding the caller's handler here keeps it alive until the retry handler is released.
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> mOriginalHandler;
  int32_t mRetries;
};

}  // namespace

HRESULT TryCreateEnvironment(const TWebView2EnvironmentParams& aParams,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* aHandler) {
  wvstring libraryPath;
  // A non-empty folder means the runtime is taken from there. Otherwise the installed runtimes are
  // searched and the version and channel found are discarded.
  bool explicitFolder = !aParams.embeddedEdgeSubFolder.empty();
  HRESULT result;
  if (explicitFolder) {
    result = ResolveExplicitRuntimeFolder(aParams.embeddedEdgeSubFolder, libraryPath);
  } else {
    wvstring version;
    wvstring channelName;
    result = SearchInstalledRuntime(libraryPath, aParams.releaseChannelPreference, version, channelName);
  }
  // A folder or search failure is returned at once, and no handler is called for it.
  if (FAILED(result)) return result;
  return LoadAndCreateEnvironment(libraryPath, TRUE, explicitFolder, aParams.userDataDir.c_str(),
                                  aParams.environmentOptions.get(), aHandler);
}

HRESULT STDMETHODCALLTYPE CreateEnvironmentInternal(
    LPCWSTR aBrowserExecutableFolder, LPCWSTR aUserDataFolder,
    ICoreWebView2EnvironmentOptions* aEnvironmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* aHandler) {
  // A null handler is rejected before any search or loading happens.
  if (!aHandler) return E_POINTER;
  return WithExceptionGuard(L"CreateEnvironmentInternal", E_UNEXPECTED, [&] {
    TWebView2EnvironmentParams params;
    params.embeddedEdgeSubFolder = aBrowserExecutableFolder ? aBrowserExecutableFolder : L"";
    params.userDataDir = aUserDataFolder ? aUserDataFolder : L"";
    params.environmentOptions = ComPtr<ICoreWebView2EnvironmentOptions>(aEnvironmentOptions);
    // The built-in locator always searches with the stable preference.
    params.releaseChannelPreference = kStable;
    // Overrides may replace the folder and the user-data folder before the search, or refuse the
    // whole request.
    if (HRESULT refused = ReadEnvironmentOverrides(params.embeddedEdgeSubFolder, params.userDataDir);
        FAILED(refused))
      return refused;
    auto retry = MakeComObject<TEnvironmentCreatedRetryHandler>(params, aHandler, 1);
    return TryCreateEnvironment(params, retry.get());
  });
}

HRESULT STDMETHODCALLTYPE CreateEnvironmentWithoutOptionsInternal(
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* aHandler) {
  return CreateEnvironmentInternal(nullptr, nullptr, nullptr, aHandler);
}

HRESULT STDMETHODCALLTYPE GetAvailableVersionWithOptionsInternal(LPCWSTR,
                                                                 ICoreWebView2EnvironmentOptions*,
                                                                 LPWSTR* aVersionInfo) {
  if (aVersionInfo) *aVersionInfo = nullptr;
  return E_NOTIMPL;
}

}  // namespace qh
