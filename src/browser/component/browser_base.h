#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>

#include "browser/component/browser_events_table.h"
#include "browser/component/browser_texts.h"
#include "browser/component/editing_commands.h"
#include "browser/events.h"
#include "browser/wrappers/composition_controller.h"
#include "browser/wrappers/controller.h"
#include "browser/wrappers/cookie_manager.h"
#include "browser/wrappers/core_webview2.h"
#include "browser/wrappers/environment.h"
#include "browser/wrappers/environment_options.h"
#include "browser/wrappers/find.h"
#include "browser/wrappers/print_settings.h"
#include "browser/wrappers/profile.h"
#include "browser/wrappers/settings.h"
#include "common/com_ptr.h"
#include "engine_api/engine_api.h"
#include "ui/component.h"
#include "ui/timer.h"

// The component's read-write properties that only pass a wrapper's through.
#define QH_WV_FORWARDED_PROPERTIES(X) \
  X(bool, DefaultContextMenusEnabled, FCoreWebView2Settings, AreDefaultContextMenusEnabled, SetAreDefaultContextMenusEnabled, false) \
  X(bool, DefaultScriptDialogsEnabled, FCoreWebView2Settings, AreDefaultScriptDialogsEnabled, SetAreDefaultScriptDialogsEnabled, false) \
  X(bool, DevToolsEnabled, FCoreWebView2Settings, AreDevToolsEnabled, SetAreDevToolsEnabled, false) \
  X(bool, AreHostObjectsAllowed, FCoreWebView2Settings, AreHostObjectsAllowed, SetAreHostObjectsAllowed, false) \
  X(bool, BuiltInErrorPageEnabled, FCoreWebView2Settings, IsBuiltInErrorPageEnabled, SetIsBuiltInErrorPageEnabled, false) \
  X(bool, ScriptEnabled, FCoreWebView2Settings, IsScriptEnabled, SetIsScriptEnabled, false) \
  X(bool, StatusBarEnabled, FCoreWebView2Settings, IsStatusBarEnabled, SetIsStatusBarEnabled, false) \
  X(bool, WebMessageEnabled, FCoreWebView2Settings, IsWebMessageEnabled, SetIsWebMessageEnabled, false) \
  X(bool, ZoomControlEnabled, FCoreWebView2Settings, IsZoomControlEnabled, SetIsZoomControlEnabled, false) \
  X(wvstring, UserAgent, FCoreWebView2Settings, UserAgent, SetUserAgent, wvstring()) \
  X(bool, AreBrowserAcceleratorKeysEnabled, FCoreWebView2Settings, AreBrowserAcceleratorKeysEnabled, SetAreBrowserAcceleratorKeysEnabled, false) \
  X(bool, IsGeneralAutofillEnabled, FCoreWebView2Settings, IsGeneralAutofillEnabled, SetIsGeneralAutofillEnabled, false) \
  X(bool, IsPasswordAutosaveEnabled, FCoreWebView2Settings, IsPasswordAutosaveEnabled, SetIsPasswordAutosaveEnabled, false) \
  X(bool, IsPinchZoomEnabled, FCoreWebView2Settings, IsPinchZoomEnabled, SetIsPinchZoomEnabled, false) \
  X(bool, IsSwipeNavigationEnabled, FCoreWebView2Settings, IsSwipeNavigationEnabled, SetIsSwipeNavigationEnabled, false) \
  X(TWVPDFToolbarItems, HiddenPdfToolbarItems, FCoreWebView2Settings, HiddenPdfToolbarItems, SetHiddenPdfToolbarItems, 0) \
  X(bool, IsReputationCheckingRequired, FCoreWebView2Settings, IsReputationCheckingRequired, SetIsReputationCheckingRequired, true) \
  X(bool, IsNonClientRegionSupportEnabled, FCoreWebView2Settings, IsNonClientRegionSupportEnabled, SetIsNonClientRegionSupportEnabled, false) \
  X(TWVBoundsMode, BoundsMode, FCoreWebView2Controller, BoundsMode, SetBoundsMode, 0) \
  X(double, RasterizationScale, FCoreWebView2Controller, RasterizationScale, SetRasterizationScale, 0) \
  X(bool, ShouldDetectMonitorScaleChanges, FCoreWebView2Controller, ShouldDetectMonitorScaleChanges, SetShouldDetectMonitorScaleChanges, false) \
  X(TWVDefaultDownloadDialogCornerAlignment, DefaultDownloadDialogCornerAlignment, FCoreWebView2, DefaultDownloadDialogCornerAlignment, SetDefaultDownloadDialogCornerAlignment, 0) \
  X(POINT, DefaultDownloadDialogMargin, FCoreWebView2, DefaultDownloadDialogMargin, SetDefaultDownloadDialogMargin, POINT{}) \
  X(bool, IsMuted, FCoreWebView2, IsMuted, SetIsMuted, false) \
  X(TWVMemoryUsageTargetLevel, MemoryUsageTargetLevel, FCoreWebView2, MemoryUsageTargetLevel, SetMemoryUsageTargetLevel, 0) \
  X(wvstring, DefaultDownloadFolderPath, FCoreWebView2Profile, DefaultDownloadFolderPath, SetDefaultDownloadFolderPath, wvstring()) \
  X(TWVPreferredColorScheme, PreferredColorScheme, FCoreWebView2Profile, PreferredColorScheme, SetPreferredColorScheme, 0) \
  X(bool, ProfileIsPasswordAutosaveEnabled, FCoreWebView2Profile, IsPasswordAutosaveEnabled, SetIsPasswordAutosaveEnabled, false) \
  X(bool, ProfileIsGeneralAutofillEnabled, FCoreWebView2Profile, IsGeneralAutofillEnabled, SetIsGeneralAutofillEnabled, false) \
  X(TWVTrackingPreventionLevel, PreferredTrackingPreventionLevel, FCoreWebView2Profile, PreferredTrackingPreventionLevel, SetPreferredTrackingPreventionLevel, 2)

