/*
 * Builds the engine's command-line switch text from loader options. SwitchWriter appends a switch,
 * ending in a space, only when its flag is on or its value is non-empty. Feature lists merge the
 * caller's own lists with items implied by boolean options, separated by commas. The enumerated
 * switches come from tables indexed by the option's value.
 */
#include <cstdio>
#include <string_view>

#include "browser/loader/options.h"
#include "common/command_line.h"
#include "common/text.h"

namespace qh {
namespace {

class SwitchWriter {
public:
  void Flag(bool on, std::wstring_view text) {
    if (on) text_ += text;
  }
  // "--name=value " for a non-empty value, written as it is.
  void Value(std::wstring_view name, std::wstring_view value) {
    if (value.empty()) return;
    text_ += name;
    text_ += value;
    text_ += L' ';
  }
  // "--name=\"value\" ": the value is quoted so that the engine reads it back as
  // one argument (the rules CommandLineToArgvW splits by), whatever it holds.
  void QuotedValue(std::wstring_view name, std::wstring_view value) {
    if (value.empty()) return;
    text_ += name;
    text_ += QuoteCommandLineArgument(value);
    text_ += L' ';
  }
  wvstring& text() { return text_; }

private:
  wvstring text_;
};

// Adds item only when on, with a comma only after existing text: "A" plus "B" gives "A,B", and ""
// plus "B" gives "B".
void AppendListItem(wvstring& list, bool on, std::wstring_view item) {
  if (!on) return;
  if (!list.empty()) list += L',';
  list += item;
}

// The texts of the enumerated switches, indexed by the option's value; an empty
// entry writes nothing.
constexpr const wchar_t* kTouchEvents[] = {L"", L"--touch-events=enabled ",
                                           L"--touch-events=disabled "};
constexpr const wchar_t* kAutoplayPolicies[] = {
    L"", L"--autoplay-policy=document-user-activation-required ",
    L"--autoplay-policy=no-user-gesture-required ", L"--autoplay-policy=user-gesture-required "};
constexpr const wchar_t* kDebugLogs[] = {L"", L"--enable-logging ", L"--enable-logging=stdout ",
                                         L"--enable-logging=stderr "};
constexpr const wchar_t* kDebugLogLevels[] = {L"", L"--log-level=0 ", L"--log-level=1 ",
                                              L"--log-level=2 ", L"--log-level=3 "};

// An out-of-range value yields the empty text, so nothing is written.
template <size_t N>
const wchar_t* EnumText(const wchar_t* const (&table)[N], unsigned value) {
  return value < N ? table[value] : L"";
}

// "%.15g" prints up to 15 significant digits without trailing zeros: 1.5f gives "1.5", while 1.1f,
// widened to double, gives "1.10000002384186".
wvstring FormatScaleFactor(float factor) {
  wchar_t text[32];
  swprintf(text, 32, L"%.15g", static_cast<double>(factor));
  return text;
}

}  // namespace

wvstring CustomCommandLineSwitches(const TWVLoaderOptions& o) {
  SwitchWriter out;
  out.Flag(!o.EnableGPU, L"--disable-gpu --disable-gpu-compositing ");

  wvstring enable = o.EnableFeatures;
  AppendListItem(enable, o.OpenOfficeDocumentsInWebViewer, L"msOpenOfficeDocumentsInWebViewer");
  AppendListItem(enable, o.MicrosoftSignIn, L"msSingleSignOnOSForPrimaryAccountIsShared");
  // Only STATE_ENABLED or STATE_DISABLED puts PostQuantumKyber into one of the two lists; any
  // other state writes neither.
  AppendListItem(enable, o.TLS13HybridizedKyberSupport == STATE_ENABLED, L"PostQuantumKyber");
  out.Value(L"--enable-features=", enable);

  wvstring disable = o.DisableFeatures;
  AppendListItem(disable, !o.SmartScreenProtectionEnabled, L"msSmartScreenProtection");
  AppendListItem(disable, o.DisableEdgePitchNotification, L"msEdgeRose");
  AppendListItem(disable, o.TLS13HybridizedKyberSupport == STATE_DISABLED, L"PostQuantumKyber");
  out.Value(L"--disable-features=", disable);

  out.Value(L"--enable-blink-features=", o.EnableBlinkFeatures);
  out.Value(L"--disable-blink-features=", o.DisableBlinkFeatures);
  out.Value(L"--blink-settings=", o.BlinkSettings);
  out.Value(L"--force-fieldtrials=", o.ForceFieldTrials);
  out.Value(L"--force-fieldtrial-params=", o.ForceFieldTrialParams);
  out.Flag(o.AllowInsecureLocalhost, L"--allow-insecure-localhost ");
  out.Flag(o.DisableWebSecurity, L"--disable-web-security ");
  out.Flag(true, EnumText(kTouchEvents, o.TouchEvents));
  out.Flag(!o.HyperlinkAuditing, L"--no-pings ");
  out.Flag(true, EnumText(kAutoplayPolicies, o.AutoplayPolicy));
  out.Flag(o.MuteAudio, L"--mute-audio ");
  out.Value(L"--default-encoding=", o.DefaultEncoding);
  out.Flag(o.KioskPrinting, L"--kiosk-printing ");

  const TWVProxySettings& proxy = o.ProxySettings;
  // No proxy server suppresses every other proxy switch.
  if (proxy.NoProxyServer) {
    out.Flag(true, L"--no-proxy-server ");
  } else {
    out.Flag(proxy.AutoDetect, L"--proxy-auto-detect ");
    out.Value(L"--proxy-bypass-list=", proxy.ByPassList);
    out.Value(L"--proxy-pac-url=", proxy.PacUrl);
    out.Value(L"--proxy-server=", proxy.Server);
  }

  out.Flag(o.AllowFileAccessFromFiles, L"--allow-file-access-from-files ");
  out.Flag(o.AllowRunningInsecureContent, L"--allow-running-insecure-content ");
  out.Flag(o.DisableBackgroundNetworking, L"--disable-background-networking ");
  // A NaN is "not 0" too, as the device scale factor treats it.
  if (!(o.ForcedDeviceScaleFactor == 0))
    out.Value(L"--force-device-scale-factor=", FormatScaleFactor(o.ForcedDeviceScaleFactor));
  // Only a positive port is written; zero or negative writes nothing.
  if (o.RemoteDebuggingPort > 0)
    out.Value(L"--remote-debugging-port=", std::to_wstring(o.RemoteDebuggingPort));
  out.Value(L"--remote-allow-origins=", o.RemoteAllowOrigins);
  out.Flag(true, EnumText(kDebugLogs, o.DebugLog));
  out.Flag(true, EnumText(kDebugLogLevels, o.DebugLogLevel));
  out.Value(L"--unsafely-treat-insecure-origin-as-secure=", o.TreatInsecureOriginAsSecure);
  out.Flag(o.AutoAcceptCamAndMicCapture, L"--auto-accept-camera-and-microphone-capture ");
  out.QuotedValue(L"--js-flags=", o.JavaScriptFlags);
  out.QuotedValue(L"--user-agent=", o.UserAgent);

  wvstring& text = out.text();
  // Every switch ends in a space, so without additional arguments the trailing space is trimmed;
  // otherwise the additional arguments follow that space verbatim.
  if (o.AdditionalBrowserArguments.empty()) return Trim(text);
  text += o.AdditionalBrowserArguments;
  return text;
}

}  // namespace qh
