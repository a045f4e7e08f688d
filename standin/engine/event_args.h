/*
 * Most interface members come from the property macros, each naming a member and the field or
 * fixed value it reports. Values a handler may change, such as Cancel, Handled, a response or a
 * chosen file path, are read back by the raising code through plain C++ accessors once the
 * handlers have returned. Classes whose event may be deferred hold a DeferralSlot: the host
 * reaches it through GetDeferral, and the raising code through deferral(). Some objects are parts
 * of others: WindowFeatures is made by NewWindowRequestedArgs, while ContextMenuItemCollection and
 * ContextMenuTarget are handed to ContextMenuRequestedArgs.
 */
#pragma once
// The arguments of the events the stand-in raises. Each holds plain values that
// the raising code (or a test, through the control interface) chose, and keeps
// what the host's handlers set.
#include <optional>
#include <string>
#include <vector>

#include "standin/engine/event_list.h"
#include "standin/engine/properties.h"
#include "standin/engine/resources.h"

namespace qh::standin {

// The raising code reads Cancel back through cancelled(); IsRedirected is always false, and
// AdditionalAllowedFrameAncestors starts empty and may be set by a handler.
class NavigationStartingArgs : public ComObject<EngineStub<ICoreWebView2NavigationStartingEventArgs3>> {
public:
  // The navigation id is also what NavigationCompletedArgs, ContentLoadingArgs and
  // DomContentLoadedArgs report, so a host can match the events of one navigation when the raising
  // code passes the same id to each.
  NavigationStartingArgs(std::wstring uri, UINT64 id, COREWEBVIEW2_NAVIGATION_KIND kind, bool userInitiated)
      : uri_(std::move(uri)), id_(id), kind_(kind), userInitiated_(userInitiated) {}
  QH_STANDIN_GET(Uri, LPWSTR, uri_)
  QH_STANDIN_GET(IsUserInitiated, BOOL, userInitiated_)
  QH_STANDIN_GET(IsRedirected, BOOL, false)
  QH_STANDIN_GET(RequestHeaders, ICoreWebView2HttpRequestHeaders*, headers_)
  QH_STANDIN_PROPERTY(Cancel, BOOL, cancel_)
  QH_STANDIN_GET(NavigationId, UINT64, id_)
  QH_STANDIN_TEXT_PROPERTY(AdditionalAllowedFrameAncestors, ancestors_)
  QH_STANDIN_GET(NavigationKind, COREWEBVIEW2_NAVIGATION_KIND, kind_)
  bool cancelled() const { return cancel_; }

private:
  std::wstring uri_;
  UINT64 id_;
  COREWEBVIEW2_NAVIGATION_KIND kind_;
  bool userInitiated_;
  BOOL cancel_ = FALSE;
  std::wstring ancestors_;
  // Each args object makes its own RequestHeaders over an empty HeaderList, so no two navigations
  // share one.
  ComPtr<RequestHeaders> headers_ = Make<RequestHeaders>(HeaderList{});
};

class NavigationCompletedArgs : public ComObject<EngineStub<ICoreWebView2NavigationCompletedEventArgs2>> {
public:
  // Success, error status and HTTP status are separate values the raising code chooses; none of
  // them is settable by the host.
  NavigationCompletedArgs(bool success, COREWEBVIEW2_WEB_ERROR_STATUS error, UINT64 id, int httpStatus)
      : success_(success), error_(error), id_(id), httpStatus_(httpStatus) {}
  QH_STANDIN_GET(IsSuccess, BOOL, success_)
  QH_STANDIN_GET(WebErrorStatus, COREWEBVIEW2_WEB_ERROR_STATUS, error_)
  QH_STANDIN_GET(NavigationId, UINT64, id_)
  QH_STANDIN_GET(HttpStatusCode, int, httpStatus_)

private:
  bool success_;
  COREWEBVIEW2_WEB_ERROR_STATUS error_;
  UINT64 id_;
  int httpStatus_;
};

class SourceChangedArgs : public ComObject<EngineStub<ICoreWebView2SourceChangedEventArgs>> {
public:
  // Whether the source change came with a new document, as chosen by the raising code.
  explicit SourceChangedArgs(bool newDocument) : newDocument_(newDocument) {}
  QH_STANDIN_GET(IsNewDocument, BOOL, newDocument_)

private:
  bool newDocument_;
};

class ContentLoadingArgs : public ComObject<EngineStub<ICoreWebView2ContentLoadingEventArgs>> {
public:
  // The error-page flag and navigation id are fixed at construction.
  ContentLoadingArgs(bool errorPage, UINT64 id) : errorPage_(errorPage), id_(id) {}
  QH_STANDIN_GET(IsErrorPage, BOOL, errorPage_)
  QH_STANDIN_GET(NavigationId, UINT64, id_)

private:
  bool errorPage_;
  UINT64 id_;
};

class DomContentLoadedArgs : public ComObject<EngineStub<ICoreWebView2DOMContentLoadedEventArgs>> {
public:
  explicit DomContentLoadedArgs(UINT64 id) : id_(id) {}
  QH_STANDIN_GET(NavigationId, UINT64, id_)

private:
  UINT64 id_;
};

// Feature values as the page gave them; left, top, width and height are reported whether or not
// hasPosition or hasSize says they were given, and all four display flags default to true.
struct WindowFeatureValues {
  bool hasPosition = false;
  bool hasSize = false;
  UINT32 left = 0, top = 0, width = 0, height = 0;
  bool menuBar = true, status = true, toolbar = true, scrollBars = true;
};

class WindowFeatures : public ComObject<EngineStub<ICoreWebView2WindowFeatures>> {
public:
  explicit WindowFeatures(WindowFeatureValues values) : values_(values) {}
  QH_STANDIN_GET(HasPosition, BOOL, values_.hasPosition)
  QH_STANDIN_GET(HasSize, BOOL, values_.hasSize)
  QH_STANDIN_GET(Left, UINT32, values_.left)
  QH_STANDIN_GET(Top, UINT32, values_.top)
  QH_STANDIN_GET(Width, UINT32, values_.width)
  QH_STANDIN_GET(Height, UINT32, values_.height)
  QH_STANDIN_GET(ShouldDisplayMenuBar, BOOL, values_.menuBar)
  QH_STANDIN_GET(ShouldDisplayStatus, BOOL, values_.status)
  QH_STANDIN_GET(ShouldDisplayToolbar, BOOL, values_.toolbar)
  QH_STANDIN_GET(ShouldDisplayScrollBars, BOOL, values_.scrollBars)

private:
  WindowFeatureValues values_;
};

class NewWindowRequestedArgs : public ComObject<EngineStub<ICoreWebView2NewWindowRequestedEventArgs3>> {
public:
  NewWindowRequestedArgs(std::wstring uri, std::wstring name, bool userInitiated, WindowFeatureValues features)
      : uri_(std::move(uri)), name_(std::move(name)), userInitiated_(userInitiated),
        features_(Make<WindowFeatures>(features)) {}
  QH_STANDIN_GET(Uri, LPWSTR, uri_)
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* newWindow) override {
    // Replaces any window set before; the raising code reads the host's choice through newWindow()
    // after the handlers return, together with handled().
    newWindow_ = ComPtr<ICoreWebView2>(newWindow);
    return S_OK;
  }
  QH_STANDIN_GET(NewWindow, ICoreWebView2*, newWindow_)
  QH_STANDIN_PROPERTY(Handled, BOOL, handled_)
  QH_STANDIN_GET(IsUserInitiated, BOOL, userInitiated_)
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override { return deferral_.Get(deferral); }
  QH_STANDIN_GET(WindowFeatures, ICoreWebView2WindowFeatures*, features_)
  QH_STANDIN_GET(Name, LPWSTR, name_)
  DeferralSlot& deferral() { return deferral_; }
  const ComPtr<ICoreWebView2>& newWindow() const { return newWindow_; }
  bool handled() const { return handled_; }
  const std::wstring& uri() const { return uri_; }

private:
  std::wstring uri_;
  std::wstring name_;
  bool userInitiated_;
  ComPtr<WindowFeatures> features_;
  ComPtr<ICoreWebView2> newWindow_;
  BOOL handled_ = FALSE;
  DeferralSlot deferral_;
};