namespace qh {

class TWVBrowserBase;

template <class Signature>
struct TWVBrowserEventOf;
template <class... Args>
struct TWVBrowserEventOf<void(Args...)> {
  using type = std::function<void(TWVBrowserBase* Sender, Args...)>;
};

// The handler type of each published event: T + the event's name + Event.
#define QH_WV_EVENT_TYPE(name, parameters, arguments) \
  using T##name##Event = TWVBrowserEventOf<void parameters>::type;
QH_WV_PUBLISHED_EVENTS(QH_WV_EVENT_TYPE)
#undef QH_WV_EVENT_TYPE

// The ids with which the component runs its own scripts and DevTools calls, so
// their results reach their own events instead of the general completions.
enum TWVReservedExecutionID : int32_t {
  kRetrieveHTMLID = 10000,      // script
  kRetrieveTextID = 10001,      // script
  kRetrieveMHTMLID = 10000,     // DevTools
  kClearCacheID = 10001,
  kClearDataForOriginID = 10002,
  kOfflineID = 10003,
  kIgnoreCertificateErrorsID = 10004,
  kSimulateKeyEventID = 10005,
  kRefreshIgnoreCacheID = 10006,
};

// The non-visual component through which a window owns one embedded browser:
// it creates the engine's environment, controller and web view in turn, wraps
// them, turns the engine's callbacks into its published events and forwards
// the forms' operations to the wrappers.
class TWVBrowserBase : public ui::Component, public IWVBrowserEvents {
public:
  explicit TWVBrowserBase(ui::Component* AOwner);
  ~TWVBrowserBase() override;

