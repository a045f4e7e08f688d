// The main window's page policies, keys, menus, tray, closing, messages,
// restart and per-user settings, in this process on the stand-in engine.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

#include "bridge/escaping.h"
#include "browser/engine_calls.h"
#include "common/module_path.h"
#include "common/unique_handle.h"
#include "engine_api/callback.h"
#include "shell/form/main_form_fixture.h"
#include "shell/form/namespaces/restart_request.h"
#include "shell/form/request_queue.h"
#include "shell/rules/restart_command_line.h"
#include "shell/services/run_at_startup.h"
#include "startup/instance_control.h"
#include "startup/instance_handover.h"
#include "startup/instance_messages.h"
#include "startup/user_registry.h"
#include "support/child_process.h"
#include "support/exclusive_resource.h"
#include "support/log_capture.h"
#include "support/recording_launcher.h"
#include "support/standin_deliveries.h"
#include "support/standin_run.h"
#include "ui/menu.h"
#include "ui/panel.h"
#include "ui/style.h"
#include "ui/style_manager.h"
#include "ui/tray_icon.h"
#include "ui/ui_thread.h"

namespace qh {
namespace {

class MainFormWindowTest : public test::MainFormTest {
protected:
  MainFormWindowTest() { record().FUseTrayIcon = L"false"; }

  // The form shown with its first page, one of the application's own, there.
  void Start() {
    Create();
    form->FContentStore->Store(L"index.html", "<title>Home</title>");
    form->FContentStore->Store(L"second.html", "<title>Second</title>");
    ASSERT_TRUE(ShowAndCreateBrowser());
  }

  // The browser led to `address`, once its navigation has completed.
  void NavigateAndWait(const std::wstring& address) {
    const size_t before = Lines("navigationCompleted").size();
    form->WVBrowser1->Navigate(address);
    EXPECT_TRUE(test::PumpUntil([&] { return Lines("navigationCompleted").size() > before; }));
  }

  // The stand-in's record lines of one event, as JSON values.
  std::vector<json::Value> Lines(std::string_view event) const { return test::RecordLines(recordFile_, event); }

  void Raise(const wchar_t* event, const std::wstring& arguments) {
    ASSERT_EQ(control->RaiseEvent(-1, event, arguments.c_str()), S_OK);
  }

  // Raises the event and waits for its record line.
  json::Value RaiseAndRecord(const wchar_t* event, const std::wstring& arguments, std::string_view line) {
    size_t before = Lines(line).size();
    Raise(event, arguments);
    EXPECT_TRUE(test::PumpUntil([&] { return Lines(line).size() > before; }));
    std::vector<json::Value> lines = Lines(line);
    return lines.size() > before ? lines.back() : json::Value();
  }

  std::vector<std::wstring> ExecutedScripts() {
    std::vector<std::wstring> scripts;
    json::Value state = State();
    if (const json::Value* list = state.Find("executedScripts"))
      for (const json::Value& item : list->Items()) scripts.push_back(item.WideText());
    return scripts;
  }

  bool Ran(std::wstring_view statement) {
    for (const std::wstring& script : ExecutedScripts())
      if (script.find(statement) != std::wstring::npos) return true;
    return false;
  }