class WebResourceRequestedArgs : public ComObject<EngineStub<ICoreWebView2WebResourceRequestedEventArgs2>> {
public:
  // The request object is shared with the raising code, which made it; the context says what kind
  // of resource is asked for.
  WebResourceRequestedArgs(ComPtr<WebResourceRequest> request, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context)
      : request_(std::move(request)), context_(context) {}
  QH_STANDIN_GET(Request, ICoreWebView2WebResourceRequest*, request_)
  QH_STANDIN_GET(Response, ICoreWebView2WebResourceResponse*, response_)
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    // Replaces any response set before; response() gives the raising code the last one a handler
    // set.
    response_ = ComPtr<ICoreWebView2WebResourceResponse>(response);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override { return deferral_.Get(deferral); }
  // The source kind is always DOCUMENT here.
  QH_STANDIN_GET(ResourceContext, COREWEBVIEW2_WEB_RESOURCE_CONTEXT, context_)
  QH_STANDIN_GET(RequestedSourceKind, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS,
                 COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT)
  DeferralSlot& deferral() { return deferral_; }
  const ComPtr<ICoreWebView2WebResourceResponse>& response() const { return response_; }

private:
  ComPtr<WebResourceRequest> request_;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context_;
  ComPtr<ICoreWebView2WebResourceResponse> response_;
  DeferralSlot deferral_;
};

