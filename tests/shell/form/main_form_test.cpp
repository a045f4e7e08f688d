/*
 * Tests how the main form starts up on the test engine, driven by a manual clock and by dialogs
 * that answer themselves. Each test builds the form with Create, sets the record's fields first,
 * and then uses Show, ConnectControl and clock advances to run the form's timers: Timer1 polls for
 * the engine, Timer2 runs the progress bar and startTimer runs the fade. After that the test reads
 * the engine's state as JSON through the control, or it checks the questions the form asked
 * through the dialog answerer. Tests that loop over cases free the form, the control and the
 * global loader at the end of each case, so that the next Create starts a new loader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/form/main_form_fixture.h"
#include "seams/internet_check.h"
#include "shell/form/main_form_globals.h"
#include "dialogs/shadow_box.h"
#include "dialogs/webview2_install_form.h"
#include "ui/label.h"
#include "ui/image.h"
#include "ui/image_list.h"
#include "ui/panel.h"
#include "ui/menu.h"
#include "ui/range_controls.h"
#include "ui/style_manager.h"
#include "ui/timer.h"
#include "ui/tray_icon.h"

namespace qh {
namespace {

using test::MainFormTest;

using MainFormWithEngine = MainFormTest;

// Runs with no runtime installed, so the loader finds no engine and start-up stops at the install
// prompt.
class MainFormWithoutEngine : public MainFormTest {
protected:
  MainFormWithoutEngine() : MainFormTest(false) {}
};

// The engine library loaded before the form starts the engine, so that its
// control can shape the environment the loader is about to ask for.
class MainFormWithEngineLoadedFirst : public MainFormTest {
protected:
  // Frees everything in order: the form, then the control, then the loader, and FreeLibrary last.
  // The control's code lives in the library this fixture loaded, so freeing the library first
  // would leave the control running code that is no longer loaded.
  ~MainFormWithEngineLoadedFirst() override {
    form.reset();
    if (control) control->Reset();
    control = nullptr;
    DestroyGlobalLoaderInstance();
    if (engine_) FreeLibrary(engine_);
  }

  // Loads the engine library before Create starts the loader, so the control can set up failures
  // that the loader's first calls will meet. If the library fails to load, the ASSERT leaves only
  // this method, and the test goes on with a null control.
  void LoadEngine() {
    engine_ = LoadLibraryW(runtime_->libraryPath().c_str());
    ASSERT_NE(engine_, nullptr);
    auto getControl = LookUpExport<GetStandinControlFunction>(engine_, kStandinControlExportName);
    ASSERT_EQ(getControl(control.put()), S_OK);
  }

  // Holds one reference from LoadLibraryW; it stays null until LoadEngine runs, and the destructor
  // gives the reference back.
  HMODULE engine_ = nullptr;
};

// Collects the wide text of each item in the array `list` of the engine's state. With a null
// `member`, it takes each item itself. It skips items that lack `member`, and it returns an empty
// vector when the list is missing.
std::vector<std::wstring> Texts(const json::Value& state, const char* list, const char* member) {
  std::vector<std::wstring> texts;
  if (const json::Value* items = state.Find(list))
    for (const json::Value& item : items->Items())
      if (const json::Value* value = member ? item.Find(member) : &item) texts.push_back(value->WideText());
  return texts;
}

TEST_F(MainFormWithEngine, StartsTheEngineCreatesTheBrowserAndServesTheStartPage) {
  record().FJavaScript = L"window.projectScript = 1;";
  Create();
  form->FContentStore->Store(L"index.html", "<title>Start</title>");
  // The engine has not started when the form shows: the polling timer waits.
  form->Show();
  // Nothing has been pumped yet, so the loader has not finished and the form has no browser.
  EXPECT_FALSE(form->WVBrowser1->Initialized());
  ASSERT_TRUE(ConnectControl());
  // Lets the polling timer tick once after the engine is up; only that tick creates the browser.
  clock.Advance(300);
  ASSERT_TRUE(test::PumpUntil([&] { return form->FBrowserExpanded; }));

  json::Value state = State();
  ASSERT_NE(state.Find("source"), nullptr);
  EXPECT_EQ(state.Find("source")->WideText(), L"file:///index.html");
  std::vector<std::wstring> scripts = Texts(state, "documentScripts", nullptr);
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find(L"window.web"), std::wstring::npos);
  // The project's script follows the bridge script in one document script, with a CRLF on each
  // side.
  EXPECT_TRUE(scripts[0].ends_with(L"\r\nwindow.projectScript = 1;\r\n"));
  ASSERT_EQ(Texts(state, "filters", "uri"), (std::vector<std::wstring>{L"file:///*", L"file://*"}));
  for (const json::Value& filter : state.Find("filters")->Items())
    EXPECT_EQ(filter.Find("sourceKinds")->WideText(), L"4294967295");
  std::vector<std::wstring> statuses = Texts(state, "answers", "status");
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.front(), L"200");
  EXPECT_FALSE(form->ProgressBar1->Visible());
  EXPECT_EQ(form->WebPanel->GetAlign(), ui::Align::Client);
  EXPECT_FALSE(form->Timer1->Enabled());
}

// What the browser is set to once it exists, and the script every document
// gets once its content has loaded, by the project's fields.
TEST_F(MainFormWithEngine, BrowserSetUpFollowsTheRecord) {
  const std::wstring showAbout =
      L"function showAbout() { window.chrome.webview.postMessage(\"UserMain.DisplayAbout\");}\r\n";
  // Record strings and what each should give. A trimmed " 3 " gives zoom 3.0, "9" gives 5.0 and
  // "big" gives 1.0. Only "true" in any letter case turns on a switch, so "yes", "on" and "1"
  // leave it off. "Dark" gives scheme 2, but "dark" gives 0.
  struct Case {
    const char* name;
    const wchar_t* zoom;
    const wchar_t* browserKeys;
    const wchar_t* colorScheme;
    const wchar_t* statusBar;
    const wchar_t* externalDrop;
    const wchar_t* domScript;
    double zoomFactor;
    bool keysEnabled;
    int scheme;  // 0 automatic (also the engine's own default), 1 light, 2 dark
    bool statusBarEnabled;
    bool dropEnabled;
  } cases[] = {
      {"all on", L"2", L"True", L"Dark", L"true", L"True", L"window.two = 2;", 2.0, true, 2, true, true},
      {"other case", L" 3 ", L"TRUE", L"Light", L"TRUE", L"true", L"", 3.0, true, 1, true, true},
      {"all off", L"9", L"false", L"Auto", L"false", L"False", L"a();", 5.0, false, 0, false, false},
      {"unknown values", L"big", L"yes", L"dark", L"on", L"1", L"", 1.0, false, 0, false, false},
  };
  // Each case starts a new form and engine and tears them down at the end, so no setting carries
  // over from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record().FZoomFactor = c.zoom;
    record().FAreBrowserAcceleratorKeysEnabled = c.browserKeys;
    record().FBrowserColorScheme = c.colorScheme;
    record().FUseStatusBar = c.statusBar;
    record().FAllowExternalDrop = c.externalDrop;
    record().FJavaScript2 = c.domScript;
    Create();
    form->FContentStore->Store(L"index.html", "<title>Start</title>");
    ASSERT_TRUE(ShowAndCreateBrowser());

    json::Value state = State();
    EXPECT_DOUBLE_EQ(std::stod(std::string(state.Find("zoom")->Text())), c.zoomFactor);
    const json::Value& settings = *state.Find("settings");
    EXPECT_EQ(settings.Find("areBrowserAcceleratorKeysEnabled")->kind() == json::Kind::True, c.keysEnabled);
    EXPECT_EQ(settings.Find("isStatusBarEnabled")->kind() == json::Kind::True, c.statusBarEnabled);
    EXPECT_EQ(state.Find("profile")->Find("colorScheme")->WideText(), std::to_wstring(c.scheme));
    EXPECT_EQ(form->WVBrowser1->AllowExternalDrop(), c.dropEnabled);
    const json::Value* hosts = state.Find("virtualHosts");
    ASSERT_EQ(hosts->Items().size(), 1u);
    EXPECT_EQ(hosts->Items()[0].Find("host")->WideText(), L"quillhaven.example");
    EXPECT_EQ(hosts->Items()[0].Find("folder")->WideText(), AppExeFolder);
    EXPECT_EQ(hosts->Items()[0].Find("access")->WideText(), L"1");
    // The expected script after load is the project's script, then CRLF, then showAbout. With an
    // empty project script it is showAbout alone.
    std::wstring domScript = *c.domScript ? std::wstring(c.domScript) + L"\r\n" + showAbout : showAbout;
    std::vector<std::wstring> executed = Texts(state, "executedScripts", nullptr);
    // It must run exactly once for the document that loaded.
    EXPECT_EQ(std::count(executed.begin(), executed.end(), domScript), 1) << WideToUtf8(domScript);

    form.reset();
    control->Reset();
    control = nullptr;
    DestroyGlobalLoaderInstance();
  }
}

// The engine was ready before Show, so the browser is created at once and the polling timer never
// starts.
TEST_F(MainFormWithEngine, EngineReadyBeforeShowingCreatesTheBrowserAtOnce) {
  Create();
  ASSERT_TRUE(ConnectControl());
  form->Show();
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_TRUE(test::PumpUntil([&] { return form->WVBrowser1->Initialized(); }));
}

// Show comes before any pump, so the loader is still pending and Timer1 polls. At 4800 ms it still
// waits; by 5400 ms it has given up, stopped both timers and hidden the progress bar.
TEST_F(MainFormWithEngine, EngineThatNeverStartsIsReportedAfterFiveSeconds) {
  Create();
  // Shown before any message is pumped: the engine's start has not come through.
  form->Show();
  ASSERT_TRUE(form->Timer1->Enabled());
  const std::wstring message = L"WebView2 failed to start. The browser engine could not be initialized.";
  clock.Advance(4800);
  EXPECT_TRUE(form->Timer1->Enabled());
  EXPECT_TRUE(AskedAbout(message).empty());
  clock.Advance(600);
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_FALSE(form->Timer2->Enabled());
  EXPECT_FALSE(form->ProgressBar1->Visible());
  EXPECT_EQ(AskedAbout(message).size(), 1u);
}

// Environment creation is set to fail before the loader starts. Waiting for InitializationError
// and clearing the questions means only what Show asks is counted: exactly one message that
// includes the loader's error.
TEST_F(MainFormWithEngineLoadedFirst, EngineErrorBeforeShowingIsShown) {
  LoadEngine();
  control->FailCompletion(L"CreateCoreWebView2Environment", E_ACCESSDENIED);
  Create();
  ASSERT_TRUE(test::PumpUntil([] { return GlobalLoaderInstance->InitializationError(); }));
  dialogs.asked.clear();
  form->Show();
  EXPECT_FALSE(form->Timer1->Enabled());
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_NE(dialogs.asked[0].find(GlobalLoaderInstance->ErrorMessage()), std::wstring::npos) << dialogs.asked[0];
}

// The engine's error that comes while the window waits is shown when it
// comes, not at the five seconds' notice, which then never comes.
TEST_F(MainFormWithEngineLoadedFirst, EngineErrorWhileWaitingIsShownWhenItComes) {
  // Holds back the failing completion by 300 ms, so the window is already waiting when the error
  // arrives.
  test::ScopedEnvironment slow(L"QUILLHAVEN_STANDIN_LIMITS",
                               LR"({"completionDelayMs": {"CreateCoreWebView2Environment": 300}})");
  LoadEngine();
  control->FailCompletion(L"CreateCoreWebView2Environment", E_ACCESSDENIED);
  Create();
  form->Show();
  ASSERT_TRUE(form->Timer1->Enabled());
  ASSERT_TRUE(test::PumpUntil([&] { return !AskedAbout(L"WebView2 failed to start").empty(); }));
  std::vector<std::wstring> shown = AskedAbout(L"WebView2 failed to start: ");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find(GlobalLoaderInstance->ErrorMessage()), std::wstring::npos) << shown[0];
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_FALSE(form->ProgressBar1->Visible());
  // Going past the five-second mark adds no second notice, because the waiting stopped with the
  // error.
  clock.Advance(6000);
  EXPECT_EQ(AskedAbout(L"WebView2 failed to start").size(), 1u);
}

// A slow machine's first start: the notice comes after five seconds, and the
// engine that comes later still gets its browser and the start page.
TEST_F(MainFormWithEngine, EngineStartingAfterTheNoticeStillGetsItsBrowser) {
  Create();
  form->FContentStore->Store(L"index.html", "<title>Start</title>");
  form->Show();
  // 5400 ms passes the five-second notice while the engine is still not connected.
  clock.Advance(5400);
  EXPECT_EQ(AskedAbout(L"WebView2 failed to start. The browser engine could not be initialized.").size(), 1u);
  EXPECT_FALSE(form->WVBrowser1->Initialized());
  // The engine arrives only now. The browser and start page still follow, and no second notice is
  // shown.
  ASSERT_TRUE(ConnectControl());
  ASSERT_TRUE(test::PumpUntil([&] { return form->FBrowserExpanded; }));
  EXPECT_EQ(State().Find("source")->WideText(), L"file:///index.html");
  EXPECT_EQ(AskedAbout(L"WebView2 failed to start").size(), 1u);
}

TEST_F(MainFormWithEngine, FadesInWithoutABackgroundPicture) {
  Create();
  EXPECT_TRUE(form->AlphaBlend());
  EXPECT_EQ(form->AlphaBlendValue(), 0);
  form->Show();
  // The first second passes before the fade begins, and no background picture is loaded in that
  // time.
  clock.Advance(1000);
  EXPECT_EQ(form->BackgroundImage, nullptr);
  // The fade's own ticks come every 16 ms: t = 16, 256, 496, 512.
  struct Step {
    uint32_t advance;
    int alpha;
    bool blending;
  } steps[] = {{16, 0, true}, {240, 34, true}, {240, 248, true}, {16, 255, false}};
  // The expected alphas fit trunc((t/500)^3 x 255). For example, t=256 gives 0.134 x 255 = 34, and
  // t=512 is past the end, so the value is 255 and blending turns off.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.advance);
    clock.Advance(step.advance);
    EXPECT_EQ(form->AlphaBlendValue(), step.alpha);
    EXPECT_EQ(form->AlphaBlend(), step.blending);
  }
  // The fade's timer stops itself once it reaches full alpha.
  EXPECT_FALSE(form->startTimer->Enabled());
  // FAppMargin is not set here, so the panel gets 30 on each side.
  EXPECT_EQ(form->WebPanel->GetMargins(), (ui::Margins{30, 30, 30, 30}));
}

// The fade's first tick may come late on a busy machine: the margins are there
// all the same.
TEST_F(MainFormWithEngine, AFadeWhoseFirstTickComesLateStillHasItsMargins) {
  record().FAppMargin = L"12";
  Create();
  form->Show();
  clock.Advance(1000);
  ASSERT_EQ(form->BackgroundImage, nullptr);
  // The first tick comes 100 ms into the fade instead of 16.
  form->startTimer->SetEnabled(false);
  clock.Advance(100);
  form->FadeInTimerTick();
  EXPECT_EQ(form->WebPanel->GetMargins(), (ui::Margins{12, 12, 12, 12}));
  EXPECT_EQ(form->AlphaBlendValue(), 2);  // trunc(0.2^3 x 255)
}

// With a background picture there is no fade. At 999 ms the window is still transparent; at 1000
// ms the picture shows fully opaque and the margins apply.
TEST_F(MainFormWithEngine, ShowsTheBackgroundPictureAtOnceAfterASecond) {
  record().FBackgroundImg = L"pictures\\back.bmp";
  record().FAppMargin = L"12";
  Create();
  // A 1 x 1 bitmap file.
  std::string bmp("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0"
                  "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\xff\0\0\0", 58);
  // The stored name is "appback-" plus the last part of FBackgroundImg, so "pictures\back.bmp"
  // becomes "appback-back.bmp".
  form->FContentStore->Store(L"appback-back.bmp", bmp);
  form->Show();
  clock.Advance(999);
  EXPECT_EQ(form->AlphaBlendValue(), 0);
  clock.Advance(1);
  ASSERT_NE(form->BackgroundImage, nullptr);
  EXPECT_FALSE(form->AlphaBlend());
  EXPECT_EQ(form->AlphaBlendValue(), 255);
  EXPECT_EQ(form->WebPanel->GetMargins(), (ui::Margins{12, 12, 12, 12}));
}

// Border and icons by case: a frameless window keeps Sizeable only when resizable, otherwise it
// gets None, and it has no border icons either way. Without a minimise button only the system menu
// and maximise stay. The tray setting chooses the tray's popup menu and the minimise caption.
TEST_F(MainFormWithEngine, WindowLookFromTheRecord) {
  struct Case {
    const char* name;
    const wchar_t* frameless;
    const wchar_t* resizable;
    const wchar_t* minButton;
    const wchar_t* tray;
    ui::BorderStyle border;
    unsigned icons;
    bool trayVisible;
  } cases[] = {
      {"plain", L"False", L"True", L"True", L"False", ui::BorderStyle::Sizeable, ui::kAllBorderIcons, false},
      {"fixed without minimize", L"False", L"false", L"FALSE", L"TRUE", ui::BorderStyle::Single,
       ui::biSystemMenu | ui::biMaximize, true},
      {"frameless sizeable", L"true", L"True", L"True", L"False", ui::BorderStyle::Sizeable, 0, false},
      {"frameless fixed", L"TRUE", L"False", L"True", L"False", ui::BorderStyle::None, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record().FWinFrameless = c.frameless;
    record().FWinResizable = c.resizable;
    record().FWinShowMinBtn = c.minButton;
    record().FUseTrayIcon = c.tray;
    Create();
    EXPECT_EQ(form->GetBorderStyle(), c.border);
    EXPECT_EQ(form->BorderIcons(), c.icons);
    EXPECT_EQ(form->TrayIcon1->Visible(), c.trayVisible);
    EXPECT_EQ(form->MinimizetoTray1->Caption(), c.trayVisible ? L"Minimize to Tray" : L"Minimize Window");
    EXPECT_EQ(form->TrayIcon1->GetPopupMenu(), c.trayVisible ? form->PresetTrayPopupMenu : form->FJSTrayMenu);
    EXPECT_EQ(form->Caption(), L"Form test");
    ASSERT_NE(form->FShadow1, nullptr);
    EXPECT_EQ(form->FShadow1->Control(), form->WebPanel);
    form.reset();
    DestroyGlobalLoaderInstance();
  }
}

TEST_F(MainFormWithEngine, StyleFromSwitchesStoredFileOrProject) {
  // A valid name padded past what start-up reads, so the whole file is refused and the project's
  // style stays.
  static const std::string kLongStoredStyle = "Amber Dusk" + std::string(1000, ' ');
  struct Case {
    const char* name;
    std::vector<std::wstring> args;
    const char* stored;  // nullptr: no file
    const wchar_t* active;
  } cases[] = {
      {"project style", {}, nullptr, L"Harbour Mist"},
      {"stored style with a byte-order mark", {}, "\xEF\xBB\xBF" "amber dusk\r\n", L"Amber Dusk"},
      {"unknown stored style", {}, "No Such Style", L"Harbour Mist"},
      // The page may write anything there; the start reads only a short name.
      {"stored file longer than a style's name", {}, kLongStoredStyle.c_str(), L"Harbour Mist"},
      {"style switch", {L"--STYLE", L"SAGE MEADOW"}, "Amber Dusk", L"Sage Meadow"},
      {"empty style switch", {L"--STYLE", L""}, "Amber Dusk", L"Windows"},
      {"lower-case switch", {L"--style", L"SAGE MEADOW"}, nullptr, L"Harbour Mist"},
  };
  // Where the page keeps the stored style file, under the per-project app data folder.
  std::filesystem::path storage = std::filesystem::path(GetAppDataPath(record().FGUID)) / L"storage";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from "Windows". The empty switch case expects exactly that: an empty value
    // changes nothing and overrides both the file and the project.
    ui::Styles().TrySetStyle(L"Windows");
    std::error_code error;
    std::filesystem::remove(storage / L"vcltheme.txt", error);
    if (c.stored) {
      std::filesystem::create_directories(storage);
      std::ofstream(storage / L"vcltheme.txt", std::ios::binary) << c.stored;
    }
    Create(c.args);
    EXPECT_EQ(ui::Styles().Active().Name(), c.active);
    form.reset();
    DestroyGlobalLoaderInstance();
  }
  ui::Styles().TrySetStyle(L"Windows");
}

TEST_F(MainFormWithEngine, PasswordFoldersAndProcessValues) {
  // The content password is kept with its spaces; the second part shows that an all-blank value
  // falls back to the project's GUID.
  record().FContentHash = L" k3y ";
  Create();
  EXPECT_EQ(ContentPassword, L" k3y ");
  EXPECT_EQ(CurrentProjectGuid, record().FGUID);
  EXPECT_EQ(TempWorkFolder, SystemTempFolder + record().FGUID);
  EXPECT_TRUE(std::filesystem::is_directory(TempWorkFolder));
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(AppDataFolder) / L"storage"));
  EXPECT_EQ(EdgeCacheFolder, AppDataFolder + L"\\EdgeCache");
  EXPECT_EQ(GlobalLoaderInstance->UserDataFolder, EdgeCacheFolder);
  EXPECT_EQ(SettingsRegistryKey, L"Software\\Hollisford\\Brindlecart\\" + record().FGUID);
  EXPECT_EQ(HookTargetForm, form.get());
  EXPECT_EQ(form->FAppMenuImageList->Width(), 24);
  // The temp folder is removed by hand here, since the fixture's destructor removes only the last
  // TempWorkFolder.
  std::filesystem::remove_all(TempWorkFolder);
  form.reset();
  DestroyGlobalLoaderInstance();

  record().FContentHash = L"   ";
  Create();
  EXPECT_EQ(ContentPassword, record().FGUID);
  std::filesystem::remove_all(TempWorkFolder);
}

TEST_F(MainFormWithEngine, RequiredInternetMissingEndsTheStartUp) {
  // Replaces the connectivity check with one that always reports offline, for this scope.
  ScopedInternetCheck offline([] { return false; });
  record().FRequireInternet = true;
  Create();
  EXPECT_EQ(AskedAbout(L"This app requires an active Internet connection").size(), 1u);
  EXPECT_TRUE(ui::App().Terminated());
}

// Without an installed runtime nothing else of the start-up runs, whatever
// the answer to the prompt.
TEST_F(MainFormWithoutEngine, InstallPromptEndsTheStartUp) {
  // Cancel leaves only the install prompt. OK adds a second message asking the user to install and
  // restart. Either way start-up ends.
  struct Case {
    int answer;
    size_t asked;
  } cases[] = {{ui::mrCancel, 1}, {ui::mrOk, 2}};
  // Hides any runtime installed on the machine, so the loader finds none.
  test::ScopedRegistryRedirect noRuntime;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    dialogs.asked.clear();
    std::wstring promptText;
    dialogs.onModalForm = [&](ui::Form& shown) {
      if (auto* prompt = dynamic_cast<TWebView2InstallForm*>(&shown)) promptText = prompt->lblMessage->Caption();
      return c.answer;
    };
    Create();
    EXPECT_EQ(promptText, L"WebView2 Runtime is required but not installed.");
    ASSERT_EQ(dialogs.asked.size(), c.asked);
    if (c.asked == 2) {
      EXPECT_NE(dialogs.asked[1].find(L"Please install WebView2 Runtime and restart the application."),
                std::wstring::npos);
    }
    // The loader never goes past Created, and the content store is never made.
    EXPECT_EQ(GlobalLoaderInstance->Status(), wvlsCreated);
    EXPECT_EQ(form->FContentStore, nullptr);
    EXPECT_TRUE(ui::App().Terminated());
    form.reset();
    DestroyGlobalLoaderInstance();
  }
}

}  // namespace
}  // namespace qh
