// The controller, settings and controller-options wrappers against the stand-in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "browser/standin_wrapper_fixture.h"
#include "browser/wrappers/controller.h"
#include "browser/wrappers/controller_options.h"
#include "browser/wrappers/settings.h"

namespace qh::test {
namespace {

// Compares the four channels one by one.
bool SameColor(COREWEBVIEW2_COLOR a, COREWEBVIEW2_COLOR b) {
  return a.A == b.A && a.R == b.R && a.G == b.G && a.B == b.B;
}

// Options come from the environment through version 10; the pointer stays empty if that call
// fails.
ComPtr<ICoreWebView2ControllerOptions> NewOptions(BrowserSession& browser) {
  ComPtr<ICoreWebView2ControllerOptions> options;
  browser.environment.query<ICoreWebView2Environment10>()->CreateCoreWebView2ControllerOptions(options.put());
  return options;
}

using ControllerWrapper = StandinWrapperTest;

// The wrapper's colour keeps red in the lowest byte, then green and blue; the highest byte only
// chooses transparency: 0 sends alpha 0, any other value alpha 255.
TEST_F(ControllerWrapper, BackgroundColourIsSentOpaqueOrTransparentAndReadBack) {
  struct Case {
    const char* trace;
    TColor written;
    COREWEBVIEW2_COLOR sent;
  };
  const Case cases[] = {
      {"highest byte 0 is transparent", 0x000000FF, {0, 255, 0, 0}},
      {"highest byte 255 is opaque", 0xFF0000FF, {255, 255, 0, 0}},
      {"highest byte 128 becomes opaque", 0x800000FF, {255, 255, 0, 0}},
      {"highest byte 1 becomes opaque; red, green, blue kept", 0x01332211, {255, 0x11, 0x22, 0x33}},
  };
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  // Version 2 of the controller and version 3 of the options read the engine's colour directly,
  // past the wrappers.
  auto controller2 = browser.controller.query<ICoreWebView2Controller2>();
  auto options = NewOptions(browser);
  auto options3 = options.query<ICoreWebView2ControllerOptions3>();
  TCoreWebView2Controller controller(browser.controller.get());
  TCoreWebView2ControllerOptions optionsWrapper(options.get());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.trace);
    COREWEBVIEW2_COLOR engine{};
    controller.SetDefaultBackgroundColor(test.written);
    controller2->get_DefaultBackgroundColor(&engine);
    EXPECT_TRUE(SameColor(test.sent, engine));
    optionsWrapper.SetDefaultBackgroundColor(test.written);
    options3->get_DefaultBackgroundColor(&engine);
    EXPECT_TRUE(SameColor(test.sent, engine));
  }
  // A transparent red reads back as red with the highest byte 0.
  controller.SetDefaultBackgroundColor(0x000000FF);
  // Alpha 0 reads back as highest byte 0, so the written value returns unchanged.
  EXPECT_EQ(0x000000FFu, controller.DefaultBackgroundColor());
  optionsWrapper.SetDefaultBackgroundColor(0x000000FF);
  EXPECT_EQ(0x000000FFu, optionsWrapper.DefaultBackgroundColor());
}

TEST_F(ControllerWrapper, DefaultsWithoutTheControllerOrItsVersions) {
  // A wrapper over no controller answers zeros, false, clNone and empty for every getter.
  TCoreWebView2Controller none(nullptr);
  EXPECT_EQ(0.0, none.ZoomFactor());
  EXPECT_EQ(0.0, none.RasterizationScale());
  RECT bounds = none.Bounds();
  EXPECT_EQ((std::vector<LONG>{0, 0, 0, 0}), (std::vector<LONG>{bounds.left, bounds.top, bounds.right, bounds.bottom}));
  EXPECT_FALSE(none.IsVisible());
  EXPECT_EQ(0u, none.ParentWindow());
  EXPECT_EQ(clNone, none.DefaultBackgroundColor());
  EXPECT_FALSE(none.CoreWebView2());
  EXPECT_FALSE(none.Close());
  EXPECT_FALSE(none.AddAllBrowserEvents(&component));

  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  // Caps are set after the browser is ready, so they only affect the wrappers made below.
  control->SetVersionCap(L"ICoreWebView2Controller", 1);
  control->SetVersionCap(L"ICoreWebView2ControllerOptions", 2);
  {
    // Its destruction closes the browser; only the environment is used after it.
    TCoreWebView2Controller first(browser.controller.get());
    // The web view comes through the first version, which offers it.
    EXPECT_TRUE(first.CoreWebView2());
    EXPECT_EQ(clNone, first.DefaultBackgroundColor());
    // Zoom still reads through version 1, while the background colour needs a newer version and
    // gives clNone.
    EXPECT_EQ(1.0, first.ZoomFactor());
  }
  // Made after the controller wrapper's scope, because only the environment is still usable then.
  TCoreWebView2ControllerOptions options(NewOptions(browser).get());
  EXPECT_EQ(clNone, options.DefaultBackgroundColor());
  // Under an options cap of 2 the colour and host-input switch both read their defaults.
  EXPECT_FALSE(options.AllowHostInputProcessing());
}

