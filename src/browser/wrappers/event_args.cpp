/*
 * Binds each event-arguments wrapper's properties to the engine members of the argument interface
 * it wraps, mostly through the QH_WV_READ, QH_WV_READ_FROM and QH_WV_PROPERTY macros. PROPERTY is
 * used for members the host may set, such as Cancel and Handled, and READ for the rest. READ_FROM
 * names the engine member when it differs from the property, as URI reads get_Uri. The number
 * after the property type matches the version of the argument interface that declares the member.
 * Physical key status is the one read written by hand: a template takes one field out of the
 * engine's whole status record.
 */
#include "browser/wrappers/event_args.h"

#include <limits>
#include <optional>

namespace qh {
namespace {

// Farther off than any screen reaches: what a form reads when the engine gave no location.
constexpr POINT kNoLocation{std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::min()};

}  // namespace

TCoreWebView2AcceleratorKeyPressedEventArgs::TCoreWebView2AcceleratorKeyPressedEventArgs(
    ICoreWebView2AcceleratorKeyPressedEventArgs* aArgs)
    : TWVWrapper(aArgs) {}

// Key kind, virtual key, lParam and Handled are on version 1; IsBrowserAcceleratorKeyEnabled needs
// version 2.
QH_WV_READ(TCoreWebView2AcceleratorKeyPressedEventArgs, TWVKeyEventKind, KeyEventKind, 1)
QH_WV_READ(TCoreWebView2AcceleratorKeyPressedEventArgs, uint32_t, VirtualKey, 1)
QH_WV_READ(TCoreWebView2AcceleratorKeyPressedEventArgs, int32_t, KeyEventLParam, 1)
QH_WV_PROPERTY(TCoreWebView2AcceleratorKeyPressedEventArgs, bool, Handled, 1)
QH_WV_PROPERTY(TCoreWebView2AcceleratorKeyPressedEventArgs, bool, IsBrowserAcceleratorKeyEnabled, 2)

// Each of the six asks the engine for the whole record and answers its own field.
template <class Field>
Field TCoreWebView2AcceleratorKeyPressedEventArgs::PhysicalKeyStatus(
    Field COREWEBVIEW2_PHYSICAL_KEY_STATUS::*aField) const {
  // A failed read leaves the optional empty, so every field answers its zero value: RepeatCount
  // and ScanCode give 0 and the four flags give false.
  auto status = EngineRead<std::optional<COREWEBVIEW2_PHYSICAL_KEY_STATUS>>(
      Intf<1>(), &ICoreWebView2AcceleratorKeyPressedEventArgs::get_PhysicalKeyStatus, std::nullopt);
  // The member pointer selects the requested field from the record, with Field{} as the fallback.
  return status ? (*status).*aField : Field{};
}

uint32_t TCoreWebView2AcceleratorKeyPressedEventArgs::RepeatCount() const {
  return PhysicalKeyStatus(&COREWEBVIEW2_PHYSICAL_KEY_STATUS::RepeatCount);
}

uint32_t TCoreWebView2AcceleratorKeyPressedEventArgs::ScanCode() const {
  return PhysicalKeyStatus(&COREWEBVIEW2_PHYSICAL_KEY_STATUS::ScanCode);
}

bool TCoreWebView2AcceleratorKeyPressedEventArgs::IsExtendedKey() const {
  // The record's flags are BOOL, so any nonzero value counts as true.
  return PhysicalKeyStatus(&COREWEBVIEW2_PHYSICAL_KEY_STATUS::IsExtendedKey) != FALSE;
}

bool TCoreWebView2AcceleratorKeyPressedEventArgs::IsMenuKeyDown() const {
  return PhysicalKeyStatus(&COREWEBVIEW2_PHYSICAL_KEY_STATUS::IsMenuKeyDown) != FALSE;
}

bool TCoreWebView2AcceleratorKeyPressedEventArgs::WasKeyDown() const {
  return PhysicalKeyStatus(&COREWEBVIEW2_PHYSICAL_KEY_STATUS::WasKeyDown) != FALSE;
}

bool TCoreWebView2AcceleratorKeyPressedEventArgs::IsKeyReleased() const {
  return PhysicalKeyStatus(&COREWEBVIEW2_PHYSICAL_KEY_STATUS::IsKeyReleased) != FALSE;
}

TCoreWebView2NavigationStartingEventArgs::TCoreWebView2NavigationStartingEventArgs(
    ICoreWebView2NavigationStartingEventArgs* aArgs)
    : TWVWrapper(aArgs) {}

// URI and NavigationID read the engine's get_Uri and get_NavigationId;
// AdditionalAllowedFrameAncestors needs version 2 and NavigationKind needs version 3.
QH_WV_READ_FROM(TCoreWebView2NavigationStartingEventArgs, wvstring, URI, 1, get_Uri)
QH_WV_READ(TCoreWebView2NavigationStartingEventArgs, bool, IsUserInitiated, 1)
QH_WV_READ(TCoreWebView2NavigationStartingEventArgs, bool, IsRedirected, 1)
QH_WV_READ(TCoreWebView2NavigationStartingEventArgs, ComPtr<ICoreWebView2HttpRequestHeaders>, RequestHeaders, 1)
QH_WV_PROPERTY(TCoreWebView2NavigationStartingEventArgs, bool, Cancel, 1)
QH_WV_READ_FROM(TCoreWebView2NavigationStartingEventArgs, uint64_t, NavigationID, 1, get_NavigationId)
QH_WV_PROPERTY(TCoreWebView2NavigationStartingEventArgs, wvstring, AdditionalAllowedFrameAncestors, 2)
QH_WV_READ(TCoreWebView2NavigationStartingEventArgs, TWVNavigationKind, NavigationKind, 3)

TCoreWebView2NewWindowRequestedEventArgs::TCoreWebView2NewWindowRequestedEventArgs(
    ICoreWebView2NewWindowRequestedEventArgs* aArgs)
    : TWVWrapper(aArgs) {}

// NewWindow and Handled are writable; Deferral is read through GetDeferral, as in the other
// wrappers here; Name needs version 2 and OriginalSourceFrameInfo needs version 3.
QH_WV_READ_FROM(TCoreWebView2NewWindowRequestedEventArgs, wvstring, URI, 1, get_Uri)
QH_WV_PROPERTY(TCoreWebView2NewWindowRequestedEventArgs, ComPtr<ICoreWebView2>, NewWindow, 1)
QH_WV_PROPERTY(TCoreWebView2NewWindowRequestedEventArgs, bool, Handled, 1)
QH_WV_READ(TCoreWebView2NewWindowRequestedEventArgs, bool, IsUserInitiated, 1)
QH_WV_READ_FROM(TCoreWebView2NewWindowRequestedEventArgs, ComPtr<ICoreWebView2Deferral>, Deferral, 1, GetDeferral)
QH_WV_READ(TCoreWebView2NewWindowRequestedEventArgs, ComPtr<ICoreWebView2WindowFeatures>, WindowFeatures, 1)
QH_WV_READ(TCoreWebView2NewWindowRequestedEventArgs, wvstring, Name, 2)
QH_WV_READ(TCoreWebView2NewWindowRequestedEventArgs, ComPtr<ICoreWebView2FrameInfo>, OriginalSourceFrameInfo, 3)

TCoreWebView2PermissionRequestedEventArgs::TCoreWebView2PermissionRequestedEventArgs(
    ICoreWebView2PermissionRequestedEventArgs* aArgs)
    : TWVWrapper(aArgs) {}

// Takes the version 2 interface and hands it to AssignVersions<2> rather than to the TWVWrapper
// constructor that the other constructors use.
TCoreWebView2PermissionRequestedEventArgs::TCoreWebView2PermissionRequestedEventArgs(
    ICoreWebView2PermissionRequestedEventArgs2* aArgs) {
  AssignVersions<2>(aArgs);
}

// State is writable from version 1; Handled needs version 2 and SavesInProfile needs version 3.
QH_WV_READ_FROM(TCoreWebView2PermissionRequestedEventArgs, wvstring, URI, 1, get_Uri)
QH_WV_PROPERTY(TCoreWebView2PermissionRequestedEventArgs, TWVPermissionState, State, 1)
QH_WV_READ(TCoreWebView2PermissionRequestedEventArgs, TWVPermissionKind, PermissionKind, 1)
QH_WV_READ(TCoreWebView2PermissionRequestedEventArgs, bool, IsUserInitiated, 1)
QH_WV_READ_FROM(TCoreWebView2PermissionRequestedEventArgs, ComPtr<ICoreWebView2Deferral>, Deferral, 1, GetDeferral)
QH_WV_PROPERTY(TCoreWebView2PermissionRequestedEventArgs, bool, Handled, 2)
QH_WV_PROPERTY(TCoreWebView2PermissionRequestedEventArgs, bool, SavesInProfile, 3)

TCoreWebView2WebMessageReceivedEventArgs::TCoreWebView2WebMessageReceivedEventArgs(
    ICoreWebView2WebMessageReceivedEventArgs* aArgs)
    : TWVWrapper(aArgs) {}

// WebMessageAsString calls the engine's TryGetWebMessageAsString, and AdditionalObjects needs
// version 2.
QH_WV_READ(TCoreWebView2WebMessageReceivedEventArgs, wvstring, Source, 1)
QH_WV_READ(TCoreWebView2WebMessageReceivedEventArgs, wvstring, WebMessageAsJson, 1)
QH_WV_READ_FROM(TCoreWebView2WebMessageReceivedEventArgs, wvstring, WebMessageAsString, 1, TryGetWebMessageAsString)
QH_WV_READ(TCoreWebView2WebMessageReceivedEventArgs, ComPtr<ICoreWebView2ObjectCollectionView>, AdditionalObjects,
           2)

TCoreWebView2WebResourceRequestedEventArgs::TCoreWebView2WebResourceRequestedEventArgs(
    ICoreWebView2WebResourceRequestedEventArgs* aArgs)
    : TWVWrapper(aArgs) {}

// Response is the one writable member, through which a handler supplies the reply;
// RequestedSourceKind needs version 2.
QH_WV_READ(TCoreWebView2WebResourceRequestedEventArgs, ComPtr<ICoreWebView2WebResourceRequest>, Request, 1)
QH_WV_PROPERTY(TCoreWebView2WebResourceRequestedEventArgs, ComPtr<ICoreWebView2WebResourceResponse>, Response, 1)
QH_WV_READ_FROM(TCoreWebView2WebResourceRequestedEventArgs, ComPtr<ICoreWebView2Deferral>, Deferral, 1, GetDeferral)
QH_WV_READ(TCoreWebView2WebResourceRequestedEventArgs, TWVWebResourceContext, ResourceContext, 1)
QH_WV_READ(TCoreWebView2WebResourceRequestedEventArgs, TWVWebResourceRequestSourceKind, RequestedSourceKind, 2)

TCoreWebView2WebResourceResponseReceivedEventArgs::TCoreWebView2WebResourceResponseReceivedEventArgs(
    ICoreWebView2WebResourceResponseReceivedEventArgs* aArgs)
    : TWVWrapper(aArgs) {}

QH_WV_READ(TCoreWebView2WebResourceResponseReceivedEventArgs, ComPtr<ICoreWebView2WebResourceRequest>, Request, 1)
QH_WV_READ(TCoreWebView2WebResourceResponseReceivedEventArgs, ComPtr<ICoreWebView2WebResourceResponseView>,
           Response, 1)

TCoreWebView2DownloadStartingEventArgs::TCoreWebView2DownloadStartingEventArgs(
    ICoreWebView2DownloadStartingEventArgs* aArgs)
    : TWVWrapper(aArgs) {}

// Cancel, ResultFilePath and Handled are writable, all on version 1.
QH_WV_READ(TCoreWebView2DownloadStartingEventArgs, ComPtr<ICoreWebView2DownloadOperation>, DownloadOperation, 1)
QH_WV_PROPERTY(TCoreWebView2DownloadStartingEventArgs, bool, Cancel, 1)
QH_WV_PROPERTY(TCoreWebView2DownloadStartingEventArgs, wvstring, ResultFilePath, 1)
QH_WV_PROPERTY(TCoreWebView2DownloadStartingEventArgs, bool, Handled, 1)
QH_WV_READ_FROM(TCoreWebView2DownloadStartingEventArgs, ComPtr<ICoreWebView2Deferral>, Deferral, 1, GetDeferral)

TCoreWebView2ContextMenuRequestedEventArgs::TCoreWebView2ContextMenuRequestedEventArgs(
    ICoreWebView2ContextMenuRequestedEventArgs* aArgs)
    : TWVWrapper(aArgs) {}

// Location passes kNoLocation and SelectedCommandId passes -1 as a trailing value; as
// kNoLocation's own comment says, that value is what the read answers when the engine gives none.
QH_WV_READ(TCoreWebView2ContextMenuRequestedEventArgs, ComPtr<ICoreWebView2ContextMenuItemCollection>, MenuItems, 1)
QH_WV_READ(TCoreWebView2ContextMenuRequestedEventArgs, ComPtr<ICoreWebView2ContextMenuTarget>, ContextMenuTarget, 1)
QH_WV_READ(TCoreWebView2ContextMenuRequestedEventArgs, POINT, Location, 1, kNoLocation)
QH_WV_PROPERTY(TCoreWebView2ContextMenuRequestedEventArgs, int32_t, SelectedCommandId, 1, -1)
QH_WV_PROPERTY(TCoreWebView2ContextMenuRequestedEventArgs, bool, Handled, 1)
QH_WV_READ_FROM(TCoreWebView2ContextMenuRequestedEventArgs, ComPtr<ICoreWebView2Deferral>, Deferral, 1, GetDeferral)

}  // namespace qh