  test::ScratchFolder files_;
  std::wstring recordFile_ = (files_.path() / L"record.jsonl").wstring();
  test::ScopedEnvironment recordVariable_{L"QUILLHAVEN_STANDIN_RECORD", recordFile_.c_str()};
  test::RecordingLauncher launcher;
};

bool Flag(const json::Value& line, const char* member) {
  const json::Value* value = line.Find(member);
  return value && value->kind() == json::Kind::True;
}

TEST_F(MainFormWindowTest, KeyTableAnswersByKeyModifiersKindAndRepeat) {
  record().FAreBrowserAcceleratorKeysEnabled = L"True";
  record().FWebsite = L"https://example.org/help";
  record().FPopupAction = L"4";
  Start();
  dialogs.asked.clear();
  struct Case {
    const char* name;
    const wchar_t* arguments;
    bool handled;
    size_t launches;  // F1 opens the website
  };
  const Case cases[] = {
      {"F1", L"{\"kind\": 0, \"virtualKey\": 112}", true, 1},
      {"F1 held", L"{\"kind\": 0, \"virtualKey\": 112, \"repeat\": true}", true, 0},
      {"F1 released", L"{\"kind\": 1, \"virtualKey\": 112}", true, 0},
      {"Ctrl+Shift+I", L"{\"kind\": 0, \"virtualKey\": 73, \"modifiers\": \"ctrl+shift\"}", true, 0},
      {"Ctrl+I", L"{\"kind\": 0, \"virtualKey\": 73, \"modifiers\": \"ctrl\"}", false, 0},
      {"Alt+W swallowed", L"{\"kind\": 2, \"virtualKey\": 87, \"modifiers\": \"alt\"}", true, 0},
      {"A", L"{\"kind\": 0, \"virtualKey\": 65}", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t before = launcher.requests.size();
    json::Value line = RaiseAndRecord(L"AcceleratorKeyPressed", c.arguments, "acceleratorKey");
    EXPECT_EQ(Flag(line, "handled"), c.handled);
    test::PumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(launcher.requests.size() - before, c.launches);
  }
  EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(MainFormWindowTest, MenuShortcutsWorkWithTheBrowserKeysOff) {
  record().FAreBrowserAcceleratorKeysEnabled = L"False";
  Start();
  int clicks = 0;
  auto* item = new ui::MenuItem(form->AppMainMenu, L"Keep");
  item->SetShortCut(ui::TextToShortCut(L"Ctrl+K"));
  item->OnClick = [&](ui::MenuItem&) { ++clicks; };
  form->AppMainMenu->Items().Add(*item);
  json::Value menu = RaiseAndRecord(L"AcceleratorKeyPressed",
                                    L"{\"kind\": 0, \"virtualKey\": 75, \"modifiers\": \"ctrl\"}", "acceleratorKey");
  EXPECT_TRUE(Flag(menu, "handled"));
  EXPECT_EQ(clicks, 1);
  // Alt combinations arrive as system keys; a key's release clicks nothing.
  int altClicks = 0;
  auto* altItem = new ui::MenuItem(form->AppMainMenu, L"Jump");
  altItem->SetShortCut(ui::TextToShortCut(L"Alt+J"));
  altItem->OnClick = [&](ui::MenuItem&) { ++altClicks; };
  form->AppMainMenu->Items().Add(*altItem);
  json::Value alt = RaiseAndRecord(L"AcceleratorKeyPressed",
                                   L"{\"kind\": 2, \"virtualKey\": 74, \"modifiers\": \"alt\"}", "acceleratorKey");
  EXPECT_TRUE(Flag(alt, "handled"));
  EXPECT_EQ(altClicks, 1);
  RaiseAndRecord(L"AcceleratorKeyPressed", L"{\"kind\": 1, \"virtualKey\": 75, \"modifiers\": \"ctrl\"}",
                 "acceleratorKey");
  EXPECT_EQ(clicks, 1);
  json::Value f12 = RaiseAndRecord(L"AcceleratorKeyPressed", L"{\"kind\": 0, \"virtualKey\": 123}", "acceleratorKey");
  EXPECT_FALSE(Flag(f12, "handled"));
}

// On the page, AltGr types "@" or "{": the key goes on to the page and the drag
// overlay stays hidden. Ctrl with the left Alt shows it and takes the focus,
// which goes back to the page as the overlay hides.
TEST_F(MainFormWindowTest, AltGrReachesThePageAndTheDragOverlayGivesTheFocusBack) {
  record().FAreBrowserAcceleratorKeysEnabled = L"True";
  record().FWinFrameless = L"true";
  Start();
  ASSERT_NE(form->DragPanel, nullptr);
  const HWND page = form->WebPanel->Handle();
  // What each step left, seen with the form in front through all of them.
  struct Seen {
    HWND focus = nullptr;
    bool handled = false;
    bool overlayShown = false;
  };
  std::vector<Seen> altGr;
  Seen start, ctrlAlt, released;
  auto seen = [&](const json::Value* line = nullptr) {
    NoteTheFront();
    return Seen{GetFocus(), line && Flag(*line, "handled"), form->DragPanel->Visible()};
  };
  ASSERT_TRUE(InFrontThroughout([&] {
    if (form->DragPanel->Visible()) form->HideDragPanel();
    altGr.clear();
    SetFocus(page);
    start = seen();
    for (const wchar_t* arguments : {L"{\"kind\": 0, \"virtualKey\": 17, \"modifiers\": \"altgr\"}",
                                     L"{\"kind\": 0, \"virtualKey\": 81, \"modifiers\": \"altgr\"}"}) {
      json::Value line = RaiseAndRecord(L"AcceleratorKeyPressed", arguments, "acceleratorKey");
      altGr.push_back(seen(&line));
    }
    RaiseAndRecord(L"AcceleratorKeyPressed", L"{\"kind\": 0, \"virtualKey\": 17, \"modifiers\": \"ctrl+alt\"}",
                   "acceleratorKey");
    ctrlAlt = seen();
    RaiseAndRecord(L"AcceleratorKeyPressed", L"{\"kind\": 1, \"virtualKey\": 18}", "acceleratorKey");
    released = seen();
  })) << "the form never stayed in front for the keys";
  EXPECT_EQ(start.focus, page);
  for (const Seen& key : altGr) {
    EXPECT_FALSE(key.handled);
    EXPECT_FALSE(key.overlayShown);
    EXPECT_EQ(key.focus, page);
  }
  EXPECT_TRUE(ctrlAlt.overlayShown);
  EXPECT_EQ(ctrlAlt.focus, form->DragPanel->Handle());
  EXPECT_FALSE(released.overlayShown);
  EXPECT_EQ(released.focus, page);
}

TEST_F(MainFormWindowTest, NewWindowsFollowThePopupAction) {
  Start();
  struct Case {
    const wchar_t* action;
    const wchar_t* uri;
    size_t launches;
    bool navigatesHere;
  };
  const Case cases[] = {
      {L"1", L"https://example.org/a", 0, false},
      {L"4", L"file:///C:/Windows/system32/calc.exe", 0, false},
      {L"4", L"https://example.org/b", 1, false},
      {L"2", L"https://example.org/d", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << " " << c.uri);
    record().FPopupAction = c.action;
    size_t before = launcher.requests.size();
    json::Value line = RaiseAndRecord(L"NewWindowRequested", L"{\"uri\": \"" + std::wstring(c.uri) + L"\"}",
                                      "newWindow");
    EXPECT_EQ(line.Find("outcome") ? line.Find("outcome")->WideText() : L"", L"handled");
    EXPECT_EQ(launcher.requests.size() - before, c.launches);
    if (c.navigatesHere) {
      EXPECT_TRUE(test::PumpUntil([&] { return State().Find("source")->WideText() == c.uri; }));
    }
  }
}

TEST_F(MainFormWindowTest, CaptionFollowsTheTitleType) {
  record().FWinTitle = L"Quill";
  Start();
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"1", L"Page one"}, {L"2", L"Quill : Page two"}, {L"0", L"Quill"}, {L"", L"Quill"}};
  int n = 0;
  for (const auto& [type, caption] : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << type << "\"");
    record().FTitleType = type;
    std::wstring title = n == 0 ? L"Page one" : n == 1 ? L"Page two" : L"Page " + std::to_wstring(n);
    ++n;
    Raise(L"DocumentTitleChanged", L"{\"title\": \"" + title + L"\"}");
    EXPECT_TRUE(test::PumpUntil([&] { return form->Caption() == caption; })) << WideToUtf8(form->Caption());
  }
}

TEST_F(MainFormWindowTest, ContextMenuByTargetAndSetting) {
  Start();
  const wchar_t* items = L"[\"copy\", \"inspectElement\", \"paste\", \"Inspect\"]";
  struct Case {
    const wchar_t* setting;
    bool editable;
    bool handled;
    const wchar_t* left;
  };
  const Case cases[] = {
      {L"0", true, false, L"copy,paste"},
      {L"0", false, true, L"copy,inspectElement,paste,Inspect"},
      {L"2", false, false, L"copy,inspectElement,paste,Inspect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.setting << " " << c.editable);
    record().FContextMenu = c.setting;
    json::Value line = RaiseAndRecord(
        L"ContextMenuRequested",
        std::wstring(L"{\"x\": 5, \"y\": 5, \"editable\": ") + (c.editable ? L"true" : L"false") + L", \"items\": " +
            items + L"}",
        "contextMenu");
    EXPECT_EQ(Flag(line, "handled"), c.handled);
    EXPECT_EQ(line.Find("items") ? line.Find("items")->WideText() : L"", c.left);
  }
}

TEST_F(MainFormWindowTest, OnlyTheMicrophoneIsAllowed) {
  Start();
  json::Value microphone = RaiseAndRecord(L"PermissionRequested", L"{\"kind\": 1}", "permission");
  EXPECT_TRUE(Flag(microphone, "handled"));
  EXPECT_EQ(microphone.Find("state")->WideText(), L"1");
  json::Value camera = RaiseAndRecord(L"PermissionRequested", L"{\"kind\": 2}", "permission");
  EXPECT_FALSE(Flag(camera, "handled"));
  EXPECT_EQ(camera.Find("state")->WideText(), L"0");
  // Only to the application's own pages: anyone else gets the engine's default.
  json::Value stranger =
      RaiseAndRecord(L"PermissionRequested", L"{\"kind\": 1, \"uri\": \"https://other.example/\"}", "permission");
  EXPECT_FALSE(Flag(stranger, "handled"));
  EXPECT_EQ(stranger.Find("state")->WideText(), L"0");
}

// A reply runs only in the document whose request it answers; the host's own
// statements reach the application's own pages only.
TEST_F(MainFormWindowTest, RepliesReachTheDocumentThatAskedAndHostStatementsOnlyOwnPages) {
  Start();
  const uint64_t asked = form->FDocument.Serial();
  form->RunReplyInPage(asked, L"window.first(1);");
  NavigateAndWait(L"file:///second.html");
  EXPECT_NE(form->FDocument.Serial(), asked);
  form->RunReplyInPage(asked, L"window.late(1);");
  form->RunReplyInPage(form->FDocument.Serial(), L"window.now(1);");
  form->NotificationClicked(L"own");

  const std::filesystem::path outside = files_.path() / L"other.html";
  std::ofstream(outside, std::ios::binary) << "<title>Other</title>";
  std::wstring address = L"file:///" + outside.generic_wstring();
  NavigateAndWait(address);
  ASSERT_EQ(form->WVBrowser1->Source(), address);
  form->NotificationClicked(L"stranger");
  form->RunHostStatement(L"window.hostStatement(1);");
  NavigateAndWait(L"file:///index.html");
  form->RunHostStatement(L"window.hostStatement(2);");

  std::vector<std::wstring> scripts;
  ASSERT_TRUE(test::PumpUntil([&] {
    scripts = ExecutedScripts();
    return std::find(scripts.begin(), scripts.end(), L"window.hostStatement(2);") != scripts.end();
  }));
  auto ran = [&](std::wstring_view fragment) {
    return std::count_if(scripts.begin(), scripts.end(),
                         [&](const std::wstring& text) { return text.find(fragment) != text.npos; });
  };
  EXPECT_EQ(ran(L"window.first(1);"), 1);
  EXPECT_EQ(ran(L"window.late(1);"), 0);
  EXPECT_EQ(ran(L"window.now(1);"), 1);
  EXPECT_EQ(ran(L"onNotificationClick(\"own\")"), 1);
  EXPECT_EQ(ran(L"onNotificationClick(\"stranger\")"), 0);
  EXPECT_EQ(ran(L"window.hostStatement(1);"), 0);
  // The project's own scripts ran at the two own pages reached here, not at the other.
  EXPECT_EQ(ran(L"// Code injected before virtual </body> tag"), 3);
}

// A style change starts the program again on the page that asked: a request
// still queued when its page was left, or one whose page is left while its
// style file is read, reopens that page, never the one shown now, which may be
// another site.
TEST_F(MainFormWindowTest, AStyleChangeReopensThePageThatAskedForIt) {
  Start();
  const std::wstring previousStyle = ui::Styles().Active().Name();
  std::vector<std::wstring> reopened;
  bridge::ScopedRestartRecorder recorder(
      [&](const std::vector<std::wstring>& arguments) { reopened.push_back(arguments.back()); });
  const std::wstring setStyle = LR"({"type":"web.styles.setStyle","callbackId":"s","styleName":"Amber Dusk"})";
  // Each file brings a style of its own: one the manager holds already restarts nothing.
  auto loadStyleFile = [&](const std::wstring& name) {
    std::string text = "QHSTYLE 1\nName = " + WideToUtf8(name) + "\n";
    for (const ui::StyleColorKey& key : ui::StyleColorKeys())
      if (!key.optional) text += WideToUtf8(key.key) + " = #203040\n";
    const std::wstring path = files_.Write(name + L".qhstyle", text).wstring();
    return LR"({"type":"web.styles.loadStyleFromFile","callbackId":"f","filePath":)" + bridge::Quoted(path) + L"}";
  };
  const uint64_t asking = form->FDocument.Serial();

  form->RunQueuedRequest({setStyle, L"file:///index.html", asking}, [] {});
  form->RunQueuedRequest({loadStyleFile(L"Left While Read"), L"file:///index.html", asking}, [] {});
  NavigateAndWait(L"file:///second.html");
  EXPECT_TRUE(test::PumpUntil([&] { return reopened.size() == 2; }));
  form->RunQueuedRequest({setStyle, L"file:///index.html#moved", asking}, [] {});
  form->RunQueuedRequest({loadStyleFile(L"Queued When Left"), L"file:///index.html#queued", asking}, [] {});
  EXPECT_TRUE(test::PumpUntil([&] { return reopened.size() == 4; }));
  ui::Styles().TrySetStyle(previousStyle);
  EXPECT_EQ(reopened, (std::vector<std::wstring>{L"file:///index.html", L"file:///index.html",
                                                 L"file:///index.html#moved", L"file:///index.html#queued"}));
}

// Requests that still wait when their page is left never run: they would act
// for a page no one sees. The page shown next is heard as before.
TEST_F(MainFormWindowTest, WaitingRequestsOfALeftPageNeverRun) {
  Start();
  test::LogCapture log;
  form->FRequests->Hold();
  const size_t before = Lines("pageMessage").size();
  control->PostWebMessageFromPage(-1, LR"({"type":"web.window.setTitle","callbackId":"a","title":"left 1"})", FALSE);
  control->PostWebMessageFromPage(-1, LR"({"type":"web.window.setTitle","callbackId":"b","title":"left 2"})", FALSE);
  ASSERT_TRUE(test::PumpUntil([&] { return Lines("pageMessage").size() == before + 2; }));
  NavigateAndWait(L"file:///second.html");
  form->FRequests->Release();
  control->PostWebMessageFromPage(-1, LR"({"type":"web.window.getTitle","callbackId":"shown"})", FALSE);
  EXPECT_TRUE(test::PumpUntil([&] { return Ran(L"window.shown("); }));
  EXPECT_FALSE(Ran(L"left"));
  EXPECT_EQ(form->Caption().find(L"left"), std::wstring::npos);
  EXPECT_TRUE(log.Contains(L"Requests dropped: the page that asked has been left (2)"));
}

// DOMContentLoaded of a document that came late, after the next one
// committed: the project's script there would run in the page shown now.
class ContentLoadedOf final : public ICoreWebView2DOMContentLoadedEventArgs {
public:
  explicit ContentLoadedOf(UINT64 navigation) : navigation_(navigation) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the test's stack.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigation) override {
    if (!navigation) return E_POINTER;
    *navigation = navigation_;
    return S_OK;
  }

private:
  UINT64 navigation_;
};

TEST_F(MainFormWindowTest, TheProjectsContentLoadedScriptRunsForTheDocumentShownOnly) {
  record().FJavaScript2 = L"window.contentScript = 1;";
  Start();
  NavigateAndWait(L"file:///second.html");
  auto contentScripts = [&] {
    const std::vector<std::wstring> scripts = ExecutedScripts();
    return std::count_if(scripts.begin(), scripts.end(), [](const std::wstring& text) {
      return text.find(L"window.contentScript = 1;") != std::wstring::npos;
    });
  };
  ASSERT_EQ(contentScripts(), 2);
  // The stand-in numbers its navigations from 1: the first page's.
  ContentLoadedOf late(1);
  form->WVBrowser1DOMContentLoaded(&late);
  EXPECT_EQ(contentScripts(), 2);
}

TEST_F(MainFormWindowTest, SaveAsDialogDecidesTheDownload) {
  record().FUseSaveAsDownloader = L"true";
  Start();
  std::wstring chosen = (files_.path() / L"chosen.zip").wstring();
  std::wstring proposedName;
  dialogs.onSaveFile = [&](const FileDialogRequest& request) -> std::optional<std::wstring> {
    proposedName = request.fileName;
    return chosen;
  };
  json::Value saved = RaiseAndRecord(
      L"DownloadStarting", L"{\"uri\": \"https://example.org/f.zip\", \"resultFilePath\": \"C:\\\\Down\\\\f.zip\"}",
      "download");
  EXPECT_EQ(proposedName, L"f.zip");
  EXPECT_TRUE(Flag(saved, "handled"));
  EXPECT_FALSE(Flag(saved, "cancel"));
  EXPECT_EQ(saved.Find("resultFilePath")->WideText(), chosen);

  dialogs.onSaveFile = [](const FileDialogRequest&) -> std::optional<std::wstring> { return std::nullopt; };
  json::Value cancelled = RaiseAndRecord(L"DownloadStarting", L"{\"uri\": \"https://example.org/g.zip\"}", "download");
  EXPECT_TRUE(Flag(cancelled, "cancel"));
}

TEST_F(MainFormWindowTest, CloseClosesAsksOrHides) {
  struct Case {
    const char* name;
    bool trayIcon, minimizeToTray, reallyClose;
    int answer;
    bool closes, asked;
  };
  const Case cases[] = {
      {"no tray, no minimize", false, false, false, IDOK, true, false},
      {"tray: OK", true, false, false, IDOK, true, true},
      {"tray: Cancel hides", true, false, false, IDCANCEL, false, true},
      {"minimize to tray only", false, true, false, IDCANCEL, false, true},
      {"really close", true, true, true, IDCANCEL, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record().FUseTrayIcon = c.trayIcon ? L"true" : L"false";
    record().FAppTitle = L"Quill";
    Create();
    form->Show();
    MinimizeToTrayFlag = c.minimizeToTray;
    ReallyCloseFlag = c.reallyClose;
    dialogs.asked.clear();
    dialogs.onMessage = [&](std::wstring_view, std::wstring_view, UINT) { return c.answer; };
    bool canClose = false;
    form->FormCloseQuery(canClose);
    EXPECT_EQ(canClose, c.closes);
    EXPECT_EQ(AskedAbout(L"Exit Quill ?").size(), c.asked ? 1u : 0u);
    if (!c.closes) {
      EXPECT_FALSE(form->Visible());
      EXPECT_TRUE(form->TrayIcon1->Visible());
    }
    form.reset();
  }
  MinimizeToTrayFlag = false;
  ReallyCloseFlag = false;
}

// A close asked for while the close question is open joins it: no second
// question, no second close; a final close (the engine gone, the page's close)
// closes whatever the answer, once.
TEST_F(MainFormWindowTest, ACloseDuringTheCloseQuestionJoinsIt) {
  record().FUseTrayIcon = L"true";
  record().FAppTitle = L"Quill";
  for (bool finalMeanwhile : {false, true}) {
    SCOPED_TRACE(finalMeanwhile ? "a final close meanwhile" : "a close from outside meanwhile");
    Create();
    form->Show();
    ReallyCloseFlag = false;
    int closes = 0;
    form->OnClose = [&, previous = form->OnClose](ui::Form& closing, ui::CloseAction& action) {
      ++closes;
      if (previous) previous(closing, action);
    };
    dialogs.asked.clear();
    dialogs.onMessage = [this, finalMeanwhile](std::wstring_view, std::wstring_view, UINT) {
      ReallyCloseFlag = finalMeanwhile;
      form->Close();
      return IDCANCEL;
    };
    bool canClose = false;
    form->FormCloseQuery(canClose);
    dialogs.onMessage = nullptr;
    EXPECT_EQ(AskedAbout(L"Exit Quill ?").size(), 1u);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(canClose, finalMeanwhile);
    EXPECT_EQ(form->CloseUnderway(), finalMeanwhile);
    form.reset();
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  ReallyCloseFlag = false;
}

TEST_F(MainFormWindowTest, SystemCloseIsFinalOnlyWhenTheProjectSaysSo) {
  record().FUseTrayIcon = L"true";
  for (const wchar_t* setting : {L"false", L"true"}) {
    SCOPED_TRACE(testing::Message() << WideToUtf8(setting));
    record().FMinToTrayOnClose = setting;
    Create();
    form->Show();
    dialogs.asked.clear();
    dialogs.onMessage = [](std::wstring_view, std::wstring_view, UINT) { return IDCANCEL; };
    SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(ReallyCloseFlag, std::wstring(setting) == L"false");
    EXPECT_EQ(dialogs.asked.size(), std::wstring(setting) == L"false" ? 0u : 1u);
    form.reset();
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  ReallyCloseFlag = false;
}

// The window menu's "About" has a command of its own below the system's, and
// choosing it does nothing.
TEST_F(MainFormWindowTest, WindowMenuAboutHasACommandOfItsOwn) {
  Create();
  form->Show();
  HMENU menu = GetSystemMenu(form->Handle(), FALSE);
  const int last = GetMenuItemCount(menu) - 1;
  wchar_t text[32] = {};
  GetMenuStringW(menu, last, text, 32, MF_BYPOSITION);
  EXPECT_STREQ(text, L"About");
  const UINT command = GetMenuItemID(menu, last);
  EXPECT_LT(command, 0xF000u);
  dialogs.asked.clear();
  SendMessageW(form->Handle(), WM_SYSCOMMAND, command, 0);
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(MainFormWindowTest, StartMinimizedAndMaximizedExcludeEachOther) {
  record().FUseTrayIcon = L"true";
  Create();
  form->StartMaximized1Click();
  EXPECT_TRUE(StartMaximizedFlag);
  form->StartMinimized1Click();
  EXPECT_TRUE(StartMinimizedFlag);
  EXPECT_FALSE(StartMaximizedFlag);
  EXPECT_FALSE(form->StartMaximized2->Checked());
  form->StartMinimized1Click();
  EXPECT_FALSE(StartMinimizedFlag);
  EXPECT_FALSE(form->StartMinimized2->Checked());
}

// Coming up makes the window topmost for a moment; what it ends in is the
// project's choice, from the tray as from the task bar.
TEST_F(MainFormWindowTest, ComingUpEndsInTheProjectsStayOnTop) {
  for (const wchar_t* stayOnTop : {L"True", L"False"}) {
    for (bool fromTray : {true, false}) {
      SCOPED_TRACE(testing::Message() << WideToUtf8(stayOnTop) << (fromTray ? " from the tray" : " minimized"));
      record().FWinStayOnTop = stayOnTop;
      Create();
      form->Show();
      // Hidden as in the tray; the icon itself plays no part here.
      if (fromTray) {
        form->Hide();
      } else {
        form->SetWindowState(ui::WindowState::Minimized);
      }
      form->BringTheWindowUp();
      HWND window = form->Handle();
      EXPECT_TRUE(IsWindowVisible(window));
      EXPECT_FALSE(IsIconic(window));
      EXPECT_EQ((GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, std::wstring(stayOnTop) == L"True");
      form.reset();
    }
  }
}

// The engine's processes hold the user-data folder until they have ended, a
// while after the browser: the folder goes once the engine says so.
TEST_F(MainFormWindowTest, UserDataGoesOnceTheEngineEndedAndWinsOverClearingTheCache) {
  record().FDelUserDataFolder = L"true";
  record().FClearCache = L"true";
  Start();
  std::filesystem::create_directories(EdgeCacheFolder);
  form->FormClose();
  EXPECT_EQ(Lines("browserProcessExited").size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(EdgeCacheFolder));
  EXPECT_TRUE(Lines("cacheCleared").empty());
  EXPECT_EQ(form->WVBrowser1, nullptr);
  EXPECT_FALSE(TempWorkFolder.empty() || std::filesystem::exists(TempWorkFolder));
}

// An engine that never reports its end holds the close up only so long, and
// the folder waits for the next start.
TEST_F(MainFormWindowTest, ClosingWaitsForTheEngineOnlySoLong) {
  record().FDelUserDataFolder = L"true";
  Start();
  // A second browser of the engine stays open, so its process goes on.
  ComPtr<ICoreWebView2Controller> other;
  auto created = engine::MakeCallback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      [&](HRESULT, ICoreWebView2Controller* controller) {
        other = ComPtr<ICoreWebView2Controller>(controller);
        return S_OK;
      });
  ASSERT_EQ(GlobalLoaderInstance->Environment()->CreateCoreWebView2Controller(HWND_MESSAGE, created.get()), S_OK);
  ASSERT_TRUE(test::PumpUntil([&] { return static_cast<bool>(other); }));
  // Time moves on while closing waits: a second at each beat of a system timer.
  static test::ManualClock* moving;
  moving = &clock;
  UINT_PTR beat = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { moving->Advance(1000); });
  test::LogCapture log;
  form->FormClose();
  KillTimer(nullptr, beat);
  EXPECT_TRUE(log.Contains(L"did not report its end in time"));
  EXPECT_TRUE(Lines("browserProcessExited").empty());
  EXPECT_EQ(form->WVBrowser1, nullptr);
  // Nothing of the folder goes under the running engine: all of it is left,
  // marked, to the next start, which removes it once the engine has ended.
  const std::filesystem::path mark = EdgeCacheFolder + L".delete-at-start";
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(EdgeCacheFolder) / L"EBWebView"));
  EXPECT_TRUE(std::filesystem::exists(mark));
  DeleteUserDataLeftAtClosing(EdgeCacheFolder);
  EXPECT_TRUE(std::filesystem::exists(mark));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(EdgeCacheFolder) / L"EBWebView" / L"lockfile"));
  other->Close();
  ASSERT_TRUE(test::PumpUntil([&] { return !Lines("browserProcessExited").empty(); }));
  DeleteUserDataLeftAtClosing(EdgeCacheFolder);
  EXPECT_FALSE(std::filesystem::exists(EdgeCacheFolder));
  EXPECT_FALSE(std::filesystem::exists(mark));
}