class WebResourceResponseReceivedArgs
    : public ComObject<EngineStub<ICoreWebView2WebResourceResponseReceivedEventArgs>> {
public:
  // The response is offered to the host only through its read-only view interface.
  WebResourceResponseReceivedArgs(ComPtr<WebResourceRequest> request, ComPtr<WebResourceResponse> response)
      : request_(std::move(request)), response_(std::move(response)) {}
  QH_STANDIN_GET(Request, ICoreWebView2WebResourceRequest*, request_)
  QH_STANDIN_GET(Response, ICoreWebView2WebResourceResponseView*, response_)

private:
  ComPtr<WebResourceRequest> request_;
  ComPtr<WebResourceResponse> response_;
};

// A message from the page: `json` always; `text` only when the page posted a string.
class WebMessageReceivedArgs : public ComObject<EngineStub<ICoreWebView2WebMessageReceivedEventArgs2>> {
public:
  WebMessageReceivedArgs(std::wstring source, std::wstring json, std::optional<std::wstring> text)
      : source_(std::move(source)), json_(std::move(json)), text_(std::move(text)) {}
  QH_STANDIN_GET(Source, LPWSTR, source_)
  QH_STANDIN_GET(WebMessageAsJson, LPWSTR, json_)
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
    if (!value) return E_POINTER;
    *value = nullptr;
    // The out pointer was nulled first, so a message posted as something other than a string
    // answers E_INVALIDARG with a null value.
    return text_ ? CopyOut(*text_, value) : E_INVALIDARG;
  }

private:
  std::wstring source_;
  std::wstring json_;
  std::optional<std::wstring> text_;
};

class PermissionRequestedArgs : public ComObject<EngineStub<ICoreWebView2PermissionRequestedEventArgs3>> {
public:
  // State starts at DEFAULT, Handled at FALSE and SavesInProfile at TRUE; state() and handled()
  // give the raising code the host's answer.
  PermissionRequestedArgs(std::wstring uri, COREWEBVIEW2_PERMISSION_KIND kind, bool userInitiated)
      : uri_(std::move(uri)), kind_(kind), userInitiated_(userInitiated) {}
  QH_STANDIN_GET(Uri, LPWSTR, uri_)
  QH_STANDIN_GET(PermissionKind, COREWEBVIEW2_PERMISSION_KIND, kind_)
  QH_STANDIN_GET(IsUserInitiated, BOOL, userInitiated_)
  QH_STANDIN_PROPERTY(State, COREWEBVIEW2_PERMISSION_STATE, state_)
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override { return deferral_.Get(deferral); }
  QH_STANDIN_PROPERTY(Handled, BOOL, handled_)
  QH_STANDIN_PROPERTY(SavesInProfile, BOOL, savesInProfile_)
  DeferralSlot& deferral() { return deferral_; }
  COREWEBVIEW2_PERMISSION_STATE state() const { return state_; }
  bool handled() const { return handled_; }

private:
  std::wstring uri_;
  COREWEBVIEW2_PERMISSION_KIND kind_;
  bool userInitiated_;
  COREWEBVIEW2_PERMISSION_STATE state_ = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
  BOOL handled_ = FALSE;
  BOOL savesInProfile_ = TRUE;
  DeferralSlot deferral_;
};