  // True when the request went to the engine; success arrives as
  // OnAfterCreated, failure as OnInitializationError.
  bool CreateBrowser(HWND aHandle, bool aUseDefaultEnvironment = true);
  bool CreateBrowser(HWND aHandle, ICoreWebView2Environment* aEnvironment);
  bool CreateInvisibleBrowser(bool aUseDefaultEnvironment = true);
  bool CreateInvisibleBrowser(ICoreWebView2Environment* aEnvironment);
  bool CreateWindowlessBrowser(HWND aHandle, bool aUseDefaultEnvironment = true);
  bool CreateWindowlessBrowser(HWND aHandle, ICoreWebView2Environment* aEnvironment);
  bool Initialized() const;

  // The wrappers, nil before creation.
  TCoreWebView2Environment* CoreWebView2Environment() const { return FCoreWebView2Environment.get(); }
  TCoreWebView2Controller* CoreWebView2Controller() const { return FCoreWebView2Controller.get(); }
  TCoreWebView2CompositionController* CoreWebView2CompositionController() const {
    return FCoreWebView2CompositionController.get();
  }
  TCoreWebView2* CoreWebView2() const { return FCoreWebView2.get(); }
  TCoreWebView2Settings* CoreWebView2Settings() const { return FCoreWebView2Settings.get(); }
  TCoreWebView2PrintSettings* CoreWebView2PrintSettings() const { return FCoreWebView2PrintSettings.get(); }
  TCoreWebView2Profile* Profile() const { return FCoreWebView2Profile.get(); }
  TCoreWebView2FindOptions* FindOptions() const { return FCoreWebView2FindOptions.get(); }
  TCoreWebView2Find* FindSession() const { return FCoreWebView2Find.get(); }

  // Read once the controller is ready, or at the next creation.
  wvstring DefaultURL, BrowserExecPath, AdditionalBrowserArguments, Language, ScriptLocale;
  wvstring TargetCompatibleBrowserVersion;
  bool AllowSingleSignOnUsingOSPrimaryAccount = false, ExclusiveUserDataFolderAccess = false,
       CustomCrashReportingEnabled = false, EnableTrackingPrevention = true,
       AreBrowserExtensionsEnabled = false, AllowHostInputProcessing = false;
  TWVChannelSearchKind ChannelSearchKind = 0;
  TWVReleaseChannels ReleaseChannels = 15;
  TWVScrollBarStyle ScrollBarStyle = 0;

  wvstring UserDataFolder() const;
  void SetUserDataFolder(const wvstring& aValue) { FUserDataFolder = aValue; }
  wvstring ProfileName() const;
  void SetProfileName(const wvstring& aValue) { FProfileName = FilterProfileName(aValue); }
  bool IsInPrivateModeEnabled() const;
  void SetIsInPrivateModeEnabled(bool aValue) { FIsInPrivateModeEnabled = aValue; }
  TColor DefaultBackgroundColor() const;
  void SetDefaultBackgroundColor(TColor aValue);
  bool IsNavigating() const { return FIsNavigating; }
  float ScreenScale() const;

