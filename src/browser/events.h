/*
 * Declares the callback interfaces through which the engine's handler objects report to their
 * owners, and a weak link that lets a late call find its owner gone. A TWVEventsLinkOwner inside
 * the owner creates one shared TWVEventsLink pointing back at it. Handler objects copy the
 * shared_ptr obtained from EventsLink() and call Target() on each use, which gives null once the
 * owner's destructor has cleared it. IWVLoaderEvents carries the environment-level callbacks.
 * IWVBrowserEvents gets one pure virtual method per entry of the QH_WV_BROWSER_EVENTS X-macro.
 * Both receive interface IDs at the end so __uuidof can name them.
 */
#pragma once
#include <windows.h>
#include <unknwn.h>

#include <cstdint>
#include <memory>

#include "browser/types.h"
#include "engine_api/engine_api.h"

namespace qh {

// Handler objects reach their owner through this link instead of a plain
// pointer: the engine may call a handler after its owner is gone (a completion
// that arrives late), and the owner clears the link when it dies, so such a
// call finds nobody.
template <class Events>
class TWVEventsLink {
public:
  // Holds a raw, non-owning pointer, so the link never keeps its target alive.
  explicit TWVEventsLink(Events* target) : target_(target) {}
  // The result may be null, so it has to be checked on every use rather than kept across anything
  // that could destroy the owner.
  Events* Target() const { return target_; }
  // Called from TWVEventsLinkOwner's destructor. From then on, every holder of the shared link
  // sees null.
  void Clear() { target_ = nullptr; }

private:
  // Lives on in the shared link object for as long as any handler holds a TWVEventsLinkRef, even
  // after the owner is gone.
  Events* target_;
};

// Shared ownership keeps the link object valid for handlers that outlive the owner. Only the
// pointer inside is cleared, and the object itself is not freed.
template <class Events>
using TWVEventsLinkRef = std::shared_ptr<TWVEventsLink<Events>>;

// Held by the owner of an events interface: makes the link, clears it on death.
template <class Events>
class TWVEventsLinkOwner {
public:
  // The link is made at construction, so it already exists when any handler asks the owner for it.
  explicit TWVEventsLinkOwner(Events* owner)
      : link_(std::make_shared<TWVEventsLink<Events>>(owner)) {}
  // Clears instead of freeing, so handlers still holding the shared_ptr find a null target rather
  // than a dangling one. As a member, this runs after the owner's destructor body, so the target
  // is still set while that body runs.
  ~TWVEventsLinkOwner() { link_->Clear(); }
  // Copying is disabled because a copy would share link_, and destroying either copy would clear
  // the target for an owner still alive.
  TWVEventsLinkOwner(const TWVEventsLinkOwner&) = delete;
  TWVEventsLinkOwner& operator=(const TWVEventsLinkOwner&) = delete;
  // Handlers copy this shared_ptr, which keeps the link object alive independently of the owner.
  const TWVEventsLinkRef<Events>& Link() const { return link_; }

private:
  TWVEventsLinkRef<Events> link_;
};

// How the environment's handler objects report back to the engine loader. Not
// reference counted: the loader's life belongs to its owner.
struct IWVLoaderEvents : public IUnknown {
  // Pure virtual with the stdcall convention, like COM methods. Handler objects call through this
  // vtable, so implementations must match these signatures and this order exactly.
  virtual HRESULT STDMETHODCALLTYPE EnvironmentCompleted(HRESULT aErrorCode,
                                                         ICoreWebView2Environment* aEnvironment) = 0;
  virtual HRESULT STDMETHODCALLTYPE NewBrowserVersionAvailable(ICoreWebView2Environment* aSender,
                                                               IUnknown* aArgs) = 0;
  // Unlike NewBrowserVersionAvailable and ProcessInfosChanged, which take their args as a bare
  // IUnknown, this receives the typed exit arguments.
  virtual HRESULT STDMETHODCALLTYPE BrowserProcessExited(
      ICoreWebView2Environment* aSender, ICoreWebView2BrowserProcessExitedEventArgs* aArgs) = 0;
  virtual HRESULT STDMETHODCALLTYPE ProcessInfosChanged(ICoreWebView2Environment* aSender,
                                                        IUnknown* aArgs) = 0;
  // Not an engine call: the link that handler objects keep.
  virtual TWVEventsLinkRef<IWVLoaderEvents> EventsLink() = 0;
};

// How every handler object of a browser reports back to its browser component,
// one method per engine callback, each receiving what the handler hands over
// (the engine's sender and arguments, or a completion's code and result) and
// any id the handler carries. In the order of the component's interface.
#define QH_WV_BROWSER_EVENTS(X) \
  X(HandleEnvironmentCompleted, (HRESULT aErrorCode, ICoreWebView2Environment* aEnvironment)) \
  X(HandleControllerCompleted, (HRESULT aErrorCode, ICoreWebView2Controller* aController)) \
  X(HandleExecuteScriptCompleted, (HRESULT aErrorCode, LPCWSTR aResultObjectAsJson, int32_t aExecutionID)) \
  X(HandleCapturePreviewCompleted, (HRESULT aErrorCode)) \
  X(HandleNavigationStarting, (ICoreWebView2* aSender, ICoreWebView2NavigationStartingEventArgs* aArgs)) \
  X(HandleNavigationCompleted, (ICoreWebView2* aSender, ICoreWebView2NavigationCompletedEventArgs* aArgs)) \
  X(HandleSourceChanged, (ICoreWebView2* aSender, ICoreWebView2SourceChangedEventArgs* aArgs)) \
  X(HandleHistoryChanged, (ICoreWebView2* aSender, IUnknown* aArgs)) \
  X(HandleContentLoading, (ICoreWebView2* aSender, ICoreWebView2ContentLoadingEventArgs* aArgs)) \
  X(HandleDocumentTitleChanged, (ICoreWebView2* aSender, IUnknown* aArgs)) \
  X(HandleNewWindowRequested, (ICoreWebView2* aSender, ICoreWebView2NewWindowRequestedEventArgs* aArgs)) \
  X(HandleFrameNavigationStarting, (ICoreWebView2* aSender, ICoreWebView2NavigationStartingEventArgs* aArgs)) \
  X(HandleFrameNavigationCompleted, (ICoreWebView2* aSender, ICoreWebView2NavigationCompletedEventArgs* aArgs)) \
  X(HandleWebResourceRequested, (ICoreWebView2* aSender, ICoreWebView2WebResourceRequestedEventArgs* aArgs)) \
  X(HandleScriptDialogOpening, (ICoreWebView2* aSender, ICoreWebView2ScriptDialogOpeningEventArgs* aArgs)) \
  X(HandlePermissionRequested, (ICoreWebView2* aSender, ICoreWebView2PermissionRequestedEventArgs* aArgs)) \
  X(HandleProcessFailed, (ICoreWebView2* aSender, ICoreWebView2ProcessFailedEventArgs* aArgs)) \
  X(HandleWebMessageReceived, (ICoreWebView2* aSender, ICoreWebView2WebMessageReceivedEventArgs* aArgs)) \
  X(HandleContainsFullScreenElementChanged, (ICoreWebView2* aSender, IUnknown* aArgs)) \
  X(HandleWindowCloseRequested, (ICoreWebView2* aSender, IUnknown* aArgs)) \
  X(HandleZoomFactorChanged, (ICoreWebView2Controller* aSender, IUnknown* aArgs)) \
  X(HandleMoveFocusRequested, (ICoreWebView2Controller* aSender, ICoreWebView2MoveFocusRequestedEventArgs* aArgs)) \
  X(HandleAcceleratorKeyPressed, (ICoreWebView2Controller* aSender, ICoreWebView2AcceleratorKeyPressedEventArgs* aArgs)) \
  X(HandleGotFocus, (ICoreWebView2Controller* aSender, IUnknown* aArgs)) \
  X(HandleLostFocus, (ICoreWebView2Controller* aSender, IUnknown* aArgs)) \
  X(HandleDevToolsProtocolEventReceived, (ICoreWebView2* aSender, ICoreWebView2DevToolsProtocolEventReceivedEventArgs* aArgs, const wvstring& aEventName, int32_t aEventID)) \
  X(HandleCompositionControllerCompleted, (HRESULT aErrorCode, ICoreWebView2CompositionController* aCompositionController)) \
  X(HandleCursorChanged, (ICoreWebView2CompositionController* aSender, IUnknown* aArgs)) \
  X(HandleBrowserProcessExited, (ICoreWebView2Environment* aSender, ICoreWebView2BrowserProcessExitedEventArgs* aArgs)) \
  X(HandleRasterizationScaleChanged, (ICoreWebView2Controller* aSender, IUnknown* aArgs)) \
  X(HandleWebResourceResponseReceived, (ICoreWebView2* aSender, ICoreWebView2WebResourceResponseReceivedEventArgs* aArgs)) \
  X(HandleDOMContentLoaded, (ICoreWebView2* aSender, ICoreWebView2DOMContentLoadedEventArgs* aArgs)) \
  X(HandleWebResourceResponseViewGetContentCompleted, (HRESULT aErrorCode, IStream* aContent, int32_t aResourceID)) \
  X(HandleGetCookiesCompleted, (HRESULT aErrorCode, ICoreWebView2CookieList* aResult)) \
  X(HandleTrySuspendCompleted, (HRESULT aErrorCode, BOOL aIsSuccessful)) \
  X(HandleFrameCreated, (ICoreWebView2* aSender, ICoreWebView2FrameCreatedEventArgs* aArgs)) \
  X(HandleDownloadStarting, (ICoreWebView2* aSender, ICoreWebView2DownloadStartingEventArgs* aArgs)) \
  X(HandleClientCertificateRequested, (ICoreWebView2* aSender, ICoreWebView2ClientCertificateRequestedEventArgs* aArgs)) \
  X(HandlePrintToPdfCompleted, (HRESULT aErrorCode, BOOL aIsSuccessful)) \
  X(HandleBytesReceivedChanged, (ICoreWebView2DownloadOperation* aSender, IUnknown* aArgs, int32_t aDownloadID)) \
  X(HandleEstimatedEndTimeChanged, (ICoreWebView2DownloadOperation* aSender, IUnknown* aArgs, int32_t aDownloadID)) \
  X(HandleDownloadStateChanged, (ICoreWebView2DownloadOperation* aSender, IUnknown* aArgs, int32_t aDownloadID)) \
  X(HandleFrameNameChanged, (ICoreWebView2Frame* aSender, IUnknown* aArgs, uint32_t aFrameID)) \
  X(HandleFrameDestroyed, (ICoreWebView2Frame* aSender, IUnknown* aArgs, uint32_t aFrameID)) \
  X(HandleDevToolsMethodCompleted, (HRESULT aErrorCode, LPCWSTR aResult, int32_t aExecutionID)) \
  X(HandleAddScriptToExecuteOnDocumentCreatedCompleted, (HRESULT aErrorCode, LPCWSTR aId)) \
  X(HandleIsMutedChanged, (ICoreWebView2* aSender, IUnknown* aArgs)) \
  X(HandleIsDocumentPlayingAudioChanged, (ICoreWebView2* aSender, IUnknown* aArgs)) \
  X(HandleIsDefaultDownloadDialogOpenChanged, (ICoreWebView2* aSender, IUnknown* aArgs)) \
  X(HandleProcessInfosChanged, (ICoreWebView2Environment* aSender, IUnknown* aArgs)) \
  X(HandleFrameNavigationStarting2, (ICoreWebView2Frame* aSender, ICoreWebView2NavigationStartingEventArgs* aArgs, uint32_t aFrameID)) \
  X(HandleFrameNavigationCompleted2, (ICoreWebView2Frame* aSender, ICoreWebView2NavigationCompletedEventArgs* aArgs, uint32_t aFrameID)) \
  X(HandleFrameContentLoading, (ICoreWebView2Frame* aSender, ICoreWebView2ContentLoadingEventArgs* aArgs, uint32_t aFrameID)) \
  X(HandleFrameDOMContentLoaded, (ICoreWebView2Frame* aSender, ICoreWebView2DOMContentLoadedEventArgs* aArgs, uint32_t aFrameID)) \
  X(HandleFrameWebMessageReceived, (ICoreWebView2Frame* aSender, ICoreWebView2WebMessageReceivedEventArgs* aArgs, uint32_t aFrameID)) \
  X(HandleBasicAuthenticationRequested, (ICoreWebView2* aSender, ICoreWebView2BasicAuthenticationRequestedEventArgs* aArgs)) \
  X(HandleContextMenuRequested, (ICoreWebView2* aSender, ICoreWebView2ContextMenuRequestedEventArgs* aArgs)) \
  X(HandleCustomItemSelected, (ICoreWebView2ContextMenuItem* aSender, IUnknown* aArgs)) \
  X(HandleStatusBarTextChanged, (ICoreWebView2* aSender, IUnknown* aArgs)) \
  X(HandleFramePermissionRequested, (ICoreWebView2Frame* aSender, ICoreWebView2PermissionRequestedEventArgs2* aArgs, uint32_t aFrameID)) \
  X(HandleClearBrowsingDataCompleted, (HRESULT aErrorCode)) \
  X(HandleServerCertificateErrorActionsCompleted, (HRESULT aErrorCode)) \
  X(HandleServerCertificateErrorDetected, (ICoreWebView2* aSender, ICoreWebView2ServerCertificateErrorDetectedEventArgs* aArgs)) \
  X(HandleFaviconChanged, (ICoreWebView2* aSender, IUnknown* aArgs)) \
  X(HandleGetFaviconCompleted, (HRESULT aErrorCode, IStream* aResult)) \
  X(HandlePrintCompleted, (HRESULT aErrorCode, COREWEBVIEW2_PRINT_STATUS aResult)) \
  X(HandlePrintToPdfStreamCompleted, (HRESULT aErrorCode, IStream* aResult)) \
  X(HandleGetNonDefaultPermissionSettingsCompleted, (HRESULT aErrorCode, ICoreWebView2PermissionSettingCollectionView* aResult)) \
  X(HandleSetPermissionStateCompleted, (HRESULT aErrorCode)) \
  X(HandleLaunchingExternalUriScheme, (ICoreWebView2* aSender, ICoreWebView2LaunchingExternalUriSchemeEventArgs* aArgs)) \
  X(HandleGetProcessExtendedInfosCompleted, (HRESULT aErrorCode, ICoreWebView2ProcessExtendedInfoCollection* aResult)) \
  X(HandleBrowserExtensionRemoveCompleted, (HRESULT aErrorCode, LPCWSTR aExtensionID)) \
  X(HandleBrowserExtensionEnableCompleted, (HRESULT aErrorCode, LPCWSTR aExtensionID)) \
  X(HandleProfileAddBrowserExtensionCompleted, (HRESULT aErrorCode, ICoreWebView2BrowserExtension* aResult)) \
  X(HandleProfileGetBrowserExtensionsCompleted, (HRESULT aErrorCode, ICoreWebView2BrowserExtensionList* aResult)) \
  X(HandleProfileDeleted, (ICoreWebView2Profile* aSender, IUnknown* aArgs)) \
  X(HandleExecuteScriptWithResultCompleted, (HRESULT aErrorCode, ICoreWebView2ExecuteScriptResult* aResult, int32_t aExecutionID)) \
  X(HandleNonClientRegionChanged, (ICoreWebView2CompositionController* aSender, ICoreWebView2NonClientRegionChangedEventArgs* aArgs)) \
  X(HandleNotificationReceived, (ICoreWebView2* aSender, ICoreWebView2NotificationReceivedEventArgs* aArgs)) \
  X(HandleNotificationCloseRequested, (ICoreWebView2Notification* aSender, IUnknown* aArgs)) \
  X(HandleSaveAsUIShowing, (ICoreWebView2* aSender, ICoreWebView2SaveAsUIShowingEventArgs* aArgs)) \
  X(HandleShowSaveAsUICompleted, (HRESULT aErrorCode, COREWEBVIEW2_SAVE_AS_UI_RESULT aResult)) \
  X(HandleSaveFileSecurityCheckStarting, (ICoreWebView2* aSender, ICoreWebView2SaveFileSecurityCheckStartingEventArgs* aArgs)) \
  X(HandleScreenCaptureStarting, (ICoreWebView2* aSender, ICoreWebView2ScreenCaptureStartingEventArgs* aArgs)) \
  X(HandleFrameScreenCaptureStarting, (ICoreWebView2Frame* aSender, ICoreWebView2ScreenCaptureStartingEventArgs* aArgs, uint32_t aFrameID)) \
  X(HandleFrameChildFrameCreated, (ICoreWebView2Frame* aSender, ICoreWebView2FrameCreatedEventArgs* aArgs, uint32_t aFrameID)) \
  X(HandleFindActiveMatchIndexChanged, (ICoreWebView2Find* aSender, IUnknown* aArgs)) \
  X(HandleFindMatchCountChanged, (ICoreWebView2Find* aSender, IUnknown* aArgs)) \
  X(HandleFindStartCompleted, (HRESULT aErrorCode))

// Its IID is declared with __CRT_UUID_DECL after the namespace, beside that of IWVLoaderEvents.
struct IWVBrowserEvents : public IUnknown {
// Turns each list entry into a pure virtual method. For example, X(HandleGotFocus,
// (ICoreWebView2Controller* aSender, IUnknown* aArgs)) becomes virtual HRESULT STDMETHODCALLTYPE
// HandleGotFocus(ICoreWebView2Controller* aSender, IUnknown* aArgs) = 0;, with the entry's own
// parentheses forming the parameter list.
#define QH_WV_DECLARE_BROWSER_EVENT(name, parameters) \
  virtual HRESULT STDMETHODCALLTYPE name parameters = 0;
  // The vtable follows the list's order. Reordering, inserting or removing an entry therefore
  // changes the interface's layout, and every implementation and handler object must be rebuilt
  // against the same list, or calls land on the wrong method.
  QH_WV_BROWSER_EVENTS(QH_WV_DECLARE_BROWSER_EVENT)
#undef QH_WV_DECLARE_BROWSER_EVENT
  // Not an engine call: the link that handler objects keep.
  virtual TWVEventsLinkRef<IWVBrowserEvents> EventsLink() = 0;
};

}  // namespace qh

// Attaches fixed interface IDs so __uuidof(qh::IWVLoaderEvents) and __uuidof(qh::IWVBrowserEvents)
// resolve, for example in QueryInterface or IID_PPV_ARGS. The two must stay distinct so a query
// for one interface never returns the other.
__CRT_UUID_DECL(qh::IWVLoaderEvents, 0x7c4be0fc, 0xc9be, 0x4960, 0xb4, 0x56, 0x15, 0xff, 0x4c,
                0xf7, 0x85, 0xd0)
__CRT_UUID_DECL(qh::IWVBrowserEvents, 0x147ff8f4, 0x87b4, 0x49ce, 0x9a, 0x40, 0x9a, 0xb2, 0x4b,
                0xd3, 0x01, 0xba)
