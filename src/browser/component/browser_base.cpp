/*
 * Creates one embedded browser in asynchronous stages: an environment (the loader's, one passed
 * in, or a new one), then a windowed or composition controller, then the web view with its
 * settings, profile, print and find options. Each stage's engine callback arrives through the
 * IWVBrowserEvents handlers, wraps what came, fires the matching Do trigger and starts the next
 * stage. A failing stage reports through DoInitializationError with a three-line text and stops
 * the chain. Once the wrappers exist, DoAfterCreated runs and the navigation to DefaultURL starts,
 * or is held until pending document scripts complete or a deadline passes.
 */
#include "browser/component/browser_base.h"

#include "browser/loader/app_model.h"
#include "browser/loader/entry_points.h"
#include "browser/loader/error_texts.h"
#include "browser/loader/loader.h"
#include "browser/routines.h"
#include "browser/wrappers/controller_options.h"
#include "common/log.h"

namespace qh {
namespace {

const wvstring kCrLf = L"\r\n";

// Joins three lines with CRLF: the stage text, the line ErrorCodeLine builds for the code, and the
// explanation.
wvstring StageError(const wchar_t* aText, HRESULT aErrorCode, const wvstring& aExplanation) {
  return aText + kCrLf + ErrorCodeLine(aErrorCode) + kCrLf + aExplanation;
}

// One reference kept by the component, the object's own released.
template <class Handler, class Interface>
void MakePersistent(ComPtr<Interface>& aField, IWVBrowserEvents* aEvents) {
  aField = ComPtr<Interface>(MakeComObject<Handler>(aEvents).get());
}

// How long the start navigation waits for the document scripts' registration.
constexpr unsigned kDocumentScriptsWaitMs = 30000;

// False with no loader or with one not yet initialised; CreateBrowser then refuses to start.
bool LoaderReady() { return GlobalLoaderInstance && GlobalLoaderInstance->Initialized(); }

// The loader's shared environment when asked for and there is one; nil makes
// the browser create its own.
ICoreWebView2Environment* LoaderEnvironment(bool aUseDefaultEnvironment) {
  return aUseDefaultEnvironment && GlobalLoaderInstance ? GlobalLoaderInstance->Environment() : nullptr;
}

}  // namespace

// Makes the five profile completion handlers once, each pointing back at this component through
// its events interface; TargetCompatibleBrowserVersion starts at the runtime version the loader
// expects.
TWVBrowserBase::TWVBrowserBase(ui::Component* AOwner)
    : ui::Component(AOwner), TargetCompatibleBrowserVersion(ExpectedRuntimeVersion()) {
  IWVBrowserEvents* events = this;
  MakePersistent<TCoreWebView2ClearBrowsingDataCompletedHandler>(FClearBrowsingDataCompletedHandler, events);
  MakePersistent<TCoreWebView2SetPermissionStateCompletedHandler>(FSetPermissionStateCompletedHandler, events);
  MakePersistent<TCoreWebView2GetNonDefaultPermissionSettingsCompletedHandler>(FGetNonDefaultPermissionSettingsCompletedHandler, events);
  MakePersistent<TCoreWebView2ProfileAddBrowserExtensionCompletedHandler>(FProfileAddBrowserExtensionCompletedHandler, events);
  MakePersistent<TCoreWebView2ProfileGetBrowserExtensionsCompletedHandler>(FProfileGetBrowserExtensionsCompletedHandler, events);
}

TWVBrowserBase::~TWVBrowserBase() {
  // A completion or event arriving from now on finds nobody.
  FEventsLink.Link()->Clear();
  // Undoes the subclassing of all four child-window slots, so their messages stop being routed
  // through CompWndProc to this object.
  for (int i = 0; i < 4; ++i) Unsubclass(i);
  // Each wrapper removes its subscriptions as it goes; the field is empty
  // before the wrapper dies so nothing reaches a half-freed one.
  auto release = [](auto& field) {
    auto doomed = std::move(field);
    doomed.reset();
  };
  release(FCoreWebView2Profile);
  release(FCoreWebView2FindOptions);
  release(FCoreWebView2Find);
  release(FCoreWebView2PrintSettings);
  release(FCoreWebView2Settings);
  release(FCoreWebView2Environment);
  release(FCoreWebView2);
  release(FCoreWebView2Controller);
  release(FCoreWebView2CompositionController);
  FClearBrowsingDataCompletedHandler = nullptr;
  FSetPermissionStateCompletedHandler = nullptr;
  FGetNonDefaultPermissionSettingsCompletedHandler = nullptr;
  FProfileAddBrowserExtensionCompletedHandler = nullptr;
  FProfileGetBrowserExtensionsCompletedHandler = nullptr;
}

// Answers only IUnknown and IWVBrowserEvents, both with the same pointer; any other id clears
// *aObject and gives E_NOINTERFACE, and no reference is added since the counts are fixed.
HRESULT TWVBrowserBase::QueryInterface(REFIID aIID, void** aObject) {
  if (!aObject) return E_POINTER;
  if (aIID == __uuidof(IUnknown) || aIID == __uuidof(IWVBrowserEvents)) {
    *aObject = static_cast<IWVBrowserEvents*>(this);
    return S_OK;
  }
  *aObject = nullptr;
  return E_NOINTERFACE;
}

bool TWVBrowserBase::Initialized() const {
  // Environment, web view, settings and controller must all exist and report themselves
  // initialised; a windowless browser needs its composition controller as well.
  bool core = FCoreWebView2Environment && FCoreWebView2Environment->Initialized() && FCoreWebView2 &&
              FCoreWebView2->Initialized() && FCoreWebView2Settings && FCoreWebView2Settings->Initialized() &&
              FCoreWebView2Controller && FCoreWebView2Controller->Initialized();
  if (!core || !FUseCompositionController) return core;
  return FCoreWebView2CompositionController && FCoreWebView2CompositionController->Initialized();
}

bool TWVBrowserBase::CreateBrowser(HWND aHandle, bool aUseDefaultEnvironment) {
  return CreateBrowser(aHandle, LoaderEnvironment(aUseDefaultEnvironment));
}

bool TWVBrowserBase::CreateBrowser(HWND aHandle, ICoreWebView2Environment* aEnvironment) {
  // Refuses without firing an error when there is no parent window, the loader isn't ready, or a
  // browser already exists; true from here only means the request was accepted, the outcome comes
  // later through the completion handlers.
  if (!aHandle || !LoaderReady() || Initialized()) return false;
  FWindowParentHandle = aHandle;
  // Without an environment the chain starts one stage earlier and continues in
  // HandleEnvironmentCompleted.
  if (!aEnvironment) return CreateOwnEnvironment();
  UseEnvironment(aEnvironment);
  return CreateWindowedController();
}

bool TWVBrowserBase::CreateInvisibleBrowser(bool aUseDefaultEnvironment) {
  // HWND_MESSAGE parents the browser to a message-only window, so it is never shown.
  return CreateBrowser(HWND_MESSAGE, aUseDefaultEnvironment);
}

bool TWVBrowserBase::CreateInvisibleBrowser(ICoreWebView2Environment* aEnvironment) {
  return CreateBrowser(HWND_MESSAGE, aEnvironment);
}

bool TWVBrowserBase::CreateWindowlessBrowser(HWND aHandle, bool aUseDefaultEnvironment) {
  return CreateWindowlessBrowser(aHandle, LoaderEnvironment(aUseDefaultEnvironment));
}

bool TWVBrowserBase::CreateWindowlessBrowser(HWND aHandle, ICoreWebView2Environment* aEnvironment) {
  if (!aHandle || !LoaderReady() || Initialized()) return false;
  FWindowParentHandle = aHandle;
  // Set before any environment is made, so HandleEnvironmentCompleted, which runs later, also
  // takes the composition path.
  FUseCompositionController = true;
  if (!aEnvironment) return CreateOwnEnvironment();
  UseEnvironment(aEnvironment);
  // A given environment can be asked at once whether it can make a composition controller; without
  // that support the windowless request fails here.
  if (FCoreWebView2Environment->SupportsCompositionController()) return CreateCompositionController();
  DoInitializationError(E_FAIL, L"The environment doesn't support a composition controller.");
  return false;
}

void TWVBrowserBase::UseEnvironment(ICoreWebView2Environment* aEnvironment) {
  // The previous wrapper is destroyed before the new one is built, so two environment wrappers
  // never exist at once.
  FCoreWebView2Environment.reset();
  // Marks the environment as supplied rather than created here, so HandleControllerCompleted
  // leaves its events unsubscribed.
  FUseDefaultEnvironment = true;
  FCoreWebView2Environment = std::make_unique<TCoreWebView2Environment>(aEnvironment);
}

bool TWVBrowserBase::CreateOwnEnvironment() {
  // Each custom scheme the DoGetCustomSchemes trigger fills in becomes one registration object
  // passed in the options.
  TWVCustomSchemeRegistrationArray registrations;
  TWVCustomSchemeInfoArray schemes;
  DoGetCustomSchemes(schemes);
  for (const TWVCustomSchemeInfo& scheme : schemes)
    registrations.emplace_back(MakeComObject<TCoreWebView2CustomSchemeRegistration>(scheme).get());
  auto handler = MakeComObject<TCoreWebView2EnvironmentCompletedHandler>(static_cast<IWVBrowserEvents*>(this));
  auto options = MakeComObject<TCoreWebView2EnvironmentOptions>(
      AdditionalBrowserArguments, Language, TargetCompatibleBrowserVersion,
      AllowSingleSignOnUsingOSPrimaryAccount, ExclusiveUserDataFolderAccess, CustomCrashReportingEnabled,
      registrations, EnableTrackingPrevention, AreBrowserExtensionsEnabled, ChannelSearchKind,
      ReleaseChannels, ScrollBarStyle);
  HRESULT result = E_FAIL;
  // Stays E_FAIL when the loader found no creation entry point, so that case is reported like any
  // other failure.
  if (WebView2EntryPoints.CreateCoreWebView2EnvironmentWithOptions)
    result = WebView2EntryPoints.CreateCoreWebView2EnvironmentWithOptions(
        BrowserExecPath.c_str(), FUserDataFolder.c_str(), options.get(), handler.get());
  // Success only means the engine took the request; the environment itself arrives in
  // HandleEnvironmentCompleted.
  if (SUCCEEDED(result)) return true;
  DoInitializationError(result, StageError(L"There was an error creating the browser environment. (2)",
                                           result, EnvironmentErrorText(result)));
  return false;
}

HRESULT TWVBrowserBase::HandleEnvironmentCompleted(HRESULT aErrorCode, ICoreWebView2Environment* aEnvironment) {
  // S_OK goes back to the engine in every case; a failure reaches the user only through
  // DoInitializationError.
  if (FAILED(aErrorCode) || !aEnvironment) {
    DoInitializationError(aErrorCode, StageError(L"There was an error creating the browser environment. (3)",
                                                 aErrorCode, EnvironmentErrorText(aErrorCode)));
    return S_OK;
  }
  FCoreWebView2Environment.reset();
  FCoreWebView2Environment = std::make_unique<TCoreWebView2Environment>(aEnvironment);
  DoEnvironmentCompleted();
  // The mode fixed when creation was requested decides which controller follows the environment.
  if (FUseCompositionController)
    CreateCompositionController();
  else
    CreateWindowedController();
  return S_OK;
}

bool TWVBrowserBase::MakeControllerOptions(ComPtr<ICoreWebView2ControllerOptions>& aOptions,
                                           const wchar_t* aStage) {
  HRESULT result = E_FAIL;
  // The stack wrapper only writes values; the options object lives on in aOptions for the caller's
  // create call.
  if (FCoreWebView2Environment->CreateCoreWebView2ControllerOptions(aOptions, result)) {
    TCoreWebView2ControllerOptions options(aOptions.get());
    options.SetProfileName(FProfileName);
    options.SetIsInPrivateModeEnabled(FIsInPrivateModeEnabled);
    options.SetScriptLocale(ScriptLocale);
    options.SetDefaultBackgroundColor(FDefaultBackgroundColor);
    options.SetAllowHostInputProcessing(AllowHostInputProcessing);
    return true;
  }
  aOptions = nullptr;
  // E_NOTIMPL is the one failure accepted: aOptions stays null so callers use the create call
  // without options, and the fields are reset to what that call gives.
  if (result == E_NOTIMPL) {
    // A runtime without controller options: the default profile, not private.
    FProfileName.clear();
    FIsInPrivateModeEnabled = false;
    return true;
  }
  DoInitializationError(result, StageError(aStage, result, ControllerOptionsErrorText(result)));
  return false;
}

bool TWVBrowserBase::CreateWindowedController() {
  ComPtr<ICoreWebView2ControllerOptions> options;
  if (!MakeControllerOptions(options, L"There was an error creating the controller options. (2)")) return false;
  HRESULT result = E_FAIL;
  bool accepted =
      options ? FCoreWebView2Environment->CreateCoreWebView2ControllerWithOptions(FWindowParentHandle, options.get(),
                                                                                 this, result)
              : FCoreWebView2Environment->CreateCoreWebView2Controller(FWindowParentHandle, this, result);
  if (!accepted)
    DoInitializationError(result, StageError(L"There was an error creating the controller. (4)", result,
                                             ControllerErrorText(result)));
  return accepted;
}

bool TWVBrowserBase::CreateCompositionController() {
  const wchar_t* stage = L"There was an error creating the composition controller. (3)";
  // Checked before any options are made; the error code is 0 because no engine call has failed.
  if (TrueSystemVersion().dwMajorVersion < 10) {
    DoInitializationError(0, stage + kCrLf +
                                 L"The composition controller requires at least Windows 10 or Windows Server 2016.");
    return false;
  }
  ComPtr<ICoreWebView2ControllerOptions> options;
  if (!MakeControllerOptions(options, L"There was an error creating the controller options. (1)")) return false;
  HRESULT result = E_FAIL;
  bool accepted = options ? FCoreWebView2Environment->CreateCoreWebView2CompositionControllerWithOptions(
                                FWindowParentHandle, options.get(), this, result)
                          : FCoreWebView2Environment->CreateCoreWebView2CompositionController(
                                FWindowParentHandle, this, result);
  if (!accepted) DoInitializationError(result, StageError(stage, result, CompositionControllerErrorText(result)));
  return accepted;
}

HRESULT TWVBrowserBase::HandleCompositionControllerCompleted(
    HRESULT aErrorCode, ICoreWebView2CompositionController* aCompositionController) {
  if (FAILED(aErrorCode) || !aCompositionController) {
    DoInitializationError(aErrorCode,
                          StageError(L"There was an error creating the composition controller. (2)", aErrorCode,
                                     CompositionControllerErrorText(aErrorCode)));
    return S_OK;
  }
  FCoreWebView2CompositionController.reset();
  FCoreWebView2CompositionController = std::make_unique<TCoreWebView2CompositionController>(aCompositionController);
  DoCompositionControllerCompleted();
  ComPtr<ICoreWebView2Controller> controller;
  // The composition controller is asked for its plain controller interface so the rest of creation
  // goes through HandleControllerCompleted, shared with the windowed mode.
  HRESULT result = aCompositionController->QueryInterface(__uuidof(ICoreWebView2Controller), controller.put_void());
  if (FAILED(result)) {
    DoInitializationError(result, L"There was an error creating the controller. (3)");
    return S_OK;
  }
  // aErrorCode is a success code here, having been checked above.
  return HandleControllerCompleted(aErrorCode, controller.get());
}

HRESULT TWVBrowserBase::HandleControllerCompleted(HRESULT aErrorCode, ICoreWebView2Controller* aController) {
  if (FAILED(aErrorCode) || !aController) {
    DoInitializationError(aErrorCode, StageError(L"There was an error creating the controller. (2)", aErrorCode,
                                                 ControllerErrorText(aErrorCode)));
    return S_OK;
  }
  // Each wrapper is reset before its replacement, so a repeated completion leaves only the newest
  // one alive.
  FCoreWebView2Controller.reset();
  FCoreWebView2Controller = std::make_unique<TCoreWebView2Controller>(aController);
  DoControllerCompleted();

  ComPtr<ICoreWebView2> webView = FCoreWebView2Controller->CoreWebView2();
  if (!webView) {
    DoInitializationError(E_FAIL, L"There was an error getting the browser webview.");
    return S_OK;
  }
  FCoreWebView2.reset();
  FCoreWebView2 = std::make_unique<TCoreWebView2>(webView.get());
  // Settings are fetched and checked before anything further is wrapped; Initialized stays false
  // until FCoreWebView2Settings is set below, so a failure here leaves the component
  // uninitialised.
  ComPtr<ICoreWebView2Settings> settings = FCoreWebView2->Settings();
  if (!settings) {
    DoInitializationError(E_FAIL, L"There was an error getting the browser settings.");
    return S_OK;
  }
  FCoreWebView2Profile.reset();
  // The profile is optional: when the web view gives none, FCoreWebView2Profile stays null and
  // creation goes on.
  if (ComPtr<ICoreWebView2Profile> profile = FCoreWebView2->Profile()) {
    FCoreWebView2Profile = std::make_unique<TCoreWebView2Profile>(profile.get());
    FCoreWebView2Profile->AddAllBrowserEvents(this);
  }
  FCoreWebView2Settings.reset();
  FCoreWebView2Settings = std::make_unique<TCoreWebView2Settings>(settings.get());
  ComPtr<ICoreWebView2PrintSettings> printSettings;
  // Print settings and find options are optional too; when the environment can't make them,
  // creation goes on without new wrappers.
  if (FCoreWebView2Environment->CreatePrintSettings(printSettings)) {
    FCoreWebView2PrintSettings.reset();
    FCoreWebView2PrintSettings = std::make_unique<TCoreWebView2PrintSettings>(printSettings.get());
  }
  // Only an environment this component created gets its events subscribed; a supplied one (see
  // UseEnvironment) does not.
  if (!FUseDefaultEnvironment) FCoreWebView2Environment->AddAllBrowserEvents(this);
  FCoreWebView2->AddAllBrowserEvents(this);
  FCoreWebView2Controller->AddAllBrowserEvents(this);
  if (FCoreWebView2CompositionController) FCoreWebView2CompositionController->AddAllBrowserEvents(this);
  ComPtr<ICoreWebView2FindOptions> findOptions;
  if (FCoreWebView2Environment->CreateFindOptions(findOptions)) {
    FCoreWebView2FindOptions.reset();
    FCoreWebView2FindOptions = std::make_unique<TCoreWebView2FindOptions>(findOptions.get());
  }
  // Every wrapper Initialized requires has been set by now, so the OnAfterCreated handlers can use
  // the component fully.
  DoAfterCreated();
  // A document created before the engine has completed a script's
  // registration does not run it: the first page would lack what the scripts
  // registered in OnAfterCreated give it. Without a start address there is
  // nothing to hold.
  if (DefaultURL.empty()) return S_OK;
  // Example: two scripts added in OnAfterCreated and not yet completed leave the count at 2, so
  // the start navigation is held instead of sent.
  if (FPendingDocumentScripts > 0)
    HoldDefaultNavigation();
  else
    Navigate(DefaultURL);
  return S_OK;
}

// A registration whose completion never comes (or came where it was not
// counted) must not keep the first page away for good; one that a slow engine
// completes after several seconds is still waited for.
void TWVBrowserBase::HoldDefaultNavigation() {
  FDefaultNavigationHeld = true;
  // The timer is made on the first hold only and reused afterwards; it fires
  // ReleaseDefaultNavigation after 30000 ms, that is 30 seconds.
  if (!FDefaultNavigationDeadline) {
    FDefaultNavigationDeadline = new ui::Timer(this, kDocumentScriptsWaitMs);
    FDefaultNavigationDeadline->SetOnTimer([this](ui::Timer&) {
      DebugLog(L"TWVBrowserBase: the document scripts were not registered in time; the start navigation goes ahead");
      ReleaseDefaultNavigation();
    });
  }
  FDefaultNavigationDeadline->SetEnabled(true);
}

void TWVBrowserBase::ReleaseDefaultNavigation() {
  // Does nothing unless held, so a second release, or the deadline firing after a newer navigation
  // dropped the hold, sends nothing.
  if (!FDefaultNavigationHeld) return;
  DropDefaultNavigation();
  // DefaultURL is read again here: emptied while held, it sends no navigation.
  if (!DefaultURL.empty()) Navigate(DefaultURL);
}

void TWVBrowserBase::DropDefaultNavigation() {
  // Disabling the deadline keeps it from releasing later; the timer itself is kept for the next
  // hold.
  FDefaultNavigationHeld = false;
  if (FDefaultNavigationDeadline) FDefaultNavigationDeadline->SetEnabled(false);
}

}  // namespace qh