// The clearing runs in the engine and takes a while: the window closes once
// it has finished.
TEST_F(MainFormWindowTest, TheCacheIsClearedBeforeTheWindowCloses) {
  record().FClearCache = L"true";
  Start();
  bool cleared = false;
  form->WVBrowser1->OnClearCacheCompleted = [&](TWVBrowserBase*, bool result) {
    cleared = result;
    // The page is still there while closing waits: what it asks now never starts.
    form->FRequests->Push({LR"({"type":"web.window.getTitle","callbackId":"whileClosing"})", L"file:///index.html",
                           form->FDocument.Serial()});
  };
  form->FormClose();
  EXPECT_TRUE(cleared);
  EXPECT_EQ(Lines("cacheCleared").size(), 1u);
  EXPECT_FALSE(form->Visible());
  test::PumpFor(std::chrono::milliseconds(300));
  EXPECT_FALSE(Ran(L"window.whileClosing("));
}

// While closing waits for the cache clearing the page is still there, but it
// was stopped first, and what it asks for now opens no window and no download.
TEST_F(MainFormWindowTest, AClosingWindowStopsThePageAndOpensNothingMore) {
  record().FClearCache = L"true";
  record().FPopupAction = L"5";
  record().FUseSaveAsDownloader = L"true";
  Start();
  int saveDialogs = 0;
  dialogs.onSaveFile = [&](const FileDialogRequest&) -> std::optional<std::wstring> {
    ++saveDialogs;
    return std::nullopt;
  };
  // Delivered from the message loop, so while closing waits.
  Raise(L"NewWindowRequested", L"{\"uri\": \"file:///popup.html\"}");
  Raise(L"DownloadStarting", L"{\"uri\": \"https://example.org/f.zip\"}");
  form->FormClose();
  ASSERT_TRUE(test::PumpUntil([&] { return !Lines("newWindow").empty() && !Lines("download").empty(); }));
  EXPECT_EQ(test::RecordMember(Lines("newWindow")[0], "outcome"), L"handled");
  EXPECT_TRUE(Flag(Lines("download")[0], "cancel"));
  EXPECT_EQ(saveDialogs, 0);
  CoTaskString calls;
  control->GetCalls(calls.put());
  const std::wstring called = calls.str();
  const size_t stopped = called.find(L"ICoreWebView2::Stop");
  ASSERT_NE(stopped, std::wstring::npos);
  EXPECT_LT(stopped, called.find(L"Network.clearBrowserCache"));
}

