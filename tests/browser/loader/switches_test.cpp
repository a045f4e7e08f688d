/*
 * Checks that CustomCommandLineSwitches turns a TWVLoaderOptions into one space-separated switch
 * string, with each option at a fixed position, and that quoted values survive the Windows
 * argument splitter. Each table case starts from default options, changes some fields through its
 * lambda and compares the whole string, so a case also proves which switches stay absent. Most
 * cases turn DisableEdgePitchNotification off because the defaults alone write
 * --disable-features=msEdgeRose, which would otherwise appear in every expected string. The second
 * test feeds the output to CommandLineToArgvW to show that quoting and escaping round-trip.
 */
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <functional>

#include "browser/loader/options.h"

namespace qh {
namespace {

TEST(CustomCommandLineSwitches, FollowsTheOptionsInTheirFixedOrder) {
  struct Case {
    const char* name;
    std::function<void(TWVLoaderOptions&)> set;
    std::wstring switches;
  };
  const Case cases[] = {
      {"defaults", [](auto&) {}, L"--disable-features=msEdgeRose"},
      {"additional arguments are appended untrimmed",
       [](auto& o) { o.AdditionalBrowserArguments = L"X"; }, L"--disable-features=msEdgeRose X"},
      {"no gpu", [](auto& o) { o.EnableGPU = false; },
       L"--disable-gpu --disable-gpu-compositing --disable-features=msEdgeRose"},
      {"enable list joins the options' items",
       [](auto& o) {
         // The option's own text comes first, then the items added by flags, joined by commas into
         // one --enable-features switch.
         o.EnableFeatures = L"A";
         o.OpenOfficeDocumentsInWebViewer = true;
       },
       L"--enable-features=A,msOpenOfficeDocumentsInWebViewer --disable-features=msEdgeRose"},
      {"enable list without a starting text",
       [](auto& o) {
         // With no EnableFeatures text the list starts directly at the first flag item, with no
         // leading comma.
         o.MicrosoftSignIn = true;
         o.TLS13HybridizedKyberSupport = STATE_ENABLED;
       },
       L"--enable-features=msSingleSignOnOSForPrimaryAccountIsShared,PostQuantumKyber "
       L"--disable-features=msEdgeRose"},
      {"disable list",
       [](auto& o) {
         // The disabled features keep this order: the text, SmartScreen, the msEdgeRose item from
         // the default pitch setting, then Kyber; STATE_DISABLED moves Kyber here from the enable
         // list.
         o.DisableFeatures = L"B";
         o.SmartScreenProtectionEnabled = false;
         o.TLS13HybridizedKyberSupport = STATE_DISABLED;
       },
       L"--disable-features=B,msSmartScreenProtection,msEdgeRose,PostQuantumKyber"},
      {"empty disable list writes nothing",
       [](auto& o) { o.DisableEdgePitchNotification = false; }, L""},
      {"texts, flags and enumerations in order",
       [](auto& o) {
         // Turning the pitch notification off empties the disable list, so only the switches set
         // below remain.
         o.DisableEdgePitchNotification = false;
         o.EnableBlinkFeatures = L"e";
         o.DisableBlinkFeatures = L"d";
         o.BlinkSettings = L"b";
         o.ForceFieldTrials = L"t";
         o.ForceFieldTrialParams = L"p";
         o.AllowInsecureLocalhost = true;
         o.DisableWebSecurity = true;
         // Enumerations write their name in lower case, as in --touch-events=disabled; a false
         // HyperlinkAuditing writes the inverted --no-pings.
         o.TouchEvents = STATE_DISABLED;
         o.HyperlinkAuditing = false;
         o.AutoplayPolicy = appNoUserGestureRequired;
         o.MuteAudio = true;
         o.DefaultEncoding = L"utf-8";
         o.KioskPrinting = true;
       },
       L"--enable-blink-features=e --disable-blink-features=d --blink-settings=b "
       L"--force-fieldtrials=t --force-fieldtrial-params=p --allow-insecure-localhost "
       L"--disable-web-security --touch-events=disabled --no-pings "
       L"--autoplay-policy=no-user-gesture-required --mute-audio --default-encoding=utf-8 "
       L"--kiosk-printing"},
      {"proxy",
       [](auto& o) {
         o.DisableEdgePitchNotification = false;
         o.ProxySettings.AutoDetect = true;
         o.ProxySettings.ByPassList = L"l";
         o.ProxySettings.PacUrl = L"u";
         o.ProxySettings.Server = L"s";
       },
       L"--proxy-auto-detect --proxy-bypass-list=l --proxy-pac-url=u --proxy-server=s"},
      {"no proxy server suppresses the other proxy switches",
       [](auto& o) {
         o.DisableEdgePitchNotification = false;
         // NoProxyServer wins: AutoDetect and Server are set, but the expected string holds only
         // --no-proxy-server.
         o.ProxySettings.NoProxyServer = true;
         o.ProxySettings.AutoDetect = true;
         o.ProxySettings.Server = L"s";
       },
       L"--no-proxy-server"},
      {"scale factor, ports, logging",
       [](auto& o) {
         o.DisableEdgePitchNotification = false;
         o.AllowFileAccessFromFiles = true;
         o.AllowRunningInsecureContent = true;
         o.DisableBackgroundNetworking = true;
         // 1.5 is exact in binary, so it prints without trailing digits; compare the 1.1f case
         // below.
         o.ForcedDeviceScaleFactor = 1.5f;
         o.RemoteDebuggingPort = 9222;
         o.RemoteAllowOrigins = L"*";
         o.DebugLog = dlEnabledStdErr;
         // With dlEnabledStdErr this gives --enable-logging=stderr, and dllInfo gives
         // --log-level=0.
         o.DebugLogLevel = dllInfo;
         o.TreatInsecureOriginAsSecure = L"http://a";
         o.AutoAcceptCamAndMicCapture = true;
       },
       L"--allow-file-access-from-files --allow-running-insecure-content "
       L"--disable-background-networking --force-device-scale-factor=1.5 "
       L"--remote-debugging-port=9222 --remote-allow-origins=* --enable-logging=stderr "
       L"--log-level=0 --unsafely-treat-insecure-origin-as-secure=http://a "
       L"--auto-accept-camera-and-microphone-capture"},
      {"single precision scale factor",
       [](auto& o) {
         o.DisableEdgePitchNotification = false;
         // 1.1f has no exact binary form, so the float's widened value shows to 15 significant
         // digits, 1.10000002384186, rather than 1.1.
         o.ForcedDeviceScaleFactor = 1.1f;
         // AdditionalBrowserArguments comes after every other switch in these cases.
         o.AdditionalBrowserArguments = L"--x";
       },
       L"--force-device-scale-factor=1.10000002384186 --x"},
      {"non-positive port and default enumerations write nothing",
       [](auto& o) {
         o.DisableEdgePitchNotification = false;
         // A port of zero or less writes no --remote-debugging-port switch; -1 checks the negative
         // side.
         o.RemoteDebuggingPort = -1;
         o.TouchEvents = STATE_DEFAULT;
         o.AutoplayPolicy = appDefault;
         o.DebugLog = dlDisabled;
         o.DebugLogLevel = dllDefault;
       },
       L""},
      {"log levels are one less than the enumeration",
       [](auto& o) {
         o.DisableEdgePitchNotification = false;
         o.DebugLog = dlEnabled;
         o.DebugLogLevel = dllFatal;
       },
       L"--enable-logging --log-level=3"},
      {"quoted values",
       [](auto& o) {
         o.DisableEdgePitchNotification = false;
         // JavaScriptFlags and UserAgent are wrapped in double quotes even when, like --expose-gc,
         // they hold no space.
         o.JavaScriptFlags = L"--expose-gc";
         o.UserAgent = L"Agent/1.0 (x)";
       },
       L"--js-flags=\"--expose-gc\" --user-agent=\"Agent/1.0 (x)\""},
      {"a quote inside a quoted value cannot end the argument",
       [](auto& o) {
         o.DisableEdgePitchNotification = false;
         // Each inner quote gets a backslash, so the splitter keeps the injected
         // --disable-web-security inside the user agent instead of reading it as its own switch.
         o.UserAgent = L"a\" --disable-web-security \"b";
       },
       L"--user-agent=\"a\\\" --disable-web-security \\\"b\""},
      {"backslashes before a quote and at the end of a quoted value",
       [](auto& o) {
         o.DisableEdgePitchNotification = false;
         o.UserAgent = L"x\\\"y\\";
       },
       L"--user-agent=\"x\\\\\\\"y\\\\\""},
  };
  for (const Case& c : cases) {
    // All rows share one EXPECT_EQ, so the trace is what names the failing row.
    SCOPED_TRACE(c.name);
    TWVLoaderOptions options;
    c.set(options);
    EXPECT_EQ(CustomCommandLineSwitches(options), c.switches);
  }
}

TEST(CustomCommandLineSwitches, QuotedValuesSplitBackIntoTheValueTheyHold) {
  // These cover a plain value, inner quotes, a trailing backslash, a backslash before a quote and
  // a doubled backslash.
  const std::wstring agents[] = {L"plain", L"with \"quotes\" inside", L"trailing\\",
                                 L"slash\\\"quote", L"two\\\\ slashes"};
  for (const std::wstring& agent : agents) {
    // The pointer difference is the row's index in agents.
    SCOPED_TRACE(testing::Message() << "agent " << (&agent - agents));
    TWVLoaderOptions options;
    // With the pitch notification off the user agent is the only switch, so a correct split gives
    // exactly the program name and one argument.
    options.DisableEdgePitchNotification = false;
    options.UserAgent = agent;
    std::wstring line = L"program.exe " + CustomCommandLineSwitches(options);
    int count = 0;
    wchar_t** args = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::wstring(args[1]), L"--user-agent=" + agent);
    // CommandLineToArgvW returns the array as one block that LocalFree releases.
    LocalFree(args);
  }
}

}  // namespace
}  // namespace qh