  // Web view.
  bool Navigate(const wvstring& aURI);
  bool NavigateToString(const wvstring& aHTMLContent);
  bool GoBack();
  bool GoForward();
  bool Refresh();
  bool Stop();
  bool ExecuteScript(const wvstring& aJavaScript, int32_t aExecutionID = 0);
  bool CallDevToolsProtocolMethod(const wvstring& aMethodName, const wvstring& aParametersAsJson,
                                  int32_t aExecutionID = 0);
  bool SubscribeToDevToolsProtocolEvent(const wvstring& aEventName, int32_t aEventID = 0);
  bool SetVirtualHostNameToFolderMapping(const wvstring& aHostName, const wvstring& aFolderPath,
                                         TWVHostResourceAcccessKind aAccessKind);
  bool ClearVirtualHostNameToFolderMapping(const wvstring& aHostName);
  bool AddScriptToExecuteOnDocumentCreated(const wvstring& JavaScript);
  bool RemoveScriptToExecuteOnDocumentCreated(const wvstring& aID);
  bool AddWebResourceRequestedFilter(const wvstring& aURI, TWVWebResourceContext aResourceContext);
  bool AddWebResourceRequestedFilterWithRequestSourceKinds(const wvstring& uri,
                                                           TWVWebResourceContext ResourceContext,
                                                           TWVWebResourceRequestSourceKind requestSourceKinds);
  bool PostWebMessageAsJson(const wvstring& aWebMessageAsJson);
  bool PostWebMessageAsString(const wvstring& aWebMessageAsString);
  bool CapturePreview(TWVCapturePreviewImageFormat aImageFormat, IStream* aImageStream);
  bool OpenDevToolsWindow();
  bool NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* aRequest);
  bool ExecuteScriptWithResult(const wvstring& aJavaScript, int32_t aExecutionID = 0);
  bool CallDevToolsProtocolMethodForSession(const wvstring& aSessionId, const wvstring& aMethodName,
                                            const wvstring& aParametersAsJson, int32_t aExecutionID = 0);
  bool RemoveWebResourceRequestedFilter(const wvstring& aURI, TWVWebResourceContext aResourceContext);
  bool RemoveWebResourceRequestedFilterWithRequestSourceKinds(const wvstring& uri,
                                                              TWVWebResourceContext ResourceContext,
                                                              TWVWebResourceRequestSourceKind requestSourceKinds);
  bool PostWebMessageAsJsonWithAdditionalObjects(const wvstring& webMessageAsJson,
                                                 ICoreWebView2ObjectCollectionView* additionalObjects);
  bool AddHostObjectToScript(const wvstring& aName, VARIANT& aObject);
  bool RemoveHostObjectFromScript(const wvstring& aName);
  bool OpenTaskManagerWindow();
  bool OpenDefaultDownloadDialog();
  bool CloseDefaultDownloadDialog();
  bool ClearServerCertificateErrorActions();
  bool PostSharedBufferToScript(ICoreWebView2SharedBuffer* aSharedBuffer, TWVSharedBufferAccess aAccess,
                                const wvstring& aAdditionalDataAsJson);
  bool ShowSaveAsUI();
  bool SetBoundsAndZoomFactor(const RECT& aBounds, double aZoomFactor);
  uint32_t BrowserProcessID() const;
  bool ContainsFullScreenElement() const;
  bool IsSuspended() const;
  bool IsDocumentPlayingAudio() const;
  bool IsDefaultDownloadDialogOpen() const;
  wvstring StatusBarText() const;
  wvstring FaviconURI() const;
  wvstring BrowserVersionInfo() const;
  wvstring DocumentTitle() const;
  wvstring Source() const;
  bool CanGoBack() const;
  bool CanGoForward() const;

  // Controller.
  bool SetFocus();
  bool FocusNext();
  bool FocusPrevious();
  bool NotifyParentWindowPositionChanged();
  RECT Bounds() const;
  void SetBounds(const RECT& aValue);
  bool IsVisible() const;
  void SetIsVisible(bool aValue);
  HWND ParentWindow() const;
  void SetParentWindow(HWND aValue);
  double ZoomFactor() const;
  void SetZoomFactor(double aValue);
  bool AllowExternalDrop() const;
  void SetAllowExternalDrop(bool aValue);

  // Read-write properties kept by one wrapper: the type, the property, the
  // wrapper's read and write, and what is read before the browser exists.
#define QH_WV_DECLARE_PROPERTY(type, name, wrapper, read, write, otherwise) \
  type name() const;                                                      \
  void Set##name(type aValue);
  QH_WV_FORWARDED_PROPERTIES(QH_WV_DECLARE_PROPERTY)
#undef QH_WV_DECLARE_PROPERTY
  ComPtr<ICoreWebView2CookieManager> CookieManager() const;
  ComPtr<ICoreWebView2CookieManager> ProfileCookieManager() const;
  wvstring ProfilePath() const;
  ComPtr<ICoreWebView2ProcessInfoCollection> ProcessInfos() const;
  bool GetProcessExtendedInfos();
  bool CreateSharedBuffer(uint64_t aSize, ComPtr<ICoreWebView2SharedBuffer>& aSharedBuffer);