// --- A close that has to wait, and what happens meanwhile. ---

// Counts the window's closes (FormClose runs) from now on.
int* CountCloses(TfrmMain& form) {
  auto closes = std::make_shared<int>(0);
  form.OnClose = [closes, previous = form.OnClose](ui::Form& closing, ui::CloseAction& action) {
    ++*closes;
    if (previous) previous(closing, action);
  };
  return closes.get();
}

// The box's loop never runs inside the engine's event, and a page that was
// left meanwhile (here while the shell's call pumped) gets none: from the
// new-window event as from the page's own command.
TEST_F(MainFormWindowTest, TheDefaultBrowsersErrorBoxOpensOutsideEventsForThePageThatAsked) {
  record().FPopupAction = L"4";
  Start();
  struct Case {
    const char* name;
    bool fromEvent, pageLeft;
    size_t boxes;
  };
  const Case cases[] = {
      {"the new-window event, the page stays", true, false, 1},
      {"the new-window event, the page left meanwhile", true, true, 0},
      {"the page's command, the page stays", false, false, 1},
      {"the page's command, the page left meanwhile", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> insideEventAtBox;
    dialogs.asked.clear();
    dialogs.onMessage = [&](std::wstring_view, std::wstring_view, UINT) {
      insideEventAtBox.push_back(InsideEngineCall());
      return IDOK;
    };
    launcher.answer = [&](const LaunchRequest&) {
      if (c.pageLeft) {
        const uint64_t shown = form->FDocument.Serial();
        form->WVBrowser1->Navigate(L"file:///second.html");
        EXPECT_TRUE(test::PumpUntil([&] { return form->FDocument.Serial() != shown; }));
      }
      return INT_PTR{SE_ERR_NOASSOC};
    };
    test::LogCapture log;
    const size_t launches = launcher.requests.size();
    if (c.fromEvent) {
      json::Value line = RaiseAndRecord(L"NewWindowRequested", L"{\"uri\": \"https://example.org/x\"}", "newWindow");
      EXPECT_EQ(test::RecordMember(line, "outcome"), L"handled");
    } else {
      control->PostWebMessageFromPage(-1, L"UserMain.OpenWithDefaultBrowser|example.org/x", FALSE);
    }
    ASSERT_TRUE(test::PumpUntil([&] { return launcher.requests.size() > launches; }));
    test::PumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(AskedAbout(L"MESSAGEBOX: Debug: Error opening URL. Error code: 31").size(), c.boxes);
    EXPECT_EQ(insideEventAtBox, std::vector<bool>(c.boxes, false));
    if (c.fromEvent) {
      EXPECT_EQ(log.Contains(L"no error box, the page that asked has been left"), c.pageLeft);
    }
  }
  dialogs.onMessage = nullptr;
  launcher.answer = nullptr;
}

// A close that comes in while an engine event runs a loop of its own (here the
// shell's call for the default browser) begins at once: the window hides and
// the tray icon goes. The browsers are freed only once the event has returned.
TEST_F(MainFormWindowTest, ACloseInsideAnEngineEventFinishesOnceItHasReturned) {
  record().FPopupAction = L"4";
  record().FUseTrayIcon = L"true";
  record().FDelUserDataFolder = L"true";
  Start();
  ASSERT_TRUE(form->TrayIcon1->Visible());
  const int* closes = CountCloses(*form);
  struct Seen {
    int closes = -1;
    bool browser = false, trayIcon = true, window = true;
  } during;
  launcher.answer = [&](const LaunchRequest&) {
    ReallyCloseFlag = true;
    form->Close();
    test::PumpFor(std::chrono::milliseconds(300));
    during = {*closes, form->WVBrowser1 != nullptr, form->TrayIcon1->Visible(), form->Visible()};
    return INT_PTR{SE_ERR_NOASSOC};
  };
  Seen atReturn;
  form->WVBrowser1->OnNewWindowRequested = [&, handler = form->WVBrowser1->OnNewWindowRequested](
                                               TWVBrowserBase* sender, ICoreWebView2* webView,
                                               ICoreWebView2NewWindowRequestedEventArgs* args) {
    handler(sender, webView, args);
    atReturn = {*closes, form->WVBrowser1 != nullptr, form->TrayIcon1->Visible(), form->Visible()};
  };
  test::LogCapture log;
  Raise(L"NewWindowRequested", L"{\"uri\": \"https://example.org/x\"}");
  ASSERT_TRUE(test::PumpUntil([&] { return *closes == 1; }, std::chrono::seconds(10)));
  launcher.answer = nullptr;
  ReallyCloseFlag = false;
  for (const Seen& seen : {during, atReturn}) {
    EXPECT_EQ(seen.closes, 0);
    EXPECT_TRUE(seen.browser);
    EXPECT_FALSE(seen.trayIcon);
    EXPECT_FALSE(seen.window);
  }
  EXPECT_TRUE(log.Contains(L"Close: waits until the engine's event has returned"));
  EXPECT_EQ(form->WVBrowser1, nullptr);
  // A closing window shows no box for the failed opening.
  test::PumpFor(std::chrono::milliseconds(200));
  EXPECT_TRUE(AskedAbout(L"Error opening URL").empty());
}

// Nothing the page asks during a close would ever start: its messages are
// dropped as they come, with one line for the whole close.
TEST_F(MainFormWindowTest, PageMessagesDuringACloseAreDroppedWithOneLine) {
  Start();
  // A download's question still open holds the close.
  form->FDownloadQuestions = 1;
  ReallyCloseFlag = true;
  form->Close();
  ReallyCloseFlag = false;
  ASSERT_TRUE(form->CloseUnderway());
  test::LogCapture log;
  for (int i = 0; i < 3; ++i)
    control->PostWebMessageFromPage(-1, LR"({"type":"web.window.getTitle","callbackId":"late"})", FALSE);
  ASSERT_TRUE(test::PumpUntilDelivered(*control));
  const std::vector<std::wstring> lines = log.Lines();
  auto dropLine = [](const std::wstring& line) { return line.find(L"page messages are dropped") != line.npos; };
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), dropLine), 1);
  EXPECT_FALSE(form->FRequests->Busy());
  EXPECT_FALSE(Ran(L"window.late("));
  form->FDownloadQuestions = 0;
}

