/*
 * Declares the engine-side web view object that answers the ICoreWebView2 to ICoreWebView2_28 COM
 * calls. It keeps the page state a browser would hold: address, title, history, document scripts,
 * resource filters, virtual host mappings, served answers and assorted flags. Every event's add
 * and remove pair comes from QH_STANDIN_EVENT, which passes each call through Enter before
 * touching that event's list. Navigations start in StartNavigation, get their answer through Fetch
 * and end in FinishNavigation and CompleteNavigation, with their steps spread over message-loop
 * turns by PlayInTurns. The controller, the page script and the control interface drive the page
 * through the public engine-side methods declared after the COM members.
 */
#pragma once
// The stand-in's page: it keeps the state a real browser would (address, title,
// history, scripts, filters, mappings, settings) and raises the events a real
// navigation raises, always from the message loop.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin/engine/environment.h"
#include "standin/engine/event_args.h"
#include "standin/engine/page_window.h"
#include "standin/engine/profile.h"
#include "standin/engine/settings.h"

namespace qh::standin {

class Controller;
class DevToolsReceiver;
class PageScript;

// Expands to add_X, remove_X and a field X_ for one event. Each accessor first calls Enter with a
// label built from the interface and event names. If Enter fails, its HRESULT is returned and the
// list is left untouched. The L"" prefix makes the concatenated narrow literals one wide string.
// For example, (ICoreWebView2, NavigationStarting, …) yields the label
// L"ICoreWebView2::add_NavigationStarting" and the field NavigationStarting_. That field is built
// from eventLists_, so eventLists_ must be declared earlier in the class.
#define QH_STANDIN_EVENT(interfaceName, eventName, handlerType)                                           \
  HRESULT STDMETHODCALLTYPE add_##eventName(handlerType* handler, EventRegistrationToken* token) override { \
    HRESULT entered = Enter(L"" #interfaceName "::add_" #eventName, {CallArgument(handler)});              \
    return FAILED(entered) ? entered : eventName##_.Add(handler, token);                                   \
  }                                                                                                         \
  HRESULT STDMETHODCALLTYPE remove_##eventName(EventRegistrationToken token) override {                   \
    HRESULT entered = Enter(L"" #interfaceName "::remove_" #eventName, {CallArgument(token)});             \
    return FAILED(entered) ? entered : eventName##_.Remove(token);                                         \
  }                                                                                                         \
  EventList<handlerType> eventName##_{eventLists_};

// One WebResourceRequested filter, kept in filters_; AddFilter and RemoveFilter take all three of
// these values.
struct ResourceFilter {
  std::wstring pattern;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
  // Carries the kinds from the ...WithRequestSourceKinds calls; the plain filter calls have no
  // kinds parameter of their own.
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS sourceKinds;
};

// One virtual host name to folder mapping, kept in mappings_ and read by ServeMappedFolder.
struct VirtualHostMapping {
  std::wstring host;
  std::wstring folder;
  COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND access;
};

// One script from AddScriptToExecuteOnDocumentCreated, kept in documentScripts_ until
// RemoveScriptToExecuteOnDocumentCreated names its id.
struct DocumentScript {
  // The string handed out for later removal; nextScriptId_ supplies its number.
  std::wstring id;
  std::wstring script;
  bool registered = false;  // documents created from now on run it
};

// The answer the stand-in got for one resource, kept for reading back.
struct ResourceAnswer {
  // The address the answer was fetched for.
  std::wstring uri;
  std::wstring source;  // "host", "virtualHost" or "none"
  // Zero until an answer sets it; ServeFromNetwork's default is 200.
  int status = 0;
  std::wstring reason;
  // Response headers, also readable by the host through the answer it was given.
  HeaderList headers;
  // Raw bytes in a narrow string, so binary bodies pass through unchanged.
  std::string body;
};

// COM object implementing every ICoreWebView2 interface up to _28 through EngineStub, plus the
// engine-side methods that tests and the controller call.
class WebView : public ComObject<EngineStub<ICoreWebView2_28>> {
  // First, so that the event lists below can enter themselves.
  EventLists eventLists_;

public:
  // Takes its environment and profile as counted references; the controller comes as a raw
  // pointer, and parent is the window the page lives in.
  WebView(ComPtr<Environment> environment, Controller* controller, HWND parent, ComPtr<Profile> profile);
  ~WebView() override;