  bool TrySuspend();
  bool Resume();
  bool ShowPrintUI(bool aUseSystemPrintDialog);
  // The printing operations use the component's print settings.
  bool Print();
  bool PrintToPdf(const wvstring& aResultFilePath);
  bool PrintToPdfStream();
  bool GetFavicon(TWVFaviconImageFormat aFormat);
  void ToggleMuteState() { SetIsMuted(!IsMuted()); }

  // A windowless browser's composition controller; nothing for a windowed one.
  ComPtr<IUnknown> RootVisualTarget() const;
  void SetRootVisualTarget(IUnknown* aValue);
  HCURSOR Cursor() const;
  uint32_t SystemCursorID() const;
  ComPtr<IUnknown> AutomationProvider() const;
  bool SendMouseInput(TWVMouseEventKind aEventKind, TWVMouseEventVirtualKeys aVirtualKeys, uint32_t aMouseData,
                      POINT aPoint);
  bool SendPointerInput(TWVPointerEventKind aEventKind, ICoreWebView2PointerInfo* aPointerInfo);
  // S_OK with no effect when there is no composition controller.
  HRESULT DragEnter(IDataObject* dataObject, uint32_t keyState, POINT point, uint32_t& effect);
  HRESULT DragOver(uint32_t keyState, POINT point, uint32_t& effect);
  HRESULT DragLeave();
  HRESULT Drop(IDataObject* dataObject, uint32_t keyState, POINT point, uint32_t& effect);
  TWVNonClientRegionKind GetNonClientRegionAtPoint(POINT point) const;
  ComPtr<ICoreWebView2RegionRectCollectionView> QueryNonClientRegion(TWVNonClientRegionKind Kind) const;

  // Profile, answering through the persistent completion handlers.
  bool ClearBrowsingData(TWVBrowsingDataKinds dataKinds);
  bool ClearBrowsingDataInTimeRange(TWVBrowsingDataKinds dataKinds, TDateTime startTime, TDateTime endTime);
  bool ClearBrowsingDataAll();
  bool SetPermissionState(TWVPermissionKind aPermissionKind, const wvstring& aOrigin, TWVPermissionState aState);
  bool GetNonDefaultPermissionSettings();
  bool AddBrowserExtension(const wvstring& extensionFolderPath);
  bool GetBrowserExtensions();
  bool DeleteProfile();

  // Cookies, through a cookie-manager wrapper made for the one call.
  ComPtr<ICoreWebView2Cookie> CreateCookie(const wvstring& aName, const wvstring& aValue, const wvstring& aDomain,
                                           const wvstring& aPath);
  bool GetCookies(const wvstring& aURI = L"");
  bool AddOrUpdateCookie(ICoreWebView2Cookie* aCookie);
  bool DeleteCookie(ICoreWebView2Cookie* aCookie);
  bool DeleteCookies(const wvstring& aName, const wvstring& aURI);
  bool DeleteAllCookies();

  // Find in page; match changes arrive as OnFindActiveMatchIndexChanged and
  // OnFindMatchCountChanged.
  bool FindStart(const wvstring& aFindTerm);
  bool FindNext();
  bool FindPrevious();
  bool FindStop();

  // The component's own DevTools calls and scripts, answered through the
  // events of their reserved ids.
  bool RefreshIgnoreCache();
  bool RetrieveHTML();
  bool RetrieveText(bool aVisibleTextOnly = false);
  bool RetrieveMHTML();
  bool ClearCache();
  bool ClearDataForOrigin(const wvstring& aOrigin, TWVClearDataStorageTypes aStorageTypes = cdstAll);
  bool Offline() const { return FOffline; }
  void SetOffline(bool aValue);
  bool IgnoreCertificateErrors() const { return FIgnoreCertificateErrors; }
  void SetIgnoreCertificateErrors(bool aValue);
  virtual bool SimulateKeyEvent(const TWVKeyEvent& aEvent);
  bool SimulateEditingCommand(TWV2EditingCommand aEditingCommand);
  virtual bool KeyboardShortcutSearch();
  virtual bool KeyboardShortcutRefreshIgnoreCache();

