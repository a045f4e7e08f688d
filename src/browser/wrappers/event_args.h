/*
 * Wraps the argument objects of the engine's web view events so that a handler reads and answers
 * them through typed members instead of raw COM calls. Each class is a TWVWrapper over the first
 * version of its argument interface plus the later versions it lists. Members that belong to a
 * later version rely on the runtime supplying that version. Setters such as SetHandled, SetCancel,
 * SetResponse or SetSelectedCommandId write the handler's decision back into the engine's object.
 * They count only before the handler returns, or while a deferral the handler took is still open.
 */
#pragma once
#include <windows.h>

#include <cstdint>

#include "browser/wrappers/wrapper.h"

namespace qh {

// The event-argument wrappers a form builds over the engine's arguments for the
// length of one event handler. None caches what it reads: every read asks the
// engine again, so a value a handler (or the engine) changed is seen at once.

class TCoreWebView2AcceleratorKeyPressedEventArgs
    : public TWVWrapper<ICoreWebView2AcceleratorKeyPressedEventArgs, ICoreWebView2AcceleratorKeyPressedEventArgs2> {
public:
  explicit TCoreWebView2AcceleratorKeyPressedEventArgs(ICoreWebView2AcceleratorKeyPressedEventArgs* aArgs);

  // Separates key down from key up, and each from its system-key form. VirtualKey and
  // KeyEventLParam describe the same keystroke.
  TWVKeyEventKind KeyEventKind() const;
  uint32_t VirtualKey() const;
  // The raw LPARAM of the window message. Its bits hold the repeat count, scan code, extended,
  // context, previous-state and transition flags that the members below also give one by one.
  int32_t KeyEventLParam() const;
  // From the physical key status.
  uint32_t RepeatCount() const;
  uint32_t ScanCode() const;
  bool IsExtendedKey() const;
  bool IsMenuKeyDown() const;
  bool WasKeyDown() const;
  bool IsKeyReleased() const;
  // Setting it to true tells the engine not to act on the key itself.
  bool Handled() const;
  void SetHandled(bool aValue);
  // Comes from the second interface version. It turns one browser shortcut on or off for this
  // event only, leaving the settings-wide switch as it is.
  bool IsBrowserAcceleratorKeyEnabled() const;
  void SetIsBrowserAcceleratorKeyEnabled(bool aValue);

private:
  // Returns the one field that the member pointer names from the key's physical status. Field is
  // deduced from that pointer, so passing &COREWEBVIEW2_PHYSICAL_KEY_STATUS::ScanCode yields that
  // field's own type.
  template <class Field>
  Field PhysicalKeyStatus(Field COREWEBVIEW2_PHYSICAL_KEY_STATUS::*aField) const;
};

// Raised before a navigation begins. SetCancel(true) stops it, and the second and third interface
// versions add the frame-ancestor list and the navigation kind.
class TCoreWebView2NavigationStartingEventArgs
    : public TWVWrapper<ICoreWebView2NavigationStartingEventArgs, ICoreWebView2NavigationStartingEventArgs2,
                        ICoreWebView2NavigationStartingEventArgs3> {
public:
  explicit TCoreWebView2NavigationStartingEventArgs(ICoreWebView2NavigationStartingEventArgs* aArgs);

  wvstring URI() const;
  bool IsUserInitiated() const;
  bool IsRedirected() const;
  // The headers of the request about to be sent; changes made through this object go out with it.
  ComPtr<ICoreWebView2HttpRequestHeaders> RequestHeaders() const;
  bool Cancel() const;
  void SetCancel(bool aValue);
  // The same id the later events of this navigation carry, so a handler can match them to this
  // start.
  uint64_t NavigationID() const;
  wvstring AdditionalAllowedFrameAncestors() const;
  void SetAdditionalAllowedFrameAncestors(const wvstring& aValue);
  TWVNavigationKind NavigationKind() const;
};

// If the handler neither sets Handled nor supplies a web view through SetNewWindow, the engine
// opens a window of its own. Taking the deferral lets the host create the web view first and set
// it afterwards.
class TCoreWebView2NewWindowRequestedEventArgs
    : public TWVWrapper<ICoreWebView2NewWindowRequestedEventArgs, ICoreWebView2NewWindowRequestedEventArgs2,
                        ICoreWebView2NewWindowRequestedEventArgs3> {
public:
  explicit TCoreWebView2NewWindowRequestedEventArgs(ICoreWebView2NewWindowRequestedEventArgs* aArgs);

  wvstring URI() const;
  ComPtr<ICoreWebView2> NewWindow() const;
  // The web view that is to show the new window.
  void SetNewWindow(ICoreWebView2* aValue);
  bool Handled() const;
  void SetHandled(bool aValue);
  bool IsUserInitiated() const;
  // Taking the deferral postpones the engine's use of these arguments until the deferral is
  // completed.
  ComPtr<ICoreWebView2Deferral> Deferral() const;
  ComPtr<ICoreWebView2WindowFeatures> WindowFeatures() const;
  // From the second interface version; OriginalSourceFrameInfo needs the third.
  wvstring Name() const;
  ComPtr<ICoreWebView2FrameInfo> OriginalSourceFrameInfo() const;
};

class TCoreWebView2PermissionRequestedEventArgs
    : public TWVWrapper<ICoreWebView2PermissionRequestedEventArgs, ICoreWebView2PermissionRequestedEventArgs2,
                        ICoreWebView2PermissionRequestedEventArgs3> {
public:
  explicit TCoreWebView2PermissionRequestedEventArgs(ICoreWebView2PermissionRequestedEventArgs* aArgs);
  // A frame's permission request hands out the second version first.
  explicit TCoreWebView2PermissionRequestedEventArgs(ICoreWebView2PermissionRequestedEventArgs2* aArgs);

  wvstring URI() const;
  // Setting Allow or Deny answers the request without a prompt; leaving the default lets the
  // engine decide.
  TWVPermissionState State() const;
  void SetState(TWVPermissionState aValue);
  TWVPermissionKind PermissionKind() const;
  bool IsUserInitiated() const;
  ComPtr<ICoreWebView2Deferral> Deferral() const;
  // From the second interface version. Setting it on a frame's request keeps the same request from
  // also being raised on the web view.
  bool Handled() const;
  void SetHandled(bool aValue);
  // From the third interface version: whether the answer given here is stored in the profile for
  // later requests.
  bool SavesInProfile() const;
  void SetSavesInProfile(bool aValue);
};

class TCoreWebView2WebMessageReceivedEventArgs
    : public TWVWrapper<ICoreWebView2WebMessageReceivedEventArgs, ICoreWebView2WebMessageReceivedEventArgs2> {
public:
  explicit TCoreWebView2WebMessageReceivedEventArgs(ICoreWebView2WebMessageReceivedEventArgs* aArgs);

  // The address of the document that posted the message.
  wvstring Source() const;
  // Works for any message the page posted; a string arrives quoted as JSON text.
  wvstring WebMessageAsJson() const;
  // Empty unless the page posted a string: the engine refuses any other message.
  wvstring WebMessageAsString() const;
  // Objects the page sent along with the message, from the second interface version.
  ComPtr<ICoreWebView2ObjectCollectionView> AdditionalObjects() const;
};

class TCoreWebView2WebResourceRequestedEventArgs
    : public TWVWrapper<ICoreWebView2WebResourceRequestedEventArgs, ICoreWebView2WebResourceRequestedEventArgs2> {
public:
  explicit TCoreWebView2WebResourceRequestedEventArgs(ICoreWebView2WebResourceRequestedEventArgs* aArgs);

  // The request the page is making, which the handler may change before the engine sends it.
  ComPtr<ICoreWebView2WebResourceRequest> Request() const;
  ComPtr<ICoreWebView2WebResourceResponse> Response() const;
  // The host's answer to the request.
  void SetResponse(ICoreWebView2WebResourceResponse* aValue);
  ComPtr<ICoreWebView2Deferral> Deferral() const;
  // The kind of resource, such as a document or an image, that the request is for.
  TWVWebResourceContext ResourceContext() const;
  // From the second interface version: whether the request came from the document, a shared worker
  // or a service worker.
  TWVWebResourceRequestSourceKind RequestedSourceKind() const;
};

// Raised once a response has arrived; the response is a view to read, not one the handler
// replaces.
class TCoreWebView2WebResourceResponseReceivedEventArgs
    : public TWVWrapper<ICoreWebView2WebResourceResponseReceivedEventArgs> {
public:
  explicit TCoreWebView2WebResourceResponseReceivedEventArgs(ICoreWebView2WebResourceResponseReceivedEventArgs* aArgs);

  ComPtr<ICoreWebView2WebResourceRequest> Request() const;
  ComPtr<ICoreWebView2WebResourceResponseView> Response() const;
};

// SetCancel(true) stops the download, SetResultFilePath chooses where it is saved, and
// SetHandled(true) hides the engine's download interface.
class TCoreWebView2DownloadStartingEventArgs : public TWVWrapper<ICoreWebView2DownloadStartingEventArgs> {
public:
  explicit TCoreWebView2DownloadStartingEventArgs(ICoreWebView2DownloadStartingEventArgs* aArgs);