class ProcessFailedArgs : public ComObject<EngineStub<ICoreWebView2ProcessFailedEventArgs2>> {
public:
  // Only the kind varies; the reason is always unexpected, the exit code 1 and the description
  // empty.
  explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : kind_(kind) {}
  QH_STANDIN_GET(ProcessFailedKind, COREWEBVIEW2_PROCESS_FAILED_KIND, kind_)
  QH_STANDIN_GET(Reason, COREWEBVIEW2_PROCESS_FAILED_REASON, COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED)
  QH_STANDIN_GET(ExitCode, int, 1)
  QH_STANDIN_GET(ProcessDescription, LPWSTR, std::wstring())

private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

class ScriptDialogOpeningArgs : public ComObject<EngineStub<ICoreWebView2ScriptDialogOpeningEventArgs>> {
public:
  // Accept records the acceptance in accepted_; ResultText starts empty and takes what a handler
  // puts there.
  ScriptDialogOpeningArgs(std::wstring uri, COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, std::wstring message,
                          std::wstring defaultText)
      : uri_(std::move(uri)), kind_(kind), message_(std::move(message)), defaultText_(std::move(defaultText)) {}
  QH_STANDIN_GET(Uri, LPWSTR, uri_)
  QH_STANDIN_GET(Kind, COREWEBVIEW2_SCRIPT_DIALOG_KIND, kind_)
  QH_STANDIN_GET(Message, LPWSTR, message_)
  HRESULT STDMETHODCALLTYPE Accept() override {
    accepted_ = true;
    return S_OK;
  }
  QH_STANDIN_GET(DefaultText, LPWSTR, defaultText_)
  QH_STANDIN_TEXT_PROPERTY(ResultText, resultText_)
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override { return deferral_.Get(deferral); }
  DeferralSlot& deferral() { return deferral_; }

private:
  std::wstring uri_;
  COREWEBVIEW2_SCRIPT_DIALOG_KIND kind_;
  std::wstring message_;
  std::wstring defaultText_;
  std::wstring resultText_;
  bool accepted_ = false;
  DeferralSlot deferral_;
};

class AcceleratorKeyPressedArgs
    : public ComObject<EngineStub<ICoreWebView2AcceleratorKeyPressedEventArgs2>> {
public:
  // Handled starts FALSE and IsBrowserAcceleratorKeyEnabled TRUE; the raising code reads handled()
  // to learn whether the host took the key.
  AcceleratorKeyPressedArgs(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT virtualKey, INT lParam,
                            COREWEBVIEW2_PHYSICAL_KEY_STATUS status)
      : kind_(kind), virtualKey_(virtualKey), lParam_(lParam), status_(status) {}
  QH_STANDIN_GET(KeyEventKind, COREWEBVIEW2_KEY_EVENT_KIND, kind_)
  QH_STANDIN_GET(VirtualKey, UINT, virtualKey_)
  QH_STANDIN_GET(KeyEventLParam, INT, lParam_)
  QH_STANDIN_GET(PhysicalKeyStatus, COREWEBVIEW2_PHYSICAL_KEY_STATUS, status_)
  QH_STANDIN_PROPERTY(Handled, BOOL, handled_)
  QH_STANDIN_PROPERTY(IsBrowserAcceleratorKeyEnabled, BOOL, browserKeyEnabled_)
  bool handled() const { return handled_; }

private:
  COREWEBVIEW2_KEY_EVENT_KIND kind_;
  UINT virtualKey_;
  INT lParam_;
  COREWEBVIEW2_PHYSICAL_KEY_STATUS status_;
  BOOL handled_ = FALSE;
  BOOL browserKeyEnabled_ = TRUE;
};

class MoveFocusRequestedArgs : public ComObject<EngineStub<ICoreWebView2MoveFocusRequestedEventArgs>> {
public:
  // Handled starts FALSE; the reason is fixed by the raising code.
  explicit MoveFocusRequestedArgs(COREWEBVIEW2_MOVE_FOCUS_REASON reason) : reason_(reason) {}
  QH_STANDIN_GET(Reason, COREWEBVIEW2_MOVE_FOCUS_REASON, reason_)
  QH_STANDIN_PROPERTY(Handled, BOOL, handled_)

private:
  COREWEBVIEW2_MOVE_FOCUS_REASON reason_;
  BOOL handled_ = FALSE;
};

class ContextMenuItem : public ComObject<EngineStub<ICoreWebView2ContextMenuItem>> {
public:
  // Used both for the engine's own items and for those the host makes through
  // CreateContextMenuItem; IsEnabled starts TRUE and IsChecked FALSE, and the shortcut description
  // is always empty.
  ContextMenuItem(std::wstring name, std::wstring label, INT32 commandId, COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind)
      : name_(std::move(name)), label_(std::move(label)), commandId_(commandId), kind_(kind) {}
  QH_STANDIN_GET(Name, LPWSTR, name_)
  QH_STANDIN_GET(Label, LPWSTR, label_)
  QH_STANDIN_GET(CommandId, INT32, commandId_)
  QH_STANDIN_GET(ShortcutKeyDescription, LPWSTR, std::wstring())
  QH_STANDIN_GET(Kind, COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND, kind_)
  QH_STANDIN_PROPERTY(IsEnabled, BOOL, enabled_)
  QH_STANDIN_PROPERTY(IsChecked, BOOL, checked_)

private:
  std::wstring name_;
  std::wstring label_;
  INT32 commandId_;
  COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind_;
  BOOL enabled_ = TRUE;
  BOOL checked_ = FALSE;
};

class ContextMenuItemCollection : public ComObject<EngineStub<ICoreWebView2ContextMenuItemCollection>> {
public:
  explicit ContextMenuItemCollection(std::vector<ComPtr<ICoreWebView2ContextMenuItem>> items)
      : items_(std::move(items)) {}
  // Count is the vector's size narrowed to UINT32.
  QH_STANDIN_GET(Count, UINT32, items_.size())
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** value) override {
    if (!value) return E_POINTER;
    if (index >= items_.size()) return E_INVALIDARG;
    // CopyTo hands the host its own reference to the stored item; an index at or past the count is
    // refused.
    return items_[index].CopyTo(value);
  }
  HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 index) override {
    if (index >= items_.size()) return E_INVALIDARG;
    // Later items shift down one: removing index 0 of three leaves the old items 1 and 2 at
    // indexes 0 and 1.
    items_.erase(items_.begin() + index);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE InsertValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem* value) override {
    // An index equal to the count appends, so on an empty collection only index 0 is accepted; a
    // null item is refused.
    if (index > items_.size() || !value) return E_INVALIDARG;
    items_.insert(items_.begin() + index, ComPtr<ICoreWebView2ContextMenuItem>(value));
    return S_OK;
  }
  // Reads each item's name in the current order, so the raising code sees the menu as the handlers
  // left it after removals and insertions.
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    for (const auto& item : items_) {
      CoTaskString name;
      item->get_Name(name.put());
      names.push_back(name.str());
    }
    return names;
  }