  uint8_t ZoomStep() const { return FZoomStep; }
  void SetZoomStep(uint8_t aValue);
  double ZoomPct() const { return ZoomFactor() * 100; }
  void SetZoomPct(double aValue);
  void IncZoomStep();
  void DecZoomStep();
  void ResetZoom() { SetZoomStep(kDefaultZoomStep); }

  // The engine's child windows found at the last navigation start.
  HWND Widget0CompHWND() const { return FChildWindows[0].handle; }
  HWND Widget1CompHWND() const { return FChildWindows[1].handle; }
  HWND RenderCompHWND() const { return FChildWindows[2].handle; }
  HWND D3DWindowCompHWND() const { return FChildWindows[3].handle; }
  void UpdateChildWindows();

  // The form-moving operations; the plain component has no form to move.
  virtual void MoveFormTo(int x, int y) = 0;
  virtual void MoveFormBy(int dx, int dy) = 0;
  virtual void ResizeFormWidthTo(int x) = 0;
  virtual void ResizeFormHeightTo(int y) = 0;
  virtual void SetFormLeftTo(int x) = 0;
  virtual void SetFormTopTo(int y) = 0;

#define QH_WV_EVENT_MEMBER(name, parameters, arguments) T##name##Event On##name;
  QH_WV_PUBLISHED_EVENTS(QH_WV_EVENT_MEMBER)
#undef QH_WV_EVENT_MEMBER
  // Messages of the engine's child windows, seen before the engine's own
  // procedure; setting aHandled keeps them from it.
  using TWVCompMsgEvent = std::function<void(TWVBrowserBase* Sender, MSG& aMessage, LRESULT& aResult, bool& aHandled)>;
  TWVCompMsgEvent OnWidget0CompMsg, OnWidget1CompMsg, OnRenderCompMsg, OnD3DWindowCompMsg;

  // IWVBrowserEvents. Not reference counted: the component's life is its owner's.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID aIID, void** aObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(-1); }
  ULONG STDMETHODCALLTYPE Release() override { return ULONG(-1); }
#define QH_WV_DECLARE_HANDLE(name, parameters) HRESULT STDMETHODCALLTYPE name parameters override;
  QH_WV_BROWSER_EVENTS(QH_WV_DECLARE_HANDLE)
#undef QH_WV_DECLARE_HANDLE
  TWVEventsLinkRef<IWVBrowserEvents> EventsLink() override { return FEventsLink.Link(); }

protected:
#define QH_WV_DECLARE_TRIGGER(name, parameters, arguments) virtual void Do##name parameters;
  QH_WV_PUBLISHED_EVENTS(QH_WV_DECLARE_TRIGGER)
#undef QH_WV_DECLARE_TRIGGER
  virtual bool ExtractJsonData(const wvstring& aJson, wvstring& aData) { return qh::ExtractJsonData(aJson, aData); }

private:
  struct ChildWindow {
    HWND handle = nullptr;
    WNDPROC oldProc = nullptr;
  };
  bool CreateOwnEnvironment();
  bool CreateWindowedController();
  bool CreateCompositionController();
  // Creates controller options; false with the error fired when it failed for
  // a reason other than a runtime without them.
  bool MakeControllerOptions(ComPtr<ICoreWebView2ControllerOptions>& aOptions, const wchar_t* aStage);
  void UseEnvironment(ICoreWebView2Environment* aEnvironment);
  void UpdateZoomStep();
  void ApplyZoomStep(uint8_t aStep);
  bool SimulateKeySequence(std::initializer_list<TWVKeyEvent> aSteps);
  // The composition controller of an initialised windowless browser, or nil.
  TCoreWebView2CompositionController* Windowless() const;
  // The web view's find session, wrapped afresh and subscribed to.
  bool RenewFindSession();
  // The navigation to DefaultURL that creation starts, held until the document
  // scripts are registered or a deadline has passed.
  void HoldDefaultNavigation();
  void ReleaseDefaultNavigation();
  // A navigation asked for while the start one is held replaces it: the
  // release must not take the page away from where it was sent.
  void DropDefaultNavigation();
  // Keeps a navigation the engine accepted from being overtaken by the held start.
  bool Navigated(bool aAccepted);
  // The web view's cookie manager, wrapped for one call.
  template <class Call>
  auto WithCookieManager(Call aCall) const -> decltype(aCall(std::declval<TCoreWebView2CookieManager&>()));
  bool OwnDevToolsCall(const wchar_t* aMethod, const wvstring& aParameters, int32_t aID);
  TWVCompMsgEvent& CompMsgEvent(int aIndex);
  void Subclass(int aIndex, HWND aHandle);
  void Unsubclass(int aIndex);
  static LRESULT CALLBACK CompWndProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT CompWndProcFor(int aIndex, HWND aWindow, UINT aMessage, WPARAM wParam, LPARAM lParam);

