/*
 * Implements the environment wrapper. It holds the base environment interface plus versions 2 to
 * 15, obtained in the constructor, and offers object factories, controller creation and three
 * process-level events. Each method first checks the field for the version it needs; if that
 * version is missing it returns false, an empty string or null. Controller creation and extended
 * process info are asynchronous: a completed handler bound to the caller's events object goes to
 * the engine, so the result arrives there, not in the return value. The event tokens double as
 * subscribed flags: nonzero means subscribed, and RemoveAllEvents zeroes them after unsubscribing.
 */
#include "browser/wrappers/environment.h"

#include "browser/handlers.h"
#include "browser/routines.h"
#include "common/co_task_string.h"

namespace qh {
namespace {

// One event subscription: only where the interface version exists and the
// wrapper has not subscribed yet; the handler goes to the engine, which keeps it.
template <class Handler, class Intf, class Events, class Add>
bool Subscribe(const ComPtr<Intf>& intf, Events* events, EventRegistrationToken& token, Add add) {
  // A nonzero token means this slot is already taken. A second AddAll call, or AddAllLoaderEvents
  // after AddAllBrowserEvents (both use the BrowserProcessExited token), returns false.
  if (!intf || token.value != 0) return false;
  auto handler = MakeComObject<Handler>(events);
  // The engine writes the new token into the field only on success, which is what marks the event
  // as subscribed.
  return SUCCEEDED((intf.get()->*add)(handler.get(), &token));
}

template <class Intf, class Getter>
wvstring ReadText(const ComPtr<Intf>& intf, Getter getter) {
  // A missing version reads as an empty string, as does a failed call.
  if (!intf) return {};
  CoTaskString text;
  if (FAILED((intf.get()->*getter)(text.put()))) return {};
  return text.str();
}

// An engine call that hands back an object: True only when it succeeded and the
// object is there.
template <class T>
bool Created(HRESULT result, const ComPtr<T>& object) {
  // Some engine calls can report success yet hand back nothing; this treats that as failure too.
  return SUCCEEDED(result) && object;
}

}  // namespace

TCoreWebView2Environment::TCoreWebView2Environment(ICoreWebView2Environment* aBaseIntf)
    : FBaseIntf(aBaseIntf) {
  // With no base interface every version field stays null, so every later method takes its
  // missing-version path.
  if (!FBaseIntf) return;
  // Each newer version is asked for in turn; the first one missing (logged by
  // QueryInterfaceWithLog) ends the cascade.
  auto next = [this](auto& field) {
    using Intf = std::remove_pointer_t<decltype(field.get())>;
    // The interface type is taken from the field's own pointer type, so each field is queried with
    // the IID of its own version.
    return QueryInterfaceWithLog(FBaseIntf.get(), __uuidof(Intf), field.put_void());
  };
  // The && chain stops at the first version the runtime lacks. For example, with versions up to
  // Environment9 present, FBaseIntf2 to FBaseIntf9 are set and FBaseIntf10 onward stay null, so
  // CreateCoreWebView2ControllerOptions gives E_NOTIMPL.
  next(FBaseIntf2) && next(FBaseIntf3) && next(FBaseIntf4) && next(FBaseIntf5) &&
      next(FBaseIntf6) && next(FBaseIntf7) && next(FBaseIntf8) && next(FBaseIntf9) &&
      next(FBaseIntf10) && next(FBaseIntf11) && next(FBaseIntf12) && next(FBaseIntf13) &&
      next(FBaseIntf14) && next(FBaseIntf15);
}

TCoreWebView2Environment::~TCoreWebView2Environment() { RemoveAllEvents(); }

void TCoreWebView2Environment::RemoveAllEvents() {
  if (!Initialized()) return;
  // Each removal is tried only when its token shows a subscription; the version 5 and 8 removals
  // also need their interface.
  if (FNewBrowserVersionAvailableEventToken.value != 0)
    FBaseIntf->remove_NewBrowserVersionAvailable(FNewBrowserVersionAvailableEventToken);
  if (FBaseIntf5 && FBrowserProcessExitedEventToken.value != 0)
    FBaseIntf5->remove_BrowserProcessExited(FBrowserProcessExitedEventToken);
  if (FBaseIntf8 && FProcessInfosChangedEventToken.value != 0)
    FBaseIntf8->remove_ProcessInfosChanged(FProcessInfosChangedEventToken);
  // Zeroing the tokens lets Subscribe accept these events again later.
  FNewBrowserVersionAvailableEventToken = {};
  FBrowserProcessExitedEventToken = {};
  FProcessInfosChangedEventToken = {};
}

wvstring TCoreWebView2Environment::BrowserVersionInfo() const {
  return ReadText(FBaseIntf, &ICoreWebView2Environment::get_BrowserVersionString);
}

wvstring TCoreWebView2Environment::UserDataFolder() const {
  return ReadText(FBaseIntf7, &ICoreWebView2Environment7::get_UserDataFolder);
}

wvstring TCoreWebView2Environment::FailureReportFolderPath() const {
  return ReadText(FBaseIntf11, &ICoreWebView2Environment11::get_FailureReportFolderPath);
}

ComPtr<ICoreWebView2ProcessInfoCollection> TCoreWebView2Environment::ProcessInfos() const {
  ComPtr<ICoreWebView2ProcessInfoCollection> infos;
  // Resets the pointer on failure so the caller never gets a partly written result; with version 8
  // missing it stays null.
  if (FBaseIntf8 && FAILED(FBaseIntf8->GetProcessInfos(infos.put()))) infos = nullptr;
  return infos;
}

bool TCoreWebView2Environment::AddAllLoaderEvents(IWVLoaderEvents* aLoaderComponent) {
  // Stops at the first failure. Without version 5, NewBrowserVersionAvailable stays subscribed but
  // the result is false, and ProcessInfosChanged is not attempted.
  return Subscribe<TCoreWebView2NewBrowserVersionAvailableEventHandler>(
             FBaseIntf, aLoaderComponent, FNewBrowserVersionAvailableEventToken,
             &ICoreWebView2Environment::add_NewBrowserVersionAvailable) &&
         Subscribe<TCoreWebView2BrowserProcessExitedEventHandler>(
             FBaseIntf5, aLoaderComponent, FBrowserProcessExitedEventToken,
             &ICoreWebView2Environment5::add_BrowserProcessExited) &&
         Subscribe<TCoreWebView2ProcessInfosChangedEventHandler>(
             FBaseIntf8, aLoaderComponent, FProcessInfosChangedEventToken,
             &ICoreWebView2Environment8::add_ProcessInfosChanged);
}

bool TCoreWebView2Environment::AddAllBrowserEvents(IWVBrowserEvents* aBrowserComponent) {
  // The same two version 5 and 8 events as the loader, sharing their tokens, so only one component
  // holds them at a time.
  return Subscribe<TCoreWebView2BrowserProcessExitedEventHandler>(
             FBaseIntf5, aBrowserComponent, FBrowserProcessExitedEventToken,
             &ICoreWebView2Environment5::add_BrowserProcessExited) &&
         Subscribe<TCoreWebView2ProcessInfosChangedEventHandler>(
             FBaseIntf8, aBrowserComponent, FProcessInfosChangedEventToken,
             &ICoreWebView2Environment8::add_ProcessInfosChanged);
}

bool TCoreWebView2Environment::CreateCoreWebView2Controller(HWND aParentWindow,
                                                            IWVBrowserEvents* aBrowserEvents,
                                                            HRESULT& aResult) {
  // Set before the version check, so the caller always gets a code even when no engine call was
  // made.
  aResult = E_FAIL;
  if (!FBaseIntf) return false;
  auto handler = MakeComObject<TCoreWebView2CreateCoreWebView2ControllerCompletedHandler>(aBrowserEvents);
  // Success means only that the request was accepted; the controller itself reaches aBrowserEvents
  // through the completed handler.
  aResult = FBaseIntf->CreateCoreWebView2Controller(aParentWindow, handler.get());
  return SUCCEEDED(aResult);
}

bool TCoreWebView2Environment::CreateCoreWebView2CompositionController(
    HWND aParentWindow, IWVBrowserEvents* aBrowserEvents, HRESULT& aResult) {
  aResult = E_FAIL;
  if (!FBaseIntf3) return false;
  auto handler =
      MakeComObject<TCoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler>(aBrowserEvents);
  aResult = FBaseIntf3->CreateCoreWebView2CompositionController(aParentWindow, handler.get());
  return SUCCEEDED(aResult);
}

bool TCoreWebView2Environment::CreateCoreWebView2ControllerOptions(
    ComPtr<ICoreWebView2ControllerOptions>& aOptions, HRESULT& aResult) {
  aOptions = nullptr;
  aResult = E_FAIL;
  // The only method here that reports a missing version as E_NOTIMPL; the controller creators
  // leave E_FAIL.
  if (!FBaseIntf10) {
    aResult = E_NOTIMPL;
    return false;
  }
  aResult = FBaseIntf10->CreateCoreWebView2ControllerOptions(aOptions.put());
  return SUCCEEDED(aResult);
}

bool TCoreWebView2Environment::CreateCoreWebView2ControllerWithOptions(
    HWND aParentWindow, ICoreWebView2ControllerOptions* aOptions, IWVBrowserEvents* aBrowserEvents,
    HRESULT& aResult) {
  aResult = E_FAIL;
  if (!FBaseIntf10) return false;
  auto handler = MakeComObject<TCoreWebView2CreateCoreWebView2ControllerCompletedHandler>(aBrowserEvents);
  aResult = FBaseIntf10->CreateCoreWebView2ControllerWithOptions(aParentWindow, aOptions, handler.get());
  return SUCCEEDED(aResult);
}

bool TCoreWebView2Environment::CreateCoreWebView2CompositionControllerWithOptions(
    HWND aParentWindow, ICoreWebView2ControllerOptions* aOptions, IWVBrowserEvents* aBrowserEvents,
    HRESULT& aResult) {
  aResult = E_FAIL;
  if (!FBaseIntf10) return false;
  auto handler =
      MakeComObject<TCoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler>(aBrowserEvents);
  aResult = FBaseIntf10->CreateCoreWebView2CompositionControllerWithOptions(aParentWindow, aOptions,
                                                                            handler.get());
  return SUCCEEDED(aResult);
}

bool TCoreWebView2Environment::CreateWebResourceResponse(
    IStream* aContent, int32_t aStatusCode, const wvstring& aReasonPhrase, const wvstring& aHeaders,
    ComPtr<ICoreWebView2WebResourceResponse>& aResponse) {
  aResponse = nullptr;
  if (!FBaseIntf) return false;
  // Here success alone is the test; aResponse is not checked for null.
  return SUCCEEDED(FBaseIntf->CreateWebResourceResponse(aContent, aStatusCode, aReasonPhrase.c_str(),
                                                        aHeaders.c_str(), aResponse.put()));
}

bool TCoreWebView2Environment::CreateWebResourceRequest(
    const wvstring& aURI, const wvstring& aMethod, IStream* aPostData, const wvstring& aHeaders,
    ComPtr<ICoreWebView2WebResourceRequest>& aRequest) {
  aRequest = nullptr;
  if (!FBaseIntf2) return false;
  return SUCCEEDED(FBaseIntf2->CreateWebResourceRequest(aURI.c_str(), aMethod.c_str(), aPostData,
                                                        aHeaders.c_str(), aRequest.put()));
}

bool TCoreWebView2Environment::CreateCoreWebView2PointerInfo(
    ComPtr<ICoreWebView2PointerInfo>& aPointerInfo) {
  aPointerInfo = nullptr;
  if (!FBaseIntf3) return false;
  return Created(FBaseIntf3->CreateCoreWebView2PointerInfo(aPointerInfo.put()), aPointerInfo);
}

bool TCoreWebView2Environment::GetAutomationProviderForWindow(HWND aHandle,
                                                              ComPtr<IUnknown>& aProvider) {
  aProvider = nullptr;
  if (!FBaseIntf4) return false;
  return SUCCEEDED(FBaseIntf4->GetAutomationProviderForWindow(aHandle, aProvider.put()));
}

bool TCoreWebView2Environment::CreatePrintSettings(
    ComPtr<ICoreWebView2PrintSettings>& aPrintSettings) {
  aPrintSettings = nullptr;
  if (!FBaseIntf6) return false;
  return Created(FBaseIntf6->CreatePrintSettings(aPrintSettings.put()), aPrintSettings);
}

bool TCoreWebView2Environment::CreateContextMenuItem(const wvstring& aLabel, IStream* aIconStream,
                                                     TWVMenuItemKind aKind,
                                                     ComPtr<ICoreWebView2ContextMenuItem>& aMenuItem) {
  aMenuItem = nullptr;
  if (!FBaseIntf9) return false;
  // The cast keeps the numeric value, so TWVMenuItemKind's values must equal those of the engine
  // enum.
  return Created(FBaseIntf9->CreateContextMenuItem(
                     aLabel.c_str(), aIconStream,
                     static_cast<COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND>(aKind), aMenuItem.put()),
                 aMenuItem);
}

bool TCoreWebView2Environment::CreateSharedBuffer(uint64_t aSize,
                                                  ComPtr<ICoreWebView2SharedBuffer>& aSharedBuffer) {
  // Unlike the other factories, this leaves aSharedBuffer untouched on failure; it changes only
  // after a buffer was created.
  if (!FBaseIntf12) return false;
  ComPtr<ICoreWebView2SharedBuffer> buffer;
  if (!Created(FBaseIntf12->CreateSharedBuffer(aSize, buffer.put()), buffer)) return false;
  aSharedBuffer = std::move(buffer);
  return true;
}

bool TCoreWebView2Environment::GetProcessExtendedInfos(IWVBrowserEvents* aBrowserEvents) {
  if (!FBaseIntf13) return false;
  auto handler = MakeComObject<TCoreWebView2GetProcessExtendedInfosCompletedHandler>(aBrowserEvents);
  // The process information is delivered to aBrowserEvents through the completed handler, not
  // returned here.
  return SUCCEEDED(FBaseIntf13->GetProcessExtendedInfos(handler.get()));
}

bool TCoreWebView2Environment::CreateWebFileSystemFileHandle(
    const wvstring& aPath, TWVFileSystemHandlePermission aPermission,
    ComPtr<ICoreWebView2FileSystemHandle>& aValue) {
  aValue = nullptr;
  if (!FBaseIntf14) return false;
  // As with the menu item kind, the permission enum is passed through by value and must line up
  // with the engine's.
  return Created(FBaseIntf14->CreateWebFileSystemFileHandle(
                     aPath.c_str(), static_cast<COREWEBVIEW2_FILE_SYSTEM_HANDLE_PERMISSION>(aPermission),
                     aValue.put()),
                 aValue);
}

bool TCoreWebView2Environment::CreateWebFileSystemDirectoryHandle(
    const wvstring& aPath, TWVFileSystemHandlePermission aPermission,
    ComPtr<ICoreWebView2FileSystemHandle>& aValue) {
  aValue = nullptr;
  if (!FBaseIntf14) return false;
  return Created(FBaseIntf14->CreateWebFileSystemDirectoryHandle(
                     aPath.c_str(), static_cast<COREWEBVIEW2_FILE_SYSTEM_HANDLE_PERMISSION>(aPermission),
                     aValue.put()),
                 aValue);
}

bool TCoreWebView2Environment::CreateObjectCollection(
    uint32_t aLength, IUnknown** aItems, ComPtr<ICoreWebView2ObjectCollection>& aObjectCollection) {
  aObjectCollection = nullptr;
  if (!FBaseIntf14) return false;
  // aItems must point to aLength interface pointers for the engine to read.
  return Created(FBaseIntf14->CreateObjectCollection(aLength, aItems, aObjectCollection.put()),
                 aObjectCollection);
}

bool TCoreWebView2Environment::CreateFindOptions(ComPtr<ICoreWebView2FindOptions>& aFindOptions) {
  aFindOptions = nullptr;
  // Needs version 15, the last in the constructor's chain, so any missing version before it also
  // makes this fail.
  if (!FBaseIntf15) return false;
  return Created(FBaseIntf15->CreateFindOptions(aFindOptions.put()), aFindOptions);
}

}  // namespace qh