TEST_F(ControllerWrapper, RemovesItsEventsAndThenClosesTheBrowser) {
  struct Case {
    const char* trace;
    unsigned cap;
    size_t subscribed;
    bool result;
  };
  const Case cases[] = {
      {"every version", 0, 6, true},
      {"without version 3 the scale event is missing", 2, 5, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.trace);
    control->Reset();
    // A fresh browser per case, since each controller wrapper closes its browser when destroyed.
    auto browser = NewBrowser();
    ASSERT_TRUE(browser->ready());
    if (test.cap) control->SetVersionCap(L"ICoreWebView2Controller", test.cap);
    const long before = LiveSubscriptions();
    {
      TCoreWebView2Controller controller(browser->controller.get());
      EXPECT_EQ(test.result, controller.AddAllBrowserEvents(&component));
      EXPECT_EQ(before + static_cast<long>(test.subscribed), LiveSubscriptions());
      // The repeated call reports false and leaves the count where it was.
      EXPECT_FALSE(controller.AddAllBrowserEvents(&component)) << "a second call";
      EXPECT_EQ(before + static_cast<long>(test.subscribed), LiveSubscriptions());
      // Cleared just before the wrapper is destroyed, so the calls read next are only those of its
      // destruction.
      ClearCalls();
    }
    std::vector<std::wstring> calls = Calls();
    // One removal per subscription, followed by a single Close as the last call.
    ASSERT_EQ(test.subscribed + 1, calls.size());
    for (size_t i = 0; i < test.subscribed; ++i) EXPECT_NE(std::wstring::npos, calls[i].find(L"::remove_"));
    EXPECT_EQ(L"ICoreWebView2Controller::Close()", calls.back());
    EXPECT_EQ(before, LiveSubscriptions());
    LPWSTR state = nullptr;
    control->GetState(-1, &state);
    EXPECT_NE(std::wstring::npos, TakeString(state).find(L"\"closed\":true"));
  }
}

TEST_F(ControllerWrapper, PlacesTheBrowserAndReadsTheEngineBack) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  TCoreWebView2Controller controller(browser.controller.get());
  // Bounds are left, top, right, bottom; the right edge reads back as 301.
  controller.SetBounds(RECT{1, 2, 301, 202});
  EXPECT_EQ(301, controller.Bounds().right);
  controller.SetZoomFactor(1.5);
  EXPECT_EQ(1.5, controller.ZoomFactor());
  // Sets both at once and reports success; the bottom and zoom checks show both arrived.
  EXPECT_TRUE(controller.SetBoundsAndZoomFactor(RECT{0, 0, 100, 50}, 2.0));
  EXPECT_EQ(50, controller.Bounds().bottom);
  EXPECT_EQ(2.0, controller.ZoomFactor());
  controller.SetIsVisible(false);
  EXPECT_FALSE(controller.IsVisible());
  // The parent window is returned as the window handle's numeric value.
  EXPECT_EQ(reinterpret_cast<uint64_t>(browser.parent()), controller.ParentWindow());
  controller.SetRasterizationScale(1.25);
  EXPECT_EQ(1.25, controller.RasterizationScale());
  EXPECT_TRUE(controller.CoreWebView2());
  EXPECT_TRUE(controller.NotifyParentWindowPositionChanged());
  EXPECT_TRUE(controller.MoveFocus(0));
}

using SettingsWrapper = StandinWrapperTest;