// The close that waits for a request goes on as soon as the request has
// replied, also when no timer beats for it.
TEST_F(MainFormWindowTest, ARequestsReplyResumesThePostponedCloseWithoutItsTimer) {
  Start();
  const int* closes = CountCloses(*form);
  int closesWhileAsking = -1;
  dialogs.onModalForm = [&](ui::Form&) {
    ReallyCloseFlag = true;
    form->Close();
    ReallyCloseFlag = false;
    form->StopCloseWait();
    closesWhileAsking = *closes;
    return ui::mrOk;
  };
  control->PostWebMessageFromPage(-1, LR"({"type":"web.dialogs.prompt","callbackId":"p","message":"Name?"})", FALSE);
  EXPECT_TRUE(test::PumpUntil([&] { return *closes == 1; }, std::chrono::seconds(3)));
  dialogs.onModalForm = nullptr;
  EXPECT_EQ(closesWhileAsking, 0);
  EXPECT_TRUE(Ran(L"window.p("));
}

// Work that never ends holds the close until its deadline only; a menu open
// then is ended first, so that the close does not run inside its loop: when
// the wait's timer finds the deadline, and when a close is asked again from
// inside the menu's loop (its Exit item, the page's close) past the deadline.
enum class DeadlineRoad { Timer, CloseAskedInTheMenu };
class CloseAtItsDeadline : public MainFormWindowTest, public testing::WithParamInterface<DeadlineRoad> {};

