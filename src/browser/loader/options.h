#pragma once
#include "browser/routines.h"
#include "browser/types.h"

namespace qh {

class TWVProxySettings {
public:
  bool NoProxyServer = false;
  bool AutoDetect = false;
  wvstring ByPassList;
  wvstring PacUrl;
  wvstring Server;
};

// Everything the engine loader must know before the engine starts. The loader
// exposes these as its own read-write properties; keeping them in one plain
// record lets the switch string be built and tested without a loader.
struct TWVLoaderOptions {
  // Start-up checks and error reporting.
  bool SetCurrentDir = true;
  bool CheckFiles = true;
  bool ShowMessageDlg = true;
  bool InitCOMLibrary = false;
  bool ReRaiseExceptions = false;
  wvstring LoaderDllPath;
  bool UseInternalLoader = false;
  bool AllowOldRuntime = true;

  // Where the engine lives and where it keeps its data.
  wvstring BrowserExecPath;
  wvstring UserDataFolder;

  // The environment-options object.
  wvstring AdditionalBrowserArguments;
  wvstring Language;
  wvstring TargetCompatibleBrowserVersion = ExpectedRuntimeVersion();
  bool AllowSingleSignOnUsingOSPrimaryAccount = false;
  bool ExclusiveUserDataFolderAccess = false;
  bool CustomCrashReportingEnabled = false;
  bool EnableTrackingPrevention = true;
  bool AreBrowserExtensionsEnabled = false;
  TWVChannelSearchKind ChannelSearchKind = 0;
  TWVReleaseChannels ReleaseChannels = 15;  // stable, beta, dev and canary
  TWVScrollBarStyle ScrollBarStyle = 0;

  // Browser switches (CustomCommandLineSwitches).
  bool EnableGPU = true;
  wvstring EnableFeatures;
  wvstring DisableFeatures;
  wvstring EnableBlinkFeatures;
  wvstring DisableBlinkFeatures;
  wvstring BlinkSettings;
  wvstring ForceFieldTrials;
  wvstring ForceFieldTrialParams;
  bool SmartScreenProtectionEnabled = true;
  bool AllowInsecureLocalhost = false;
  bool DisableWebSecurity = false;
  TWVState TouchEvents = STATE_DEFAULT;
  bool HyperlinkAuditing = true;
  TWVAutoplayPolicy AutoplayPolicy = appDefault;
  bool MuteAudio = false;
  wvstring DefaultEncoding;
  bool KioskPrinting = false;
  TWVProxySettings ProxySettings;
  bool AllowFileAccessFromFiles = false;
  bool AllowRunningInsecureContent = false;
  bool DisableBackgroundNetworking = false;
  float ForcedDeviceScaleFactor = 0;
  int32_t RemoteDebuggingPort = 0;
  wvstring RemoteAllowOrigins;
  TWV2DebugLog DebugLog = dlDisabled;
  TWV2DebugLogLevel DebugLogLevel = dllDefault;
  wvstring JavaScriptFlags;
  bool DisableEdgePitchNotification = true;
  wvstring TreatInsecureOriginAsSecure;
  bool OpenOfficeDocumentsInWebViewer = false;
  bool MicrosoftSignIn = false;
  TWVState TLS13HybridizedKyberSupport = STATE_DEFAULT;
  wvstring UserAgent;
  bool AutoAcceptCamAndMicCapture = false;
};

// The command line of browser switches that the options ask for, in the
// engine's fixed order.
wvstring CustomCommandLineSwitches(const TWVLoaderOptions& aOptions);

}  // namespace qh
