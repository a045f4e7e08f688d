/*
 * Holds the loader's lifetime, error reporting and event plumbing, apart from the start-up steps
 * themselves. A single raw global points at the process's loader, and free routines reach it
 * through GlobalLoaderReRaisesExceptions. Start-up failures go through Fail, which sets the error
 * status, appends to the log and shows the whole log. Queries on the environment return null,
 * false or empty until the environment exists and reports itself initialised. Engine notifications
 * arrive through IWVLoaderEvents and pass through the virtual Do* methods to the optional On*
 * handlers.
 */
#include "browser/loader/loader.h"

#include <float.h>
#include <objbase.h>

#include "browser/loader/global_loader.h"
#include "browser/wrappers/environment.h"
#include "dialogs/dialog_service.h"

namespace qh {

// This is not owned by the pointer itself: DestroyGlobalLoaderInstance deletes it, and the
// destructor clears it when it points at the loader being destroyed.
TWVLoader* GlobalLoaderInstance = nullptr;

void DestroyGlobalLoaderInstance() {
  // Cleared first, so nothing that runs while the loader goes finds a half-freed one.
  TWVLoader* loader = GlobalLoaderInstance;
  GlobalLoaderInstance = nullptr;
  delete loader;
}

bool GlobalLoaderReRaisesExceptions() {
  // The null check makes this answer false both before a loader exists and after it is destroyed.
  return GlobalLoaderInstance && GlobalLoaderInstance->ReRaiseExceptions;
}

TWVLoader::TWVLoader() {
  // Because this is called from the constructor, it runs TWVLoader's own version even in a derived
  // class. ForcedDeviceScaleFactor still holds its default of 0 here, so the screen scale is
  // taken.
  UpdateDeviceScaleFactor();
  // The engine's code expects floating-point faults to be masked on its thread.
  _controlfp(_MCW_EM, _MCW_EM);
}

TWVLoader::~TWVLoader() {
  if (GlobalLoaderInstance == this) GlobalLoaderInstance = nullptr;
  // The environment is released before the library is unloaded and before COM is uninitialised, so
  // its engine objects are let go while both are still up.
  FCoreWebView2Environment.reset();
  UnLoadWebView2Library();
  // This balances only a COM initialisation the loader made itself, never one made by the host.
  if (FLocalCOMInitMade) CoUninitialize();
}

wvstring TWVLoader::ErrorMessage() const {
  wvstring message;
  // A log of {"A", "B"} gives "A\r\nB\r\n"; an empty log gives an empty string.
  for (const wvstring& line : FErrorLog) message += line + L"\r\n";
  return message;
}

void TWVLoader::AppendErrorLog(std::wstring_view aText) { FErrorLog.emplace_back(aText); }

void TWVLoader::UpdateDeviceScaleFactor() {
  // A NaN counts as "not 0" and is kept.
  FDeviceScaleFactor = ForcedDeviceScaleFactor == 0 ? GetScreenScale() : ForcedDeviceScaleFactor;
}

void TWVLoader::ShowErrorDlg(std::wstring_view aText) const {
  // With the box turned off, the failure is still recorded by Fail and read through ErrorMessage.
  if (ShowMessageDlg)
    Dialogs().ShowMessage(nullptr, aText, L"Error", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

void TWVLoader::Fail(std::initializer_list<std::wstring_view> aLines, bool aShowDialog) {
  // The status is set before any text is logged or shown, so code running during the modal box
  // already sees the error state.
  FStatus = wvlsError;
  for (std::wstring_view line : aLines) AppendErrorLog(line);
  // Every box shows the whole log collected so far.
  if (aShowDialog) ShowErrorDlg(ErrorMessage());
}

TCoreWebView2Environment* TWVLoader::InitializedEnvironment() const {
  // Both the wrapper's existence and its Initialized state are required, so every forwarding query
  // below stays empty during the asynchronous creation.
  return FCoreWebView2Environment && FCoreWebView2Environment->Initialized()
             ? FCoreWebView2Environment.get()
             : nullptr;
}

ICoreWebView2Environment* TWVLoader::Environment() const {
  auto* environment = InitializedEnvironment();
  return environment ? environment->BaseIntf() : nullptr;
}

bool TWVLoader::SupportsCompositionController() const {
  auto* environment = InitializedEnvironment();
  return environment && environment->SupportsCompositionController();
}

bool TWVLoader::SupportsControllerOptions() const {
  auto* environment = InitializedEnvironment();
  return environment && environment->SupportsControllerOptions();
}

ComPtr<ICoreWebView2ProcessInfoCollection> TWVLoader::ProcessInfos() const {
  auto* environment = InitializedEnvironment();
  return environment ? environment->ProcessInfos() : nullptr;
}

wvstring TWVLoader::FailureReportFolderPath() const {
  auto* environment = InitializedEnvironment();
  return environment ? environment->FailureReportFolderPath() : wvstring();
}

HRESULT TWVLoader::QueryInterface(REFIID aIID, void** aObject) {
  if (!aObject) return E_POINTER;
  // Only these two identities are answered. AddRef is not called because counting is disabled.
  if (aIID == __uuidof(IUnknown) || aIID == __uuidof(IWVLoaderEvents)) {
    *aObject = static_cast<IWVLoaderEvents*>(this);
    return S_OK;
  }
  *aObject = nullptr;
  return E_NOINTERFACE;
}

// Each engine event handler ignores its unused argument and always answers S_OK.
HRESULT TWVLoader::NewBrowserVersionAvailable(ICoreWebView2Environment* aSender, IUnknown*) {
  DoNewBrowserVersionAvailable(aSender);
  return S_OK;
}

HRESULT TWVLoader::BrowserProcessExited(ICoreWebView2Environment* aSender,
                                        ICoreWebView2BrowserProcessExitedEventArgs* aArgs) {
  DoBrowserProcessExited(aSender, aArgs);
  return S_OK;
}

HRESULT TWVLoader::ProcessInfosChanged(ICoreWebView2Environment* aSender, IUnknown*) {
  DoProcessInfosChanged(aSender);
  return S_OK;
}

void TWVLoader::DoInitializationError() {
  if (OnInitializationError) OnInitializationError(this);
}

void TWVLoader::DoEnvironmentCreated() {
  if (OnEnvironmentCreated) OnEnvironmentCreated(this);
}

void TWVLoader::DoNewBrowserVersionAvailable(ICoreWebView2Environment* aEnvironment) {
  if (OnNewBrowserVersionAvailable) OnNewBrowserVersionAvailable(this, aEnvironment);
}

void TWVLoader::DoBrowserProcessExited(ICoreWebView2Environment* aEnvironment,
                                       ICoreWebView2BrowserProcessExitedEventArgs* aArgs) {
  if (OnBrowserProcessExited) OnBrowserProcessExited(this, aEnvironment, aArgs);
}

void TWVLoader::DoProcessInfosChanged(ICoreWebView2Environment* aEnvironment) {
  if (OnProcessInfosChanged) OnProcessInfosChanged(this, aEnvironment);
}

void TWVLoader::DoGetCustomSchemes(TWVCustomSchemeRegistrationArray& aCustomSchemeRegistrations) {
  // Without a handler, the caller's array is left exactly as it was instead of being cleared.
  if (!OnGetCustomSchemes) return;
  TWVCustomSchemeInfoArray schemes;
  OnGetCustomSchemes(this, schemes);
  // The array is cleared only after the handler has filled the scheme list, and then receives one
  // registration per scheme, in the handler's order.
  aCustomSchemeRegistrations.clear();
  for (const TWVCustomSchemeInfo& scheme : schemes)
    aCustomSchemeRegistrations.emplace_back(
        MakeComObject<TCoreWebView2CustomSchemeRegistration>(scheme).get());
}

}  // namespace qh