// A boolean setting: its name for the trace, the lowest settings version that offers it, and the
// wrapper's getter and setter as member pointers.
struct BoolSetting {
  const char* name;
  unsigned version;
  bool (TCoreWebView2Settings::*get)() const;
  void (TCoreWebView2Settings::*set)(bool);
};

const BoolSetting kBoolSettings[] = {
    {"IsBuiltInErrorPageEnabled", 1, &TCoreWebView2Settings::IsBuiltInErrorPageEnabled,
     &TCoreWebView2Settings::SetIsBuiltInErrorPageEnabled},
    {"AreDefaultContextMenusEnabled", 1, &TCoreWebView2Settings::AreDefaultContextMenusEnabled,
     &TCoreWebView2Settings::SetAreDefaultContextMenusEnabled},
    {"AreDefaultScriptDialogsEnabled", 1, &TCoreWebView2Settings::AreDefaultScriptDialogsEnabled,
     &TCoreWebView2Settings::SetAreDefaultScriptDialogsEnabled},
    {"AreDevToolsEnabled", 1, &TCoreWebView2Settings::AreDevToolsEnabled, &TCoreWebView2Settings::SetAreDevToolsEnabled},
    {"IsScriptEnabled", 1, &TCoreWebView2Settings::IsScriptEnabled, &TCoreWebView2Settings::SetIsScriptEnabled},
    {"IsStatusBarEnabled", 1, &TCoreWebView2Settings::IsStatusBarEnabled, &TCoreWebView2Settings::SetIsStatusBarEnabled},
    {"IsWebMessageEnabled", 1, &TCoreWebView2Settings::IsWebMessageEnabled,
     &TCoreWebView2Settings::SetIsWebMessageEnabled},
    {"IsZoomControlEnabled", 1, &TCoreWebView2Settings::IsZoomControlEnabled,
     &TCoreWebView2Settings::SetIsZoomControlEnabled},
    {"AreHostObjectsAllowed", 1, &TCoreWebView2Settings::AreHostObjectsAllowed,
     &TCoreWebView2Settings::SetAreHostObjectsAllowed},
    {"AreBrowserAcceleratorKeysEnabled", 3, &TCoreWebView2Settings::AreBrowserAcceleratorKeysEnabled,
     &TCoreWebView2Settings::SetAreBrowserAcceleratorKeysEnabled},
    {"IsPasswordAutosaveEnabled", 4, &TCoreWebView2Settings::IsPasswordAutosaveEnabled,
     &TCoreWebView2Settings::SetIsPasswordAutosaveEnabled},
    {"IsGeneralAutofillEnabled", 4, &TCoreWebView2Settings::IsGeneralAutofillEnabled,
     &TCoreWebView2Settings::SetIsGeneralAutofillEnabled},
    {"IsPinchZoomEnabled", 5, &TCoreWebView2Settings::IsPinchZoomEnabled, &TCoreWebView2Settings::SetIsPinchZoomEnabled},
    {"IsSwipeNavigationEnabled", 6, &TCoreWebView2Settings::IsSwipeNavigationEnabled,
     &TCoreWebView2Settings::SetIsSwipeNavigationEnabled},
    {"IsReputationCheckingRequired", 8, &TCoreWebView2Settings::IsReputationCheckingRequired,
     &TCoreWebView2Settings::SetIsReputationCheckingRequired},
    {"IsNonClientRegionSupportEnabled", 9, &TCoreWebView2Settings::IsNonClientRegionSupportEnabled,
     &TCoreWebView2Settings::SetIsNonClientRegionSupportEnabled},
};

// Each call asks the web view for its settings object and returns it in a new pointer.
ComPtr<ICoreWebView2Settings> EngineSettings(BrowserSession& browser) {
  ComPtr<ICoreWebView2Settings> settings;
  browser.webView->get_Settings(settings.put());
  return settings;
}