  ComPtr<ICoreWebView2DownloadOperation> DownloadOperation() const;
  bool Cancel() const;
  void SetCancel(bool aValue);
  wvstring ResultFilePath() const;
  void SetResultFilePath(const wvstring& aValue);
  bool Handled() const;
  void SetHandled(bool aValue);
  ComPtr<ICoreWebView2Deferral> Deferral() const;
};

// MenuItems can be edited to change the engine's menu. With Handled set, the host shows its own
// menu and reports the user's pick through SetSelectedCommandId.
class TCoreWebView2ContextMenuRequestedEventArgs : public TWVWrapper<ICoreWebView2ContextMenuRequestedEventArgs> {
public:
  explicit TCoreWebView2ContextMenuRequestedEventArgs(ICoreWebView2ContextMenuRequestedEventArgs* aArgs);

  ComPtr<ICoreWebView2ContextMenuItemCollection> MenuItems() const;
  ComPtr<ICoreWebView2ContextMenuTarget> ContextMenuTarget() const;
  // (-2147483648, -2147483648) when the engine gives no location.
  POINT Location() const;
  // -1 while no command is selected.
  int32_t SelectedCommandId() const;
  void SetSelectedCommandId(int32_t aValue);
  bool Handled() const;
  void SetHandled(bool aValue);
  ComPtr<ICoreWebView2Deferral> Deferral() const;
};

}  // namespace qh