private:
  std::vector<ComPtr<ICoreWebView2ContextMenuItem>> items_;
};

class ContextMenuTarget : public ComObject<EngineStub<ICoreWebView2ContextMenuTarget>> {
public:
  ContextMenuTarget(std::wstring pageUri, bool editable, std::wstring selection)
      : pageUri_(std::move(pageUri)), editable_(editable), selection_(std::move(selection)) {}
  // Kind follows the selection: an empty selection gives PAGE, any text gives SELECTED_TEXT, and
  // HasSelection agrees with it. FrameUri repeats the page's address and IsRequestedForMainFrame
  // is always true.
  QH_STANDIN_GET(Kind, COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND,
                 selection_.empty() ? COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND_PAGE
                                    : COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND_SELECTED_TEXT)
  QH_STANDIN_GET(IsEditable, BOOL, editable_)
  QH_STANDIN_GET(IsRequestedForMainFrame, BOOL, true)
  QH_STANDIN_GET(PageUri, LPWSTR, pageUri_)
  QH_STANDIN_GET(FrameUri, LPWSTR, pageUri_)
  QH_STANDIN_GET(HasLinkUri, BOOL, false)
  QH_STANDIN_GET(HasLinkText, BOOL, false)
  QH_STANDIN_GET(HasSourceUri, BOOL, false)
  QH_STANDIN_GET(HasSelection, BOOL, !selection_.empty())
  QH_STANDIN_GET(SelectionText, LPWSTR, selection_)

private:
  std::wstring pageUri_;
  bool editable_;
  std::wstring selection_;
};