TEST_P(CloseAtItsDeadline, EndsAnOpenMenuFirst) {
  const bool askedInTheMenu = GetParam() == DeadlineRoad::CloseAskedInTheMenu;
  // An open menu takes the keyboard and the front from whatever else runs.
  test::ExclusiveKeyboard keyboard;
  Start();
  static const int* closes;
  closes = CountCloses(*form);
  form->FDownloadQuestions = 1;
  ReallyCloseFlag = true;
  form->Close();
  ReallyCloseFlag = false;
  ASSERT_EQ(*closes, 0);
  // Only the close asked in the menu can then find the deadline.
  if (askedInTheMenu) form->StopCloseWait();
  static bool menuSeen;
  static TfrmMain* asking;
  static int closesInTheMenu;
  menuSeen = false;
  asking = askedInTheMenu ? form.get() : nullptr;
  closesInTheMenu = -1;
  bool menuReturned = false;
  int closesWhenMenuReturned = -1;
  // Opened for a window in front (the tray's is one), so that it stays open.
  HWND front = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"front", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(front, nullptr);
  ui::PostToUiThread([&] {
    clock.Advance(6000);
    form->BrowsePopupMenu->Popup(10, 10, front);
    menuReturned = true;
    closesWhenMenuReturned = *closes;
  });
  UINT_PTR look = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (!menu || !IsWindowVisible(menu) || menuSeen) return;
    menuSeen = true;
    if (!asking) return;
    ReallyCloseFlag = true;
    asking->Close();
    ReallyCloseFlag = false;
    closesInTheMenu = *closes;
  });
  // A menu that nobody ends would hold this test: ended from here, late.
  UINT_PTR guard = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
  EXPECT_TRUE(test::PumpUntil([&] { return menuReturned && *closes == 1; }, std::chrono::seconds(8)));
  KillTimer(nullptr, look);
  KillTimer(nullptr, guard);
  DestroyWindow(front);
  form->FDownloadQuestions = 0;
  EXPECT_TRUE(menuSeen);
  EXPECT_EQ(closesWhenMenuReturned, 0);
  if (askedInTheMenu) {
    EXPECT_EQ(closesInTheMenu, 0) << "the close ran inside the menu's loop";
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, CloseAtItsDeadline,
                         testing::Values(DeadlineRoad::Timer, DeadlineRoad::CloseAskedInTheMenu));

