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

// One custom URI scheme the application wants the engine to know.
struct TWVCustomSchemeInfo {
  wvstring SchemeName;
  bool TreatAsSecure = false;
  wvstring AllowedDomains;  // comma-separated origins
  bool HasAuthorityComponent = false;
};

using TWVCustomSchemeInfoArray = std::vector<TWVCustomSchemeInfo>;

}  // namespace qh