class ContextMenuRequestedArgs : public ComObject<EngineStub<ICoreWebView2ContextMenuRequestedEventArgs>> {
public:
  // SelectedCommandId starts at -1 until a handler picks a command; the raising code reads the
  // items and handled() after the handlers return.
  ContextMenuRequestedArgs(ComPtr<ContextMenuItemCollection> items, ComPtr<ContextMenuTarget> target, POINT location)
      : items_(std::move(items)), target_(std::move(target)), location_(location) {}
  QH_STANDIN_GET(MenuItems, ICoreWebView2ContextMenuItemCollection*, items_)
  QH_STANDIN_GET(ContextMenuTarget, ICoreWebView2ContextMenuTarget*, target_)
  QH_STANDIN_GET(Location, POINT, location_)
  QH_STANDIN_PROPERTY(SelectedCommandId, INT32, selectedCommandId_)
  QH_STANDIN_PROPERTY(Handled, BOOL, handled_)
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override { return deferral_.Get(deferral); }
  DeferralSlot& deferral() { return deferral_; }
  // Dereferences the collection, so the args must have been made with a non-null collection.
  const ContextMenuItemCollection& items() const { return *items_.get(); }
  bool handled() const { return handled_; }

private:
  ComPtr<ContextMenuItemCollection> items_;
  ComPtr<ContextMenuTarget> target_;
  POINT location_;
  INT32 selectedCommandId_ = -1;
  BOOL handled_ = FALSE;
  DeferralSlot deferral_;
};