TEST_F(MainFormWindowTest, FailedScreenshotLeavesTheOldFileAndAGoodOneReplacesIt) {
  Start();
  std::filesystem::path shot = files_.Write(L"shot.png", "old picture");
  dialogs.onSaveFile = [&](const FileDialogRequest&) -> std::optional<std::wstring> { return shot.wstring(); };
  control->FailCompletion(L"CapturePreview", E_FAIL);
  form->TakeScreenshot1Click();
  EXPECT_TRUE(test::PumpUntilDelivered(*control));
  EXPECT_EQ(test::FileBytes(shot), "old picture");

  control->Reset();
  form->TakeScreenshot1Click();
  EXPECT_TRUE(test::PumpUntil([&] {
    std::ifstream file(shot, std::ios::binary);
    char signature[4] = {};
    file.read(signature, 4);
    return std::string(signature, 4) == "\x89PNG";
  }));
}

TEST_F(MainFormWindowTest, SettingsComeBackAtTheNextStart) {
  record().FUseTrayIcon = L"true";
  record().FStartupBehavior = L"1";
  Create();
  form->MinimizetoSystemTray1Click();
  form->StartMaximized1Click();
  form->AutoRunatStartup1Click();
  EXPECT_EQ(RegReadString(kRunKeyPath, record().FGUID, L""), RunAtStartupCommand(RunningExecutablePath()));
  form->SaveUserSettings();
  form.reset();
  MinimizeToTrayFlag = StartMaximizedFlag = AutoRunFlag = false;

  Create();
  EXPECT_TRUE(MinimizeToTrayFlag);
  EXPECT_TRUE(form->MinimizetoSystemTray2->Checked());
  EXPECT_TRUE(StartMaximizedFlag);
  EXPECT_TRUE(AutoRunFlag);
  EXPECT_TRUE(form->RunatWindowStartup1->Visible());
  EXPECT_EQ(form->GetWindowState(), ui::WindowState::Maximized);
  form.reset();
  MinimizeToTrayFlag = StartMaximizedFlag = AutoRunFlag = false;
}

// A minimized window stores where it comes back, not the parking place of
// minimized windows. A tool window's placement is on the screen already, and
// it is stored where it is, not moved by the taskbar (Wine's work area is the
// whole screen: the taskbar's part shows in FormPlacementTest.NormalBoundsComeOnTheScreen).
TEST_F(MainFormWindowTest, AWindowStoresWhereItComesBackAndOpensThere) {
  struct Case {
    const char* what;
    RECT bounds;  // left, top, width, height
    void (*change)(TfrmMain& form);
    bool toolWindow;
  };
  const Case cases[] = {
      {"minimized", {140, 120, 700, 480}, [](TfrmMain& form) { form.SetWindowState(ui::WindowState::Minimized); },
       false},
      {"tool window", {160, 130, 720, 470}, [](TfrmMain& form) { form.SetBorderStyle(ui::BorderStyle::ToolWindow); },
       true},
  };
  record().FSaveUserWinPos = L"True";
  record().FCenterWin = L"False";
  record().FWinResizable = L"True";
  const std::wstring position = userState_->settingsKey() + L"\\Settings\\FormPosition";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Create();
    form->Show();
    form->SetBounds(c.bounds.left, c.bounds.top, c.bounds.right, c.bounds.bottom);
    c.change(*form);
    EXPECT_EQ((GetWindowLongPtrW(form->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0, c.toolWindow);
    form->SaveFormPosition();
    EXPECT_EQ(RegReadInteger(position, L"Maximized", -1), 0);
    EXPECT_EQ(RegReadInteger(position, L"Left", 0), c.bounds.left);
    EXPECT_EQ(RegReadInteger(position, L"Top", 0), c.bounds.top);
    EXPECT_EQ(RegReadInteger(position, L"Width", 0), c.bounds.right);
    form.reset();

    Create();
    EXPECT_EQ(form->Left(), c.bounds.left);
    EXPECT_EQ(form->Top(), c.bounds.top);
    EXPECT_EQ(form->Width(), c.bounds.right);
    EXPECT_EQ(form->Height(), c.bounds.bottom);
    form.reset();
  }
}

TEST_F(MainFormWindowTest, StartupBehaviourSetsItemFlagAndRunEntry) {
  struct Case {
    const wchar_t* behavior;
    bool shown, flag, entry;
  };
  const Case cases[] = {
      {L"0", false, false, false}, {L"1", true, false, false}, {L"2", true, true, true},
      {L"3", false, true, true},   {L"x", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << WideToUtf8(c.behavior));
    record().FStartupBehavior = c.behavior;
    Create();
    EXPECT_EQ(form->RunatWindowStartup1->Visible(), c.shown);
    EXPECT_EQ(AutoRunFlag, c.flag);
    EXPECT_EQ(!RegReadString(kRunKeyPath, record().FGUID, L"").empty(), c.entry);
    form.reset();
    AutoRunFlag = false;
  }
  // Any other behaviour leaves the entry as it was.
  AddRunAtStartup(record().FGUID, L"C:\\elsewhere.exe");
  record().FStartupBehavior = L"7";
  Create();
  EXPECT_TRUE(form->RunatWindowStartup1->Visible());
  EXPECT_EQ(RegReadString(kRunKeyPath, record().FGUID, L""), L"\"C:\\elsewhere.exe\"");
}

// A start-up that ended before the settings were read (a missing engine, no
// internet) stores nothing over the user's choices.
TEST_F(MainFormWindowTest, NothingIsSavedWithoutHavingBeenLoaded) {
  form = std::make_unique<TfrmMain>(nullptr, manager_);
  SettingsRegistryKey = userState_->settingsKey();
  form->Show();
  form->SaveUserSettings();
  form->SaveFormPosition();
  EXPECT_FALSE(RegReadOptionalInteger(userState_->settingsKey() + L"\\Settings", L"StartMax"));
  EXPECT_FALSE(RegReadOptionalInteger(userState_->settingsKey() + L"\\Settings\\FormPosition", L"Maximized"));
}

TEST_F(MainFormWindowTest, RestartHandsOverMutexAndSettingsAndKeepsRunningWhenItCannot) {
  Start();
  std::wstring mutexName = SingleInstanceMutexName(CurrentProjectGuid);
  ASSERT_EQ(CreateSingleInstanceMutex(mutexName), MutexOutcome::Created);
  StartMaximizedFlag = true;
  bool mutexFree = false, saved = false;
  // Once the mutex is let go, another instance's request is the new
  // instance's, or that instance's own: this window would drop it closing.
  LRESULT activationTaken = 1;
  launcher.answer = [&](const LaunchRequest&) -> INT_PTR {
    mutexFree = !test::NamedMutexExists(mutexName);
    saved = RegReadBool(userState_->settingsKey() + L"\\Settings", L"StartMax", false);
    activationTaken = SendMessageW(form->Handle(), WM_QH_ACTIVATE_INSTANCE, 0, 0);
    return SE_ERR_FNF;
  };
  std::wstring line = StyleNameRestartLine(L"Harbour Mist", L"file:///index.html");
  EXPECT_FALSE(RestartApplication(line));
  EXPECT_TRUE(mutexFree);
  EXPECT_TRUE(saved);
  EXPECT_EQ(activationTaken, 0);
  ASSERT_EQ(launcher.requests.size(), 1u);
  EXPECT_EQ(launcher.requests[0].verb, L"open");
  EXPECT_EQ(launcher.requests[0].parameters, line);
  EXPECT_NE(SingleInstanceMutex(), nullptr);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(SendMessageW(form->Handle(), WM_QH_ACTIVATE_INSTANCE, 0, 0), 1) << "still running, it takes them again";

  // A window opened beside the others stays beside them after its restart.
  form->FArguments = {L"C:\\doc.txt", L"--new-window"};
  EXPECT_FALSE(RestartApplication(line));
  ASSERT_EQ(launcher.requests.size(), 2u);
  EXPECT_EQ(launcher.requests[1].parameters, line + L" --NEW-WINDOW");
  form->FArguments.clear();

  // A launch that starts closes this instance and leaves the folders to the new one.
  launcher.answer = nullptr;
  EXPECT_TRUE(RestartApplication(line));
  EXPECT_FALSE(form->Visible());
  EXPECT_TRUE(std::filesystem::exists(TempWorkFolder));
  ReleaseSingleInstanceMutex();
  StartMaximizedFlag = false;
  ReallyCloseFlag = false;
}

// Another instance at the one-instance lock, as one is that was answered "not
// taken" by a restarting window: it holds the lock open from its start, and
// takes it on a thread of its own, as another process would, when told.
class OtherInstanceAtTheLock {
public:
  explicit OtherInstanceAtTheLock(const std::wstring& name) : lock_(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str())) {}
  ~OtherInstanceAtTheLock() {
    SetEvent(stop_.get());
    if (thread_.joinable()) thread_.join();
  }

  bool opened() const { return static_cast<bool>(lock_); }

  // Whether it took the lock; it holds it until it goes.
  bool Take() {
    std::promise<bool> taken;
    std::future<bool> isTaken = taken.get_future();
    thread_ = std::thread([this, taken = std::move(taken)]() mutable {
      const DWORD waited = WaitForSingleObject(lock_.get(), 15000);
      const bool owned = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
      taken.set_value(owned);
      WaitForSingleObject(stop_.get(), INFINITE);
      if (owned) ReleaseMutex(lock_.get());
    });
    return isTaken.get();
  }

private:
  UniqueHandle lock_;
  UniqueHandle stop_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::thread thread_;
};

