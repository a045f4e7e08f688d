#pragma once
// The browser component's published events, in the order of their triggers:
// name, the trigger's parameters, and the arguments it hands to the handler
// after the sender. One line makes the handler type, the published member and
// the trigger. The four child-window message events are not here: the subclass
// procedures fire them directly.
#define QH_WV_PUBLISHED_EVENTS(X) \
  X(InitializationError, (HRESULT aErrorCode, const wvstring& aErrorMessage), (aErrorCode, aErrorMessage)) \
  X(EnvironmentCompleted, (), ()) \
  X(ControllerCompleted, (), ()) \
  X(AfterCreated, (), ()) \
  X(ExecuteScriptCompleted, (HRESULT aErrorCode, const wvstring& aResultObjectAsJson, int32_t aExecutionID), (aErrorCode, aResultObjectAsJson, aExecutionID)) \
  X(CapturePreviewCompleted, (HRESULT aErrorCode), (aErrorCode)) \
  X(NavigationStarting, (ICoreWebView2* aWebView, ICoreWebView2NavigationStartingEventArgs* aArgs), (aWebView, aArgs)) \
  X(NavigationCompleted, (ICoreWebView2* aWebView, ICoreWebView2NavigationCompletedEventArgs* aArgs), (aWebView, aArgs)) \
  X(FrameNavigationStarting, (ICoreWebView2* aWebView, ICoreWebView2NavigationStartingEventArgs* aArgs), (aWebView, aArgs)) \
  X(FrameNavigationCompleted, (ICoreWebView2* aWebView, ICoreWebView2NavigationCompletedEventArgs* aArgs), (aWebView, aArgs)) \
  X(SourceChanged, (ICoreWebView2* aWebView, ICoreWebView2SourceChangedEventArgs* aArgs), (aWebView, aArgs)) \
  X(HistoryChanged, (), ()) \
  X(ContentLoading, (ICoreWebView2* aWebView, ICoreWebView2ContentLoadingEventArgs* aArgs), (aWebView, aArgs)) \
  X(DocumentTitleChanged, (), ()) \
  X(NewWindowRequested, (ICoreWebView2* aWebView, ICoreWebView2NewWindowRequestedEventArgs* aArgs), (aWebView, aArgs)) \
  X(WebResourceRequested, (ICoreWebView2* aWebView, ICoreWebView2WebResourceRequestedEventArgs* aArgs), (aWebView, aArgs)) \
  X(ScriptDialogOpening, (ICoreWebView2* aWebView, ICoreWebView2ScriptDialogOpeningEventArgs* aArgs), (aWebView, aArgs)) \
  X(PermissionRequested, (ICoreWebView2* aWebView, ICoreWebView2PermissionRequestedEventArgs* aArgs), (aWebView, aArgs)) \
  X(ProcessFailed, (ICoreWebView2* aWebView, ICoreWebView2ProcessFailedEventArgs* aArgs), (aWebView, aArgs)) \
  X(WebMessageReceived, (ICoreWebView2* aWebView, ICoreWebView2WebMessageReceivedEventArgs* aArgs), (aWebView, aArgs)) \
  X(ContainsFullScreenElementChanged, (), ()) \
  X(WindowCloseRequested, (), ()) \
  X(DevToolsProtocolEventReceived, (ICoreWebView2* aWebView, ICoreWebView2DevToolsProtocolEventReceivedEventArgs* aArgs, const wvstring& aEventName, int32_t aEventID), (aWebView, aArgs, aEventName, aEventID)) \
  X(ZoomFactorChanged, (), ()) \
  X(MoveFocusRequested, (ICoreWebView2Controller* aController, ICoreWebView2MoveFocusRequestedEventArgs* aArgs), (aController, aArgs)) \
  X(AcceleratorKeyPressed, (ICoreWebView2Controller* aController, ICoreWebView2AcceleratorKeyPressedEventArgs* aArgs), (aController, aArgs)) \
  X(GotFocus, (), ()) \
  X(LostFocus, (), ()) \
  X(CompositionControllerCompleted, (), ()) \
  X(CursorChanged, (), ()) \
  X(BrowserProcessExited, (ICoreWebView2Environment* aEnvironment, ICoreWebView2BrowserProcessExitedEventArgs* aArgs), (aEnvironment, aArgs)) \
  X(RasterizationScaleChanged, (), ()) \
  X(WebResourceResponseReceived, (ICoreWebView2* aWebView, ICoreWebView2WebResourceResponseReceivedEventArgs* aArgs), (aWebView, aArgs)) \
  X(DOMContentLoaded, (ICoreWebView2* aWebView, ICoreWebView2DOMContentLoadedEventArgs* aArgs), (aWebView, aArgs)) \
  X(WebResourceResponseViewGetContentCompleted, (HRESULT aErrorCode, IStream* aResult, int32_t aResourceID), (aErrorCode, aResult, aResourceID)) \
  X(GetCookiesCompleted, (HRESULT aErrorCode, ICoreWebView2CookieList* aResult), (aErrorCode, aResult)) \
  X(TrySuspendCompleted, (HRESULT aErrorCode, bool aResult), (aErrorCode, aResult)) \
  X(FrameCreated, (ICoreWebView2* aWebView, ICoreWebView2FrameCreatedEventArgs* aArgs), (aWebView, aArgs)) \
  X(DownloadStarting, (ICoreWebView2* aWebView, ICoreWebView2DownloadStartingEventArgs* aArgs), (aWebView, aArgs)) \
  X(ClientCertificateRequested, (ICoreWebView2* aWebView, ICoreWebView2ClientCertificateRequestedEventArgs* aArgs), (aWebView, aArgs)) \
  X(PrintToPdfCompleted, (HRESULT aErrorCode, bool aResult), (aErrorCode, aResult)) \
  X(BytesReceivedChanged, (ICoreWebView2DownloadOperation* aDownloadOperation, int32_t aDownloadID), (aDownloadOperation, aDownloadID)) \
  X(EstimatedEndTimeChanged, (ICoreWebView2DownloadOperation* aDownloadOperation, int32_t aDownloadID), (aDownloadOperation, aDownloadID)) \
  X(DownloadStateChanged, (ICoreWebView2DownloadOperation* aDownloadOperation, int32_t aDownloadID), (aDownloadOperation, aDownloadID)) \
  X(FrameNameChanged, (ICoreWebView2Frame* aFrame, uint32_t aFrameID), (aFrame, aFrameID)) \
  X(FrameDestroyed, (ICoreWebView2Frame* aFrame, uint32_t aFrameID), (aFrame, aFrameID)) \
  X(CallDevToolsProtocolMethodCompleted, (HRESULT aErrorCode, const wvstring& aResult, int32_t aExecutionID), (aErrorCode, aResult, aExecutionID)) \
  X(AddScriptToExecuteOnDocumentCreatedCompleted, (HRESULT aErrorCode, const wvstring& aResult), (aErrorCode, aResult)) \
  X(RetrieveHTMLCompleted, (bool aResult, const wvstring& aHTML), (aResult, aHTML)) \
  X(RetrieveTextCompleted, (bool aResult, const wvstring& aText), (aResult, aText)) \
  X(RetrieveMHTMLCompleted, (bool aResult, const wvstring& aMHTML), (aResult, aMHTML)) \
  X(ClearCacheCompleted, (bool aResult), (aResult)) \
  X(ClearDataForOriginCompleted, (bool aResult), (aResult)) \
  X(OfflineCompleted, (bool aResult), (aResult)) \
  X(IgnoreCertificateErrorsCompleted, (bool aResult), (aResult)) \
  X(RefreshIgnoreCacheCompleted, (HRESULT aErrorCode, const wvstring& aResultObjectAsJson), (aErrorCode, aResultObjectAsJson)) \
  X(SimulateKeyEventCompleted, (bool aResult), (aResult)) \
  X(IsMutedChanged, (ICoreWebView2* aWebView), (aWebView)) \
  X(IsDocumentPlayingAudioChanged, (ICoreWebView2* aWebView), (aWebView)) \
  X(IsDefaultDownloadDialogOpenChanged, (ICoreWebView2* aWebView), (aWebView)) \
  X(ProcessInfosChanged, (ICoreWebView2Environment* aEnvironment), (aEnvironment)) \
  X(FrameNavigationStarting2, (ICoreWebView2Frame* aFrame, ICoreWebView2NavigationStartingEventArgs* aArgs, uint32_t aFrameID), (aFrame, aArgs, aFrameID)) \
  X(FrameNavigationCompleted2, (ICoreWebView2Frame* aFrame, ICoreWebView2NavigationCompletedEventArgs* aArgs, uint32_t aFrameID), (aFrame, aArgs, aFrameID)) \
  X(FrameContentLoading, (ICoreWebView2Frame* aFrame, ICoreWebView2ContentLoadingEventArgs* aArgs, uint32_t aFrameID), (aFrame, aArgs, aFrameID)) \
  X(FrameDOMContentLoaded, (ICoreWebView2Frame* aFrame, ICoreWebView2DOMContentLoadedEventArgs* aArgs, uint32_t aFrameID), (aFrame, aArgs, aFrameID)) \
  X(FrameWebMessageReceived, (ICoreWebView2Frame* aFrame, ICoreWebView2WebMessageReceivedEventArgs* aArgs, uint32_t aFrameID), (aFrame, aArgs, aFrameID)) \
  X(BasicAuthenticationRequested, (ICoreWebView2* aWebView, ICoreWebView2BasicAuthenticationRequestedEventArgs* aArgs), (aWebView, aArgs)) \
  X(ContextMenuRequested, (ICoreWebView2* aWebView, ICoreWebView2ContextMenuRequestedEventArgs* aArgs), (aWebView, aArgs)) \
  X(CustomItemSelected, (ICoreWebView2ContextMenuItem* aMenuItem), (aMenuItem)) \
  X(StatusBarTextChanged, (ICoreWebView2* aWebView), (aWebView)) \
  X(FramePermissionRequested, (ICoreWebView2Frame* aFrame, ICoreWebView2PermissionRequestedEventArgs2* aArgs, uint32_t aFrameID), (aFrame, aArgs, aFrameID)) \
  X(ClearBrowsingDataCompleted, (HRESULT aErrorCode), (aErrorCode)) \
  X(ServerCertificateErrorActionsCompleted, (HRESULT aErrorCode), (aErrorCode)) \
  X(ServerCertificateErrorDetected, (ICoreWebView2* aWebView, ICoreWebView2ServerCertificateErrorDetectedEventArgs* aArgs), (aWebView, aArgs)) \
  X(FaviconChanged, (ICoreWebView2* aWebView, IUnknown* aArgs), (aWebView, aArgs)) \
  X(GetFaviconCompleted, (HRESULT aErrorCode, IStream* aResult), (aErrorCode, aResult)) \
  X(PrintCompleted, (HRESULT aErrorCode, COREWEBVIEW2_PRINT_STATUS aResult), (aErrorCode, aResult)) \
  X(PrintToPdfStreamCompleted, (HRESULT aErrorCode, IStream* aResult), (aErrorCode, aResult)) \
  X(GetCustomSchemes, (TWVCustomSchemeInfoArray& aCustomSchemes), (aCustomSchemes)) \
  X(GetNonDefaultPermissionSettingsCompleted, (HRESULT aErrorCode, ICoreWebView2PermissionSettingCollectionView* aResult), (aErrorCode, aResult)) \
  X(SetPermissionStateCompleted, (HRESULT aErrorCode), (aErrorCode)) \
  X(LaunchingExternalUriScheme, (ICoreWebView2* aWebView, ICoreWebView2LaunchingExternalUriSchemeEventArgs* aArgs), (aWebView, aArgs)) \
  X(GetProcessExtendedInfosCompleted, (HRESULT aErrorCode, ICoreWebView2ProcessExtendedInfoCollection* aResult), (aErrorCode, aResult)) \
  X(BrowserExtensionRemoveCompleted, (HRESULT aErrorCode, const wvstring& aExtensionID), (aErrorCode, aExtensionID)) \
  X(BrowserExtensionEnableCompleted, (HRESULT aErrorCode, const wvstring& aExtensionID), (aErrorCode, aExtensionID)) \
  X(ProfileAddBrowserExtensionCompleted, (HRESULT aErrorCode, ICoreWebView2BrowserExtension* aResult), (aErrorCode, aResult)) \
  X(ProfileGetBrowserExtensionsCompleted, (HRESULT aErrorCode, ICoreWebView2BrowserExtensionList* aResult), (aErrorCode, aResult)) \
  X(ProfileDeleted, (ICoreWebView2Profile* aProfile), (aProfile)) \
  X(ExecuteScriptWithResultCompleted, (HRESULT errorCode, ICoreWebView2ExecuteScriptResult* aResult, int32_t aExecutionID), (errorCode, aResult, aExecutionID)) \
  X(NonClientRegionChanged, (ICoreWebView2CompositionController* aController, ICoreWebView2NonClientRegionChangedEventArgs* aArgs), (aController, aArgs)) \
  X(NotificationReceived, (ICoreWebView2* aWebView, ICoreWebView2NotificationReceivedEventArgs* aArgs), (aWebView, aArgs)) \
  X(NotificationCloseRequested, (ICoreWebView2Notification* aNotification, IUnknown* aArgs), (aNotification, aArgs)) \
  X(SaveAsUIShowing, (ICoreWebView2* aWebView, ICoreWebView2SaveAsUIShowingEventArgs* aArgs), (aWebView, aArgs)) \
  X(ShowSaveAsUICompleted, (HRESULT aErrorCode, COREWEBVIEW2_SAVE_AS_UI_RESULT aResult), (aErrorCode, aResult)) \
  X(SaveFileSecurityCheckStarting, (ICoreWebView2* aWebView, ICoreWebView2SaveFileSecurityCheckStartingEventArgs* aArgs), (aWebView, aArgs)) \
  X(ScreenCaptureStarting, (ICoreWebView2* aWebView, ICoreWebView2ScreenCaptureStartingEventArgs* aArgs), (aWebView, aArgs)) \
  X(FrameScreenCaptureStarting, (ICoreWebView2Frame* aFrame, ICoreWebView2ScreenCaptureStartingEventArgs* aArgs, uint32_t aFrameID), (aFrame, aArgs, aFrameID)) \
  X(FrameChildFrameCreated, (ICoreWebView2Frame* aFrame, ICoreWebView2FrameCreatedEventArgs* aArgs, uint32_t aFrameID), (aFrame, aArgs, aFrameID)) \
  X(FindActiveMatchIndexChanged, (ICoreWebView2Find* aFindSession, IUnknown* aArgs), (aFindSession, aArgs)) \
  X(FindMatchCountChanged, (ICoreWebView2Find* aFindSession, IUnknown* aArgs), (aFindSession, aArgs)) \
  X(FindStartCompleted, (HRESULT aErrorCode), (aErrorCode))
