/*
 * Brings up the embedded browser in a fixed chain: optional COM initialization on this thread,
 * file checks, library load, entry-point binding, a runtime version check, then asynchronous
 * environment creation. Each step returns false to stop the chain. WebView2EntryPoints is
 * process-wide and is filled either with the built-in locator's functions or with the loaded
 * library's exports; later version queries and environment creation go through it. FStatus moves
 * from imported to initialized or error, and EnvironmentCompleted, called back by the completion
 * handler, ends the chain.
 */
#include <objbase.h>

#include <array>

#include "browser/handlers.h"
#include "browser/loader/entry_points.h"
#include "browser/loader/error_texts.h"
#include "browser/loader/loader.h"
#include "browser/loader/runtime_locator.h"
#include "browser/wrappers/environment.h"
#include "common/co_task_string.h"

namespace qh {

// Process-wide table of the engine's entry points, written only by LoadLibProcedures and read by
// every later call here.
TWVEntryPoints WebView2EntryPoints;

namespace {

struct CoInitializeFailure {
  HRESULT code;
  const wchar_t* text;
};

// Log texts for known CoInitializeEx failures; any other code gets the generic text.
constexpr CoInitializeFailure kCoInitializeFailures[] = {
    {E_UNEXPECTED, L"Unexpected CoInitializeEx failure."},
    {RPC_E_CHANGED_MODE,
     L"A previous call to CoInitializeEx specified an incompatible concurrency model for this thread."},
    {E_OUTOFMEMORY, L"CoInitializeEx failed to allocate necessary memory."},
    {E_INVALIDARG, L"CoInitializeEx failed. One or more arguments are not valid."},
};

const wchar_t* CoInitializeFailureText(HRESULT code) {
  for (const CoInitializeFailure& failure : kCoInitializeFailures)
    if (failure.code == code) return failure.text;
  return L"Unknown CoInitializeEx failure.";
}

}  // namespace

bool TWVLoader::StartWebView2() {
  // Runs once per loader: FLocalCOMInitMade is set on S_OK and also on S_FALSE, which means COM
  // was already initialized on this thread.
  if (InitCOMLibrary && !FLocalCOMInitMade) {
    HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (result == S_OK || result == S_FALSE) {
      FLocalCOMInitMade = true;
    } else {
      // The status stays as it was: nothing of the engine was touched.
      AppendErrorLog(CoInitializeFailureText(result));
      ShowErrorDlg(ErrorMessage());
      return false;
    }
  }
  // && short-circuits, so each step runs only after the previous one succeeded. Environment
  // creation relies on the entry points and on the wvlsImported status set by LoadLibProcedures.
  return PerformFileChecks() && LoadWebView2Library() && LoadLibProcedures() &&
         CheckRuntimeVersion() && CreateEnvironment();
}

bool TWVLoader::LoadLibProcedures() {
  return WithExceptionGuard(L"TWVLoader.LoadLibProcedures", false, [&] {
    // The built-in locator needs no library handle; its entry points are this program's own
    // functions.
    if (UseInternalLoader) {
      WebView2EntryPoints.CreateCoreWebView2EnvironmentWithOptions = CreateEnvironmentInternal;
      WebView2EntryPoints.CreateCoreWebView2Environment = CreateEnvironmentWithoutOptionsInternal;
      WebView2EntryPoints.GetAvailableCoreWebView2BrowserVersionString = GetAvailableVersionInternal;
      WebView2EntryPoints.GetAvailableCoreWebView2BrowserVersionStringWithOptions =
          GetAvailableVersionWithOptionsInternal;
      WebView2EntryPoints.CompareBrowserVersions = CompareVersionsInternal;
      FStatus = wvlsImported;
      return true;
    }
    if (!FLibHandle) return false;
    // Looks the export up by name, casts it to the field's own pointer type, and reports whether
    // it was found.
    auto bind = [this](auto& entryPoint, const char* name) {
      entryPoint = LookUpExport<std::remove_reference_t<decltype(entryPoint)>>(FLibHandle, name);
      return entryPoint != nullptr;
    };
    // Filled locally and copied to the global table only when all five exports resolve, so a
    // partial failure leaves the previous entry points untouched.
    TWVEntryPoints found;
    bool complete =
        bind(found.CreateCoreWebView2EnvironmentWithOptions, "CreateCoreWebView2EnvironmentWithOptions") &&
        bind(found.CreateCoreWebView2Environment, "CreateCoreWebView2Environment") &&
        bind(found.GetAvailableCoreWebView2BrowserVersionString,
             "GetAvailableCoreWebView2BrowserVersionString") &&
        bind(found.GetAvailableCoreWebView2BrowserVersionStringWithOptions,
             "GetAvailableCoreWebView2BrowserVersionStringWithOptions") &&
        bind(found.CompareBrowserVersions, "CompareBrowserVersions");
    if (!complete) {
      Fail({L"There was a problem loading the library procedures"});
      return false;
    }
    WebView2EntryPoints = found;
    FStatus = wvlsImported;
    return true;
  });
}

bool TWVLoader::CompareVersions(const wvstring& aVersion1, const wvstring& aVersion2,
                                int32_t& aCompRslt) const {
  aCompRslt = 0;
  // Only available once entry points are bound; with the built-in locator this goes to
  // CompareVersionsInternal, which fails on texts that do not parse.
  if ((FStatus != wvlsImported && FStatus != wvlsInitialized) ||
      !WebView2EntryPoints.CompareBrowserVersions)
    return false;
  int result = 0;
  if (FAILED(WebView2EntryPoints.CompareBrowserVersions(aVersion1.c_str(), aVersion2.c_str(), &result)))
    return false;
  aCompRslt = result;
  return true;
}

bool TWVLoader::CheckRuntimeVersion() {
  bool recentEnough;
  // With an explicit folder, the executable's file version is compared lexicographically, as four
  // 16-bit parts, against the same numbers ExpectedRuntimeVersion joins. Otherwise the installed
  // version text goes through the bound CompareBrowserVersions.
  if (!BrowserExecPath.empty()) {
    uint16_t major = 0, minor = 0, release = 0, build = 0;
    recentEnough = GetFileVersion(IncludeTrailingPathDelimiter(BrowserExecPath) + L"msedgewebview2.exe",
                                  major, minor, release, build) &&
                   std::array{major, minor, release, build} >=
                       std::array<uint16_t, 4>{139, 0, 3405, 78};
  } else {
    int32_t comparison = 0;
    recentEnough = CompareVersions(InstalledRuntimeVersion(), ExpectedRuntimeVersion(), comparison) &&
                   comparison >= 0;
  }
  if (recentEnough) return true;
  AppendErrorLog(
      L"The WebView Runtime version is older than expected! Some Marrowvane features won't work.");
  // The warning is logged either way; with AllowOldRuntime, FStatus stays wvlsImported so
  // CreateEnvironment still runs.
  if (AllowOldRuntime) return true;
  FStatus = wvlsError;
  return false;
}

// AvailableBrowserVersionWithOptions passes an empty scheme list; CreateEnvironment passes the
// schemes gathered by DoGetCustomSchemes.
ComPtr<TCoreWebView2EnvironmentOptions> TWVLoader::MakeEnvironmentOptions(
    const TWVCustomSchemeRegistrationArray& aCustomSchemeRegistrations) const {
  return MakeComObject<TCoreWebView2EnvironmentOptions>(
      CustomCommandLineSwitches(), Language, TargetCompatibleBrowserVersion,
      AllowSingleSignOnUsingOSPrimaryAccount, ExclusiveUserDataFolderAccess,
      CustomCrashReportingEnabled, aCustomSchemeRegistrations, EnableTrackingPrevention,
      AreBrowserExtensionsEnabled, ChannelSearchKind, ReleaseChannels, ScrollBarStyle);
}

bool TWVLoader::CreateEnvironment() {
  // Runs only straight after importing and only while no environment is initialized; otherwise it
  // returns false without logging.
  if (FStatus != wvlsImported || InitializedEnvironment() ||
      !WebView2EntryPoints.CreateCoreWebView2EnvironmentWithOptions)
    return false;
  TWVCustomSchemeRegistrationArray registrations;
  DoGetCustomSchemes(registrations);
  auto handler =
      MakeComObject<TCoreWebView2EnvironmentCompletedHandler>(static_cast<IWVLoaderEvents*>(this));
  ComPtr<TCoreWebView2EnvironmentOptions> options = MakeEnvironmentOptions(registrations);
  // Success here only means creation started; its outcome arrives later through
  // EnvironmentCompleted.
  HRESULT result = WebView2EntryPoints.CreateCoreWebView2EnvironmentWithOptions(
      BrowserExecPath.c_str(), UserDataFolder.c_str(), options.get(), handler.get());
  if (SUCCEEDED(result)) return true;
  FError = result;
  Fail({L"There was an error creating the browser environment. (1)", ErrorCodeLine(result),
        EnvironmentErrorText(result)});
  return false;
}

// Always answers S_OK to the engine. The outcome is kept in FStatus and FError and announced
// through DoEnvironmentCreated or DoInitializationError.
HRESULT TWVLoader::EnvironmentCompleted(HRESULT aErrorCode, ICoreWebView2Environment* aEnvironment) {
  if (SUCCEEDED(aErrorCode) && aEnvironment) {
    // The previous wrapper is released before the new one is made.
    FCoreWebView2Environment.reset();
    FCoreWebView2Environment = std::make_unique<TCoreWebView2Environment>(aEnvironment);
    FCoreWebView2Environment->AddAllLoaderEvents(this);
    FStatus = wvlsInitialized;
    DoEnvironmentCreated();
  } else {
    FStatus = wvlsError;
    FError = aErrorCode;
    AppendErrorLog(L"There was a problem initializing the browser environment.");
    AppendErrorLog(ErrorCodeLine(aErrorCode));
    AppendErrorLog(EnvironmentErrorText(aErrorCode));
    DoInitializationError();
  }
  return S_OK;
}

// Any failure yields an empty text; CoTaskString owns the buffer the entry point fills.
wvstring TWVLoader::AvailableBrowserVersion() const {
  if (!Initialized() || !WebView2EntryPoints.GetAvailableCoreWebView2BrowserVersionString) return {};
  CoTaskString version;
  if (FAILED(WebView2EntryPoints.GetAvailableCoreWebView2BrowserVersionString(BrowserExecPath.c_str(),
                                                                              version.put())))
    return {};
  return version.str();
}

wvstring TWVLoader::AvailableBrowserVersionWithOptions() const {
  if (!Initialized() || !WebView2EntryPoints.GetAvailableCoreWebView2BrowserVersionStringWithOptions)
    return {};
  ComPtr<TCoreWebView2EnvironmentOptions> options = MakeEnvironmentOptions({});
  CoTaskString version;
  if (FAILED(WebView2EntryPoints.GetAvailableCoreWebView2BrowserVersionStringWithOptions(
          BrowserExecPath.c_str(), options.get(), version.put())))
    return {};
  return version.str();
}

}  // namespace qh