  // ICoreWebView2
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
  // Navigate and NavigateToString are host entry points; the page's own navigations go through
  // NavigateFromPage, and all of them meet in StartNavigation.
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR htmlContent) override;
  QH_STANDIN_EVENT(ICoreWebView2, NavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  QH_STANDIN_EVENT(ICoreWebView2, ContentLoading, ICoreWebView2ContentLoadingEventHandler)
  QH_STANDIN_EVENT(ICoreWebView2, SourceChanged, ICoreWebView2SourceChangedEventHandler)
  QH_STANDIN_EVENT(ICoreWebView2, HistoryChanged, ICoreWebView2HistoryChangedEventHandler)
  QH_STANDIN_EVENT(ICoreWebView2, NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
  QH_STANDIN_EVENT(ICoreWebView2, FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  QH_STANDIN_EVENT(ICoreWebView2, FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
  QH_STANDIN_EVENT(ICoreWebView2, ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler)
  QH_STANDIN_EVENT(ICoreWebView2, PermissionRequested, ICoreWebView2PermissionRequestedEventHandler)
  QH_STANDIN_EVENT(ICoreWebView2, ProcessFailed, ICoreWebView2ProcessFailedEventHandler)
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
  // Removes the entry with this id from documentScripts_, the list that
  // AddScriptToExecuteOnDocumentCreated fills.
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override;
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT imageFormat, IStream* imageStream,
                                           ICoreWebView2CapturePreviewCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE Reload() override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) override;
  QH_STANDIN_EVENT(ICoreWebView2, WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler)
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR methodName, LPCWSTR parametersAsJson,
                                                       ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) override;
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* canGoBack) override;
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* canGoForward) override;
  HRESULT STDMETHODCALLTYPE GoBack() override;
  HRESULT STDMETHODCALLTYPE GoForward() override;
  HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR eventName,
                                                             ICoreWebView2DevToolsProtocolEventReceiver** receiver) override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  QH_STANDIN_EVENT(ICoreWebView2, NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)
  QH_STANDIN_EVENT(ICoreWebView2, DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler)
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) override;
  HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) override;
  HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) override;
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override;
  QH_STANDIN_EVENT(ICoreWebView2, ContainsFullScreenElementChanged, ICoreWebView2ContainsFullScreenElementChangedEventHandler)
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* value) override;
  QH_STANDIN_EVENT(ICoreWebView2, WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler)
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  QH_STANDIN_EVENT(ICoreWebView2, WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler)
  // ICoreWebView2_2 to _28
  QH_STANDIN_EVENT(ICoreWebView2_2, WebResourceResponseReceived, ICoreWebView2WebResourceResponseReceivedEventHandler)
  HRESULT STDMETHODCALLTYPE NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) override;
  QH_STANDIN_EVENT(ICoreWebView2_2, DOMContentLoaded, ICoreWebView2DOMContentLoadedEventHandler)
  HRESULT STDMETHODCALLTYPE get_CookieManager(ICoreWebView2CookieManager** cookieManager) override;
  HRESULT STDMETHODCALLTYPE get_Environment(ICoreWebView2Environment** environment) override;
  HRESULT STDMETHODCALLTYPE TrySuspend(ICoreWebView2TrySuspendCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE Resume() override;
  HRESULT STDMETHODCALLTYPE get_IsSuspended(BOOL* isSuspended) override;
  HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(LPCWSTR hostName, LPCWSTR folderPath,
                                                              COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND accessKind) override;
  HRESULT STDMETHODCALLTYPE ClearVirtualHostNameToFolderMapping(LPCWSTR hostName) override;
  QH_STANDIN_EVENT(ICoreWebView2_4, FrameCreated, ICoreWebView2FrameCreatedEventHandler)
  QH_STANDIN_EVENT(ICoreWebView2_4, DownloadStarting, ICoreWebView2DownloadStartingEventHandler)
  QH_STANDIN_EVENT(ICoreWebView2_5, ClientCertificateRequested, ICoreWebView2ClientCertificateRequestedEventHandler)
  HRESULT STDMETHODCALLTYPE OpenTaskManagerWindow() override;
  QH_STANDIN_EVENT(ICoreWebView2_8, IsMutedChanged, ICoreWebView2IsMutedChangedEventHandler)
  HRESULT STDMETHODCALLTYPE get_IsMuted(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_IsMuted(BOOL value) override;
  QH_STANDIN_EVENT(ICoreWebView2_8, IsDocumentPlayingAudioChanged, ICoreWebView2IsDocumentPlayingAudioChangedEventHandler)
  HRESULT STDMETHODCALLTYPE get_IsDocumentPlayingAudio(BOOL* value) override;
  QH_STANDIN_EVENT(ICoreWebView2_9, IsDefaultDownloadDialogOpenChanged, ICoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler)
  HRESULT STDMETHODCALLTYPE get_IsDefaultDownloadDialogOpen(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE OpenDefaultDownloadDialog() override;
  HRESULT STDMETHODCALLTYPE CloseDefaultDownloadDialog() override;
  // Each of these macros pairs a COM property name and type with the field that holds it, here
  // downloadDialogAlignment_ and downloadDialogMargin_.
  QH_STANDIN_PROPERTY(DefaultDownloadDialogCornerAlignment, COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT,
                      downloadDialogAlignment_)
  QH_STANDIN_PROPERTY(DefaultDownloadDialogMargin, POINT, downloadDialogMargin_)
  QH_STANDIN_EVENT(ICoreWebView2_10, BasicAuthenticationRequested, ICoreWebView2BasicAuthenticationRequestedEventHandler)
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethodForSession(
      LPCWSTR sessionId, LPCWSTR methodName, LPCWSTR parametersAsJson,
      ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) override;
  QH_STANDIN_EVENT(ICoreWebView2_11, ContextMenuRequested, ICoreWebView2ContextMenuRequestedEventHandler)
  QH_STANDIN_EVENT(ICoreWebView2_12, StatusBarTextChanged, ICoreWebView2StatusBarTextChangedEventHandler)
  QH_STANDIN_GET(StatusBarText, LPWSTR, statusBarText_)
  HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile** value) override;
  QH_STANDIN_EVENT(ICoreWebView2_14, ServerCertificateErrorDetected, ICoreWebView2ServerCertificateErrorDetectedEventHandler)
  HRESULT STDMETHODCALLTYPE ClearServerCertificateErrorActions(
      ICoreWebView2ClearServerCertificateErrorActionsCompletedHandler* handler) override;
  QH_STANDIN_EVENT(ICoreWebView2_15, FaviconChanged, ICoreWebView2FaviconChangedEventHandler)
  QH_STANDIN_GET(FaviconUri, LPWSTR, std::wstring())
  HRESULT STDMETHODCALLTYPE Print(ICoreWebView2PrintSettings* printSettings, ICoreWebView2PrintCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND printDialogKind) override;
  QH_STANDIN_EVENT(ICoreWebView2_18, LaunchingExternalUriScheme, ICoreWebView2LaunchingExternalUriSchemeEventHandler)
  QH_STANDIN_PROPERTY(MemoryUsageTargetLevel, COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL, memoryLevel_)
  QH_STANDIN_GET(FrameId, UINT32, 1)
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override;
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
      COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJsonWithAdditionalObjects(
      LPCWSTR webMessageAsJson, ICoreWebView2ObjectCollectionView* additionalObjects) override;
  QH_STANDIN_EVENT(ICoreWebView2_24, NotificationReceived, ICoreWebView2NotificationReceivedEventHandler)
  QH_STANDIN_EVENT(ICoreWebView2_25, SaveAsUIShowing, ICoreWebView2SaveAsUIShowingEventHandler)
  QH_STANDIN_EVENT(ICoreWebView2_26, SaveFileSecurityCheckStarting, ICoreWebView2SaveFileSecurityCheckStartingEventHandler)
  QH_STANDIN_EVENT(ICoreWebView2_27, ScreenCaptureStarting, ICoreWebView2ScreenCaptureStartingEventHandler)
  HRESULT STDMETHODCALLTYPE get_Find(ICoreWebView2Find** value) override;

  // The engine side, used by the controller, the page script and the control interface.
  HWND window() const { return page_.handle(); }
  // Sets the state that closed() reports; PlayInTurns stops running steps once the web view is
  // closed.
  void Close();
  bool closed() const { return closed_; }
  int index() const { return index_; }
  // `source`: the address the message says it came from (default: the one shown).
  void PostMessageFromPage(const std::wstring& message, bool asJson, std::optional<std::wstring> source = {});
  // Runs the resource road for `uri` without a navigation (a page's sub-resource).
  void RequestResource(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context);
  // Models a page asking for a new window, carrying the same details the host sees in
  // NewWindowRequested: target, name, whether a user started it, and the window features.
  void RequestNewWindow(const std::wstring& uri, const std::wstring& name, bool userInitiated,
                        WindowFeatureValues features);
  void RaiseEmptyEvent(const std::wstring& name);
  void RaiseDevToolsEvent(const std::wstring& eventName, const std::wstring& parametersJson);
  // The only Raise helper here that returns an HRESULT, so a caller can tell whether the named
  // event with its JSON arguments was raised.
  HRESULT RaiseNamedEvent(const std::wstring& name, const std::string& argumentsJson);
  void SetDocumentTitle(const std::wstring& title);
  // Snapshot of the page state as narrow JSON, const so reading it back changes nothing.
  std::string StateJson() const;
  Controller* controller() const { return controller_; }
  // Returns a non-owning pointer; script_ owns the object, so it lives only as long as this
  // WebView.
  PageScript* pageScript() const { return script_.get(); }
  // A navigation the page itself starts (a link, a script); its answer comes
  // `delay` later, so it stays pending that long.
  void NavigateFromPage(const std::wstring& uri, std::chrono::milliseconds delay = {});
  // The page's history.replaceState: a new address for the document shown.
  void ReplaceStateFromPage(const std::wstring& uri);
  // Ends a load that the load delay still holds, now (the page script's
  // "endLoad"): a test ends the load when its steps are done, not by the clock.
  void EndHeldLoad();
  // From now on `uri`, when neither the host nor a mapped folder serves it, is
  // answered as a server on the network would: `status` (default 200),
  // `headers` (an object) and `body` from the JSON arguments.
  void ServeFromNetwork(const std::wstring& uri, const std::string& argumentsJson);
  // Raises DownloadStarting and records the host's answer once it is complete.
  void RaiseDownload(const std::wstring& uri, const std::wstring& mimeType, INT64 totalBytes,
                     const std::wstring& resultFilePath);

  // Finds a live web view by the number from index() or by its COM interface pointer.
  static WebView* FromIndex(int index);
  static WebView* FromInterface(ICoreWebView2* webView);

private:
  // Controller may reach the private state and helpers below directly.
  friend class Controller;
  struct Navigation;

  // Gatekeeper run first by every generated event accessor; a failed result ends the call with
  // that HRESULT.
  HRESULT Enter(const wchar_t* member, CallArguments arguments);
  // Common start for all navigations. content carries the document body for string navigations,
  // and delay postpones the answer in the same way as NavigateFromPage.
  void StartNavigation(std::wstring uri, COREWEBVIEW2_NAVIGATION_KIND kind, std::optional<std::string> content,
                       std::chrono::milliseconds delay = {});
  // Handles a navigation that stays in the shown document, such as ReplaceStateFromPage.
  void MoveWithinDocument(const std::shared_ptr<Navigation>& navigation);
  // Each step in a message-loop turn of its own, while the web view is open
  // and `goesOn` holds.
  void PlayInTurns(std::deque<std::function<void()>> steps, std::function<bool()> goesOn);
  // What a navigation started (or a Stop) sends: after the events of a commit
  // still on their way, as the engine sent those first.
  void PostAfterCommitEvents(std::function<void()> task);
  void KeepDocument(const std::shared_ptr<Navigation>& navigation, const ResourceAnswer& answer);
  // Takes the answer by value, because Fetch delivers it to its done callback and it may then be
  // stored.
  void FinishNavigation(const std::shared_ptr<Navigation>& navigation, ResourceAnswer answer);
  // Identifies the navigation by the same 64-bit id that navigationCounter_ counts with, and
  // reports success, web error status and HTTP status.
  void CompleteNavigation(UINT64 id, bool success, COREWEBVIEW2_WEB_ERROR_STATUS error, int status);
  // A navigation has started and brought no document yet.
  bool DocumentPending() const;
  // Scripts arriving while DocumentPending() holds can be parked in waitingScripts_ and run later
  // by RunWaitingScripts.
  void RunScript(const std::wstring& script, ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> handler);
  // Runs the scripts that waited for the pending navigation, in the document
  // shown now.
  void RunWaitingScripts();
  void CompleteScriptRegistration(const std::wstring& id, bool succeeded);
  // Starts a new document in the page, which is when registered document scripts are meant to run.
  void CreateDocument();
  // Finds the answer for `uri`: the host through a matching filter, else a mapped
  // folder, else nothing; `done` then runs from the message loop.
  void Fetch(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
             std::function<void(ResourceAnswer)> done);
  // Tells whether any entry in filters_ covers this uri and context, which decides whether Fetch
  // asks the host.
  bool Filtered(const std::wstring& uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) const;
  // Empty optional when no mapping in mappings_ serves the uri.
  std::optional<ResourceAnswer> ServeMappedFolder(const std::wstring& uri) const;
  // Records an answer in answers_ for reading back.
  void Remember(const ResourceAnswer& answer);
  void Repaint();
  // Shared by both add filter entry points; member names the COM call for its error reporting.
  HRESULT AddFilter(const wchar_t* member, LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds);
  HRESULT RemoveFilter(const wchar_t* member, LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
                       COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds);
  // Shared by the PostWebMessage entry points: json is the message as JSON, and text is set only
  // when the host posted a plain string.
  HRESULT PostToPage(const wchar_t* member, const std::wstring& json, std::optional<std::wstring> text);
  // Shared by both DevTools protocol entry points; sessionId is only present for the ForSession
  // variant.
  HRESULT CallDevTools(const wchar_t* member, LPCWSTR sessionId, LPCWSTR methodName, LPCWSTR parametersAsJson,
                       ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler);

  ComPtr<Environment> environment_;
  // Raw and not owned here, unlike the counted environment_ and profile_.
  Controller* controller_;
  ComPtr<Profile> profile_;
  ComPtr<Settings> settings_;
  PageWindow page_;
  // The number that index() returns and FromIndex looks up.
  int index_;
  bool closed_ = false;

  // Address and title both start at about:blank before any navigation.
  std::wstring source_ = L"about:blank";
  std::wstring title_ = L"about:blank";
  std::vector<std::wstring> history_;
  // Position within history_, zero while history_ is still empty.
  size_t historyIndex_ = 0;
  // Source of the 64-bit navigation ids.
  UINT64 navigationCounter_ = 0;
  // Shared so deferred steps can still hold a navigation after this pointer has moved on to a
  // newer one.
  std::shared_ptr<Navigation> currentNavigation_;
  bool commitEventsOwed_ = false;  // a commit's events are still on their way
  // Tasks parked by PostAfterCommitEvents while commitEventsOwed_ is set.
  std::vector<std::function<void()>> afterCommitEvents_;
  std::function<void()> heldLoad_;  // the end of a load the load delay holds
  // The answer for the most recent load, empty until one arrives.
  std::optional<ResourceAnswer> lastAnswer_;

  std::vector<ResourceFilter> filters_;
  std::vector<VirtualHostMapping> mappings_;
  std::vector<DocumentScript> documentScripts_;
  // Counts up from 1, so ids handed out in one web view do not repeat.
  int nextScriptId_ = 1;
  std::vector<std::wstring> executedScripts_;
  // A script that waited for a pending document, together with the completion handler to call once
  // it runs.
  struct WaitingScript {
    std::wstring text;
    ComPtr<ICoreWebView2ExecuteScriptCompletedHandler> handler;
  };
  std::vector<WaitingScript> waitingScripts_;
  std::vector<std::wstring> messagesToPage_;
  std::vector<std::wstring> devToolsCalls_;
  std::vector<std::wstring> hostObjects_;
  // One receiver per DevTools event name, so repeated GetDevToolsProtocolEventReceiver calls for
  // the same name can share an entry.
  std::map<std::wstring, ComPtr<DevToolsReceiver>> devToolsReceivers_;
  // Every answer kept by Remember, in the order it arrived.
  std::vector<ResourceAnswer> answers_;
  // Answers registered by ServeFromNetwork, keyed by exact uri.
  std::map<std::wstring, ResourceAnswer> network_;

  // Flags kept as BOOL so the getters can hand them back without conversion.
  BOOL muted_ = FALSE;
  BOOL suspended_ = FALSE;
  BOOL downloadDialogOpen_ = FALSE;
  COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT downloadDialogAlignment_ =
      COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT_TOP_RIGHT;
  POINT downloadDialogMargin_{};
  std::wstring statusBarText_;
  COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL memoryLevel_ = COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_NORMAL;
  // Owns the page script that pageScript() exposes.
  std::unique_ptr<PageScript> script_;
};

}  // namespace qh::standin
