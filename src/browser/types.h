#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qh {

// The engine layer's text: UTF-16, like every text in memory.
using wvstring = std::wstring;

enum TWV2LoaderStatus : uint8_t {
  wvlsCreated,
  wvlsLoading,
  wvlsLoaded,
  wvlsImported,
  wvlsInitialized,
  wvlsError,
  wvlsUnloaded
};

enum TWV2DebugLog : uint8_t { dlDisabled, dlEnabled, dlEnabledStdOut, dlEnabledStdErr };

enum TWV2DebugLogLevel : uint8_t { dllDefault, dllInfo, dllWarning, dllError, dllFatal };

enum TWV2KeyEventType : uint8_t { ketKeyDown, ketKeyUp, ketRawKeyDown, ketChar };

enum TWVClearDataStorageTypes : uint8_t {
  cdstAppCache,
  cdstCookies,
  cdstFileSystems,
  cdstIndexeddb,
  cdstLocalStorage,
  cdstShaderCache,
  cdstWebsql,
  cdstServiceWorkers,
  cdstCacheStorage,
  cdstAll
};

// Three-way switches of the loader: leave the engine's default, or force on or off.
enum TWVState : uint8_t { STATE_DEFAULT, STATE_ENABLED, STATE_DISABLED };

enum TWVAutoplayPolicy : uint8_t {
  appDefault,
  appDocumentUserActivationRequired,
  appNoUserGestureRequired,
  appUserGestureRequired
};

enum TWebView2ReleaseChannelPreference : uint8_t { kStable, kCanary };

// The engine's published enumerations and flag sets pass through the layer
// unchanged, as plain unsigned numbers.
using TWVBoundsMode = uint32_t;
using TWVReleaseChannels = uint32_t;
using TWVChannelSearchKind = uint32_t;
using TWVScrollBarStyle = uint32_t;
using TWVTrackingPreventionLevel = uint32_t;
using TWVPreferredColorScheme = uint32_t;
using TWVMemoryUsageTargetLevel = uint32_t;
using TWVDefaultDownloadDialogCornerAlignment = uint32_t;
using TWVPDFToolbarItems = uint32_t;
using TWVPrintStatus = uint32_t;
using TWVSaveAsUIResult = uint32_t;
using TWVMenuItemKind = uint32_t;
using TWVFileSystemHandlePermission = uint32_t;
using TWVWebResourceContext = uint32_t;
using TWVWebResourceRequestSourceKind = uint32_t;
using TWVHostResourceAcccessKind = uint32_t;
using TWVCapturePreviewImageFormat = uint32_t;
using TWVFaviconImageFormat = uint32_t;
using TWVPrintDialogKind = uint32_t;
using TWVSharedBufferAccess = uint32_t;
using TWVMoveFocusReason = uint32_t;
using TWVKeyEventKind = uint32_t;
using TWVNavigationKind = uint32_t;
using TWVPermissionKind = uint32_t;
using TWVPermissionState = uint32_t;
using TWVBrowsingDataKinds = uint32_t;
using TWVPrintOrientation = uint32_t;
using TWVPrintCollation = uint32_t;
using TWVPrintColorMode = uint32_t;
using TWVPrintDuplex = uint32_t;
using TWVPrintMediaSize = uint32_t;
using TWVMouseEventKind = uint32_t;
using TWVMouseEventVirtualKeys = uint32_t;
using TWVPointerEventKind = uint32_t;
using TWVNonClientRegionKind = uint32_t;
using TWVDownloadState = uint32_t;
using TWVDownloadInterruptReason = uint32_t;

// A point in time as days since 1899-12-30 00:00, the fraction being the time of day.
using TDateTime = double;

// One custom URI scheme the application wants the engine to know.
struct TWVCustomSchemeInfo {
  wvstring SchemeName;
  bool TreatAsSecure = false;
  wvstring AllowedDomains;  // comma-separated origins
  bool HasAuthorityComponent = false;
};

using TWVCustomSchemeInfoArray = std::vector<TWVCustomSchemeInfo>;

}  // namespace qh