// A restart lets go of the lock before its start, and another instance that
// waited for it may take it then. When the start fails, this window takes the
// lock back from one that only waits, and goes on; from one that took it, it
// gives way: it closes, leaving that one the folders, instead of running
// beside it as a second one instance.
TEST_F(MainFormWindowTest, ARestartThatCannotStartGivesWayToTheInstanceThatTookTheLock) {
  Start();
  const std::wstring mutexName = SingleInstanceMutexName(CurrentProjectGuid);
  ASSERT_EQ(CreateSingleInstanceMutex(mutexName), MutexOutcome::Created);
  const std::wstring line = StyleNameRestartLine(L"Harbour Mist", L"file:///index.html");
  {
    OtherInstanceAtTheLock waiting(mutexName);
    ASSERT_TRUE(waiting.opened());
    launcher.answer = [](const LaunchRequest&) -> INT_PTR { return SE_ERR_FNF; };
    EXPECT_FALSE(RestartApplication(line));
    EXPECT_NE(SingleInstanceMutex(), nullptr) << "the lock was free, and is this instance's again";
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(SendMessageW(form->Handle(), WM_QH_ACTIVATE_INSTANCE, 0, 0), 1);
  }

  OtherInstanceAtTheLock taking(mutexName);
  ASSERT_TRUE(taking.opened());
  bool taken = false;
  launcher.answer = [&](const LaunchRequest&) -> INT_PTR {
    taken = taking.Take();
    return SE_ERR_FNF;
  };
  EXPECT_TRUE(RestartApplication(line));
  EXPECT_TRUE(taken);
  EXPECT_EQ(SingleInstanceMutex(), nullptr);
  EXPECT_FALSE(form->Visible());
  EXPECT_TRUE(std::filesystem::exists(TempWorkFolder)) << "the folders are the other instance's";
  ReleaseSingleInstanceMutex();
  ReallyCloseFlag = false;
}

TEST_F(MainFormWindowTest, HandedOverPathsNotificationsAndHotkeysReachThePage) {
  record().FUseTrayIcon = L"false";
  Create();
  form->FContentStore->Store(L"index.html", "<title>Home</title>");
  // A path that comes before the first page waits for it.
  auto send = [&](const std::wstring& path) {
    COPYDATASTRUCT data{kCopyDataFileTag, static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)),
                        const_cast<wchar_t*>(path.c_str())};
    return SendMessageW(form->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  };
  EXPECT_EQ(send(L"C:\\early\\a.txt"), 1);
  ASSERT_TRUE(ShowAndCreateBrowser());
  EXPECT_TRUE(test::PumpUntil([&] { return Ran(L"openFileByPath(\"C:\\\\early\\\\a.txt\");"); }));

  const std::pair<std::wstring, std::wstring> paths[] = {
      {L"C:\\a\"b\\c.txt", L"openFileByPath(\"C:\\\\a\\\"b\\\\c.txt\");"},
      {L"C:\\two\nlines", L"openFileByPath(\"C:\\\\two\\nlines\");"},
  };
  for (const auto& [path, statement] : paths) {
    EXPECT_EQ(send(path), 1);
    EXPECT_TRUE(test::PumpUntil([&] { return Ran(statement); })) << WideToUtf8(statement);
  }
  EXPECT_EQ(send(L""), 1);

  form->FLastNotificationName = L"say \"hi\"";
  SendMessageW(form->Handle(), WM_QH_RESTORE_WINDOW, 0, 0x405);
  EXPECT_TRUE(test::PumpUntil([&] { return Ran(L"web.events.onNotificationClick(\"say \\\"hi\\\"\");"); }));

  form->FRegisteredHotkeys.push_back(7);
  SendMessageW(form->Handle(), WM_HOTKEY, 7, 0);
  SendMessageW(form->Handle(), WM_HOTKEY, 8, 0);
  EXPECT_TRUE(test::PumpUntil([&] { return Ran(L"web.events.onHotkey(7);"); }));
  EXPECT_FALSE(Ran(L"web.events.onHotkey(8);"));

  // Another site's page is shown (an error page here): a path it would never
  // reach is refused for good at once, so the second instance stops asking.
  test::LogCapture log;
  const uint64_t before = form->FDocument.Serial();
  ASSERT_TRUE(form->WVBrowser1->Navigate(L"https://nowhere.example/"));
  ASSERT_TRUE(test::PumpUntil([&] { return form->FDocument.Serial() > before && !form->WVBrowser1->IsNavigating(); }));
  EXPECT_EQ(send(L"C:\\late\\b.txt"), kHandOverRefused);
  // The path is written as page text in the log: its backslashes doubled.
  EXPECT_TRUE(log.Contains(L"the hand-over of C:\\\\late\\\\b.txt is refused"));
  EXPECT_FALSE(Ran(L"openFileByPath(\"C:\\\\late"));
}

}  // namespace
}  // namespace qh