TEST_F(SettingsWrapper, EverySwitchIsWrittenToAndReadFromTheEngine) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  // Two wrappers over one settings object: what one writes, the other reads.
  TCoreWebView2Settings writer(EngineSettings(browser).get());
  TCoreWebView2Settings reader(EngineSettings(browser).get());
  for (const BoolSetting& setting : kBoolSettings) {
    SCOPED_TRACE(setting.name);
    // False, true, false sees every switch change both ways, whatever its starting value.
    for (bool value : {false, true, false}) {
      (writer.*setting.set)(value);
      EXPECT_EQ(value, (reader.*setting.get)());
    }
  }
  writer.SetUserAgent(L"QuillhavenTest/1.0");
  EXPECT_EQ(L"QuillhavenTest/1.0", reader.UserAgent());
  writer.SetHiddenPdfToolbarItems(6);
  // The toolbar value goes through the wrapper unchanged.
  EXPECT_EQ(6u, reader.HiddenPdfToolbarItems());
}

// The capped wrapper is built under a cap of 2 and keeps that view after the reset, while the full
// wrapper is built after the reset and sees every version.
TEST_F(SettingsWrapper, WithoutTheirVersionSwitchesReadFalseAndWritesAreDropped) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  control->SetVersionCap(L"ICoreWebView2Settings", 2);
  TCoreWebView2Settings capped(EngineSettings(browser).get());
  control->Reset();
  TCoreWebView2Settings full(EngineSettings(browser).get());
  for (const BoolSetting& setting : kBoolSettings) {
    // Settings of version 2 or lower are visible to both wrappers, so only newer ones are checked.
    if (setting.version <= 2) continue;
    SCOPED_TRACE(setting.name);
    (full.*setting.set)(true);
    // The capped getter answers false without asking the engine.
    EXPECT_FALSE((capped.*setting.get)()) << "even where the engine's switch is on";
    (capped.*setting.set)(false);
    // The capped write of false was dropped, so the full wrapper still reads true.
    EXPECT_TRUE((full.*setting.get)()) << "the write reached the engine";
  }
  EXPECT_FALSE(capped.UserAgent().empty()) << "version 2 is there";
  // The toolbar setting needs a version above 2, so the capped wrapper reads 0.
  EXPECT_EQ(0u, capped.HiddenPdfToolbarItems());
}

using ControllerOptionsWrapper = StandinWrapperTest;

TEST_F(ControllerOptionsWrapper, WritesReachTheOptionsObject) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  auto raw = NewOptions(browser);
  TCoreWebView2ControllerOptions options(raw.get());
  options.SetProfileName(L"Work");
  options.SetIsInPrivateModeEnabled(true);
  options.SetScriptLocale(L"es-ES");
  options.SetAllowHostInputProcessing(true);
  // A second wrapper over the same object shows the values live in the engine's options, not in
  // the writing wrapper.
  TCoreWebView2ControllerOptions reader(raw.get());
  EXPECT_EQ(L"Work", reader.ProfileName());
  EXPECT_TRUE(reader.IsInPrivateModeEnabled());
  EXPECT_EQ(L"es-ES", reader.ScriptLocale());
  EXPECT_TRUE(reader.AllowHostInputProcessing());
}

TEST_F(ControllerOptionsWrapper, ReplacingTheOptionsObjectLeavesNothingOfTheOldOne) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  auto first = NewOptions(browser);
  auto second = NewOptions(browser);
  TCoreWebView2ControllerOptions options(first.get());

  // Replacing the base object redirects every later read and write to the new one.
  options.SetBaseIntf(second.get());
  EXPECT_EQ(second.get(), options.BaseIntf());
  options.SetScriptLocale(L"fr-FR");
  EXPECT_EQ(L"fr-FR", TCoreWebView2ControllerOptions(second.get()).ScriptLocale());
  // The first object keeps an empty locale, so no write went through versions taken from it.
  EXPECT_EQ(L"", TCoreWebView2ControllerOptions(first.get()).ScriptLocale()) << "written through a stale version";

  // A replacement that lacks the newer versions answers without them.
  control->SetVersionCap(L"ICoreWebView2ControllerOptions", 1);
  // The replacement's versions are looked up again under a cap of 1, so the locale write is
  // dropped and the read answers empty.
  options.SetBaseIntf(first.get());
  options.SetScriptLocale(L"de-DE");
  EXPECT_EQ(L"", options.ScriptLocale());
  control->Reset();
  // After the reset the second object still holds fr-FR, so the dropped write did not reach it
  // either.
  EXPECT_EQ(L"fr-FR", TCoreWebView2ControllerOptions(second.get()).ScriptLocale());
}

}  // namespace
}  // namespace qh::test