  std::unique_ptr<TCoreWebView2PrintSettings> FCoreWebView2PrintSettings;
  std::unique_ptr<TCoreWebView2Settings> FCoreWebView2Settings;
  std::unique_ptr<TCoreWebView2Environment> FCoreWebView2Environment;
  std::unique_ptr<TCoreWebView2Controller> FCoreWebView2Controller;
  std::unique_ptr<TCoreWebView2CompositionController> FCoreWebView2CompositionController;
  std::unique_ptr<TCoreWebView2> FCoreWebView2;
  std::unique_ptr<TCoreWebView2Profile> FCoreWebView2Profile;
  std::unique_ptr<TCoreWebView2FindOptions> FCoreWebView2FindOptions;
  std::unique_ptr<TCoreWebView2Find> FCoreWebView2Find;
  HWND FWindowParentHandle = nullptr;
  bool FUseDefaultEnvironment = false;
  bool FUseCompositionController = false;
  wvstring FUserDataFolder;
  bool FIgnoreCertificateErrors = false;
  uint8_t FZoomStep = kDefaultZoomStep;
  bool FOffline = false;
  bool FIsNavigating = false;
  wvstring FProfileName;
  bool FIsInPrivateModeEnabled = false;
  TColor FDefaultBackgroundColor = 0xFFFFFFFF;
  // Handed to the engine on every call of their operations.
  ComPtr<ICoreWebView2ClearBrowsingDataCompletedHandler> FClearBrowsingDataCompletedHandler;
  ComPtr<ICoreWebView2SetPermissionStateCompletedHandler> FSetPermissionStateCompletedHandler;
  ComPtr<ICoreWebView2GetNonDefaultPermissionSettingsCompletedHandler> FGetNonDefaultPermissionSettingsCompletedHandler;
  ComPtr<ICoreWebView2ProfileAddBrowserExtensionCompletedHandler> FProfileAddBrowserExtensionCompletedHandler;
  ComPtr<ICoreWebView2ProfileGetBrowserExtensionsCompletedHandler> FProfileGetBrowserExtensionsCompletedHandler;
  ChildWindow FChildWindows[4];
  // Document scripts whose registration the engine has not completed; the
  // navigation to DefaultURL that creation starts waits for those registered
  // in OnAfterCreated.
  int FPendingDocumentScripts = 0;
  bool FDefaultNavigationHeld = false;
  ui::Timer* FDefaultNavigationDeadline = nullptr;
  TWVEventsLinkOwner<IWVBrowserEvents> FEventsLink{this};
};

}  // namespace qh