class DownloadOperation : public ComObject<EngineStub<ICoreWebView2DownloadOperation>> {
public:
  // BytesReceived is always 0, CanResume false and ContentDisposition empty; state starts
  // IN_PROGRESS with no interrupt reason.
  DownloadOperation(std::wstring uri, std::wstring mimeType, INT64 totalBytes, std::wstring resultFilePath)
      : uri_(std::move(uri)), mimeType_(std::move(mimeType)), totalBytes_(totalBytes),
        resultFilePath_(std::move(resultFilePath)) {}
  QH_STANDIN_GET(Uri, LPWSTR, uri_)
  QH_STANDIN_GET(ContentDisposition, LPWSTR, std::wstring())
  QH_STANDIN_GET(MimeType, LPWSTR, mimeType_)
  QH_STANDIN_GET(TotalBytesToReceive, INT64, totalBytes_)
  QH_STANDIN_GET(BytesReceived, INT64, 0)
  QH_STANDIN_GET(ResultFilePath, LPWSTR, resultFilePath_)
  QH_STANDIN_GET(State, COREWEBVIEW2_DOWNLOAD_STATE, state_)
  QH_STANDIN_GET(InterruptReason, COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON, interruptReason_)
  QH_STANDIN_GET(CanResume, BOOL, false)
  QH_STANDIN_GET(EstimatedEndTime, LPWSTR, estimatedEndTime_)
  HRESULT STDMETHODCALLTYPE Cancel() override {
    // Only the state and reason change: the download becomes INTERRUPTED with USER_CANCELED, and
    // none of the three event lists is raised from here.
    state_ = COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED;
    interruptReason_ = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED;
    return S_OK;
  }
  // The engine's estimate as ISO 8601 text, empty while it has none.
  void SetEstimatedEndTime(std::wstring text) { estimatedEndTime_ = std::move(text); }
  HRESULT STDMETHODCALLTYPE add_BytesReceivedChanged(ICoreWebView2BytesReceivedChangedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
    return bytesReceived_.Add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_BytesReceivedChanged(EventRegistrationToken token) override {
    return bytesReceived_.Remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_EstimatedEndTimeChanged(ICoreWebView2EstimatedEndTimeChangedEventHandler* handler,
                                                        EventRegistrationToken* token) override {
    return endTime_.Add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_EstimatedEndTimeChanged(EventRegistrationToken token) override {
    return endTime_.Remove(token);
  }
  HRESULT STDMETHODCALLTYPE add_StateChanged(ICoreWebView2StateChangedEventHandler* handler,
                                             EventRegistrationToken* token) override {
    return stateChanged_.Add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_StateChanged(EventRegistrationToken token) override {
    return stateChanged_.Remove(token);
  }

private:
  std::wstring uri_;
  std::wstring mimeType_;
  INT64 totalBytes_;
  std::wstring resultFilePath_;
  std::wstring estimatedEndTime_;
  COREWEBVIEW2_DOWNLOAD_STATE state_ = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON interruptReason_ = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE;
  EventList<ICoreWebView2BytesReceivedChangedEventHandler> bytesReceived_;
  EventList<ICoreWebView2EstimatedEndTimeChangedEventHandler> endTime_;
  EventList<ICoreWebView2StateChangedEventHandler> stateChanged_;
};

class DownloadStartingArgs : public ComObject<EngineStub<ICoreWebView2DownloadStartingEventArgs>> {
public:
  // ResultFilePath starts at the path given here and may be replaced by a handler; the operation
  // keeps its own path from its construction, which setting ResultFilePath does not change. The
  // raising code reads the final path, Cancel and Handled through the accessors.
  explicit DownloadStartingArgs(ComPtr<DownloadOperation> download, std::wstring resultFilePath)
      : download_(std::move(download)), resultFilePath_(std::move(resultFilePath)) {}
  QH_STANDIN_GET(DownloadOperation, ICoreWebView2DownloadOperation*, download_)
  QH_STANDIN_PROPERTY(Cancel, BOOL, cancel_)
  QH_STANDIN_TEXT_PROPERTY(ResultFilePath, resultFilePath_)
  QH_STANDIN_PROPERTY(Handled, BOOL, handled_)
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override { return deferral_.Get(deferral); }
  DeferralSlot& deferral() { return deferral_; }
  bool cancelled() const { return cancel_; }
  bool handled() const { return handled_; }
  const std::wstring& resultFilePath() const { return resultFilePath_; }

private:
  ComPtr<DownloadOperation> download_;
  BOOL cancel_ = FALSE;
  std::wstring resultFilePath_;
  BOOL handled_ = FALSE;
  DeferralSlot deferral_;
};

class DevToolsEventArgs : public ComObject<EngineStub<ICoreWebView2DevToolsProtocolEventReceivedEventArgs2>> {
public:
  // The parameters arrive as JSON text; SessionId is always empty.
  explicit DevToolsEventArgs(std::wstring parametersJson) : parameters_(std::move(parametersJson)) {}
  QH_STANDIN_GET(ParameterObjectAsJson, LPWSTR, parameters_)
  QH_STANDIN_GET(SessionId, LPWSTR, std::wstring())

private:
  std::wstring parameters_;
};

class BrowserProcessExitedArgs : public ComObject<EngineStub<ICoreWebView2BrowserProcessExitedEventArgs>> {
public:
  explicit BrowserProcessExitedArgs(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind) : kind_(kind) {}
  // The id reported is that of the current process.
  QH_STANDIN_GET(BrowserProcessExitKind, COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND, kind_)
  QH_STANDIN_GET(BrowserProcessId, UINT32, GetCurrentProcessId())

private:
  COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND kind_;
};

// The arguments of the events that carry nothing: a bare IUnknown.
class EmptyArgs : public ComObject<UnknownOnly> {};

}  // namespace qh::standin
