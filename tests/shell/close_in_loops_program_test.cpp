// The packaged program's end asked while its window's thread is inside a loop
// of the system (a menu's, the move of the window), each loop opened from
// outside as a user opens it and each road of the close taken meanwhile: the
// program ends, and its log shows that the end waited for the loop.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/text.h"
#include "startup/project_ids.h"
#include "support/app_user_state.h"
#include "support/child_process.h"
#include "support/exclusive_resource.h"
#include "support/fake_runtime.h"
#include "support/http_test_server.h"
#include "support/keyboard.h"
#include "support/packaged_app.h"
#include "support/pump.h"
#include "support/scratch.h"
#include "support/standin_run.h"
#include "ui/tray_icon.h"

namespace qh {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// What the close may take: the engine's end, the settings saved, on a busy
// machine. A program that lost its end never ends.
constexpr auto kCloseBound = 15s;

// The line the program writes when its end waited for a loop to return.
constexpr const wchar_t* kWaitedLine = L"Terminate: the program ends once the ";

enum class Loop { WindowMenu, MenuBar, TrayMenu, PagePopupMenu, Move };
enum class Road { PageClose, CloseBox, SecondInstance, EngineGone, Esc, ResumedAfterWork };

const char* NameOf(Loop loop) {
  switch (loop) {
    case Loop::WindowMenu: return "WindowMenu";
    case Loop::MenuBar: return "MenuBar";
    case Loop::TrayMenu: return "TrayMenu";
    case Loop::PagePopupMenu: return "PagePopupMenu";
    case Loop::Move: return "Move";
  }
  return "";
}

const char* NameOf(Road road) {
  switch (road) {
    case Road::PageClose: return "the page's close";
    case Road::CloseBox: return "the close box";
    case Road::SecondInstance: return "/CLOSE";
    case Road::EngineGone: return "the engine gone";
    case Road::Esc: return "Esc";
    case Road::ResumedAfterWork: return "a close resumed after the page's work";
  }
  return "";
}

std::string Quoted(const std::wstring& text) { return json::Write(json::Value::String(std::wstring_view(text))); }

GUITHREADINFO ThreadInfoOf(HWND window) {
  GUITHREADINFO info{sizeof(info)};
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) info.flags = 0;
  return info;
}

// The system's pop-up menus are windows of this class.
constexpr const wchar_t* kMenuWindowClass = L"#32768";

bool MenuShownBy(DWORD process) { return !test::TopWindowsOf(process, kMenuWindowClass, test::Shown::Only).empty(); }

// The thread is in the loop asked for, as the system tells it: in a menu's
// loop with a menu shown, or without one for the menu bar, or moving.
bool InLoop(HWND window, Loop loop) {
  const DWORD flags = ThreadInfoOf(window).flags;
  switch (loop) {
    case Loop::WindowMenu:
    case Loop::TrayMenu:
    case Loop::PagePopupMenu: return (flags & GUI_INMENUMODE) && MenuShownBy(test::ProcessOf(window));
    case Loop::MenuBar: return (flags & GUI_INMENUMODE) && !MenuShownBy(test::ProcessOf(window));
    case Loop::Move: return (flags & GUI_INMOVESIZE) != 0;
  }
  return false;
}

void SendMouse(DWORD flags, POINT at = {}) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  if (flags & MOUSEEVENTF_ABSOLUTE) {
    input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  }
  SendInput(1, &input, sizeof(input));
}

// A point of the window's caption, where a press starts its move.
std::optional<POINT> CaptionPoint(HWND window) {
  RECT bounds{};
  GetWindowRect(window, &bounds);
  for (LONG y = bounds.top + 2; y < bounds.top + 60; y += 2) {
    const POINT at{(bounds.left + bounds.right) / 2, y};
    if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)) == HTCAPTION) return at;
  }
  return std::nullopt;
}

class CloseInLoopsTest : public testing::TestWithParam<Loop> {
protected:
  fs::path NewRun() {
    run_ = folder_.path() / (L"run" + std::to_wstring(++runs_));
    fs::create_directories(run_);
    return run_;
  }

  fs::path Package(Loop loop) {
    const bool tray = loop == Loop::TrayMenu;
    const std::string json = test::ProjectJson(
        "Loop close test", guid_,
        std::string(R"("window":{"title":"Quill"},"ui":{"useTrayIcon":")") + (tray ? "true" : "false") +
            R"("},"browser":{"contextmenu":")" + (loop == Loop::PagePopupMenu ? "1" : "0") +
            R"("},"advanced":{"escExit":"True","minToTrayOnClose":"false","startupBehavior":"3"},)"
            R"("compiler":{"oneInstance":"True"},)");
    test::TestApplication app{json, {{L"index.html", "<title>Home</title><p>home</p>"}}, {}};
    return test::PackTestApplication(run_ / L"package", L"loop close test.exe", app);
  }

  fs::path Flag(const wchar_t* name) const { return run_ / name; }

  // The page's steps: the menu bar for its loop, a transfer that never ends
  // for the close that waits for the page's work, the pop-up menu once the
  // test asks for it, and the page's own roads to the end once the test says so.
  void WritePage(Loop loop, Road road) {
    std::vector<std::string> steps;
    if (loop == Loop::MenuBar)
      steps.push_back(
          R"({"post": "{\"type\":\"web.appMenu.createMenu\",\"callbackId\":\"m\",\"items\":\"[{\\\"id\\\":5,\\\"caption\\\":\\\"&Go\\\"}]\"}"})");
    // After the menu bar's answer: the page's requests run one at a time.
    if (road == Road::ResumedAfterWork) {
      if (loop == Loop::MenuBar) steps.push_back(R"({"waitScript": "window.m(", "timeoutMs": 30000})");
      steps.push_back(R"({"post": )" +
                      json::Write(json::Value::String(
                          R"({"type":"web.files.fetchToBase64","callbackId":"net","timeout":600000,"url":)" +
                          Quoted(server_.Url("/slow")) + "}")) +
                      "}");
    }
    auto waitFor = [&](const wchar_t* flag) {
      steps.push_back(R"({"waitFile": )" + Quoted(Flag(flag).wstring()) + R"(, "timeoutMs": 120000})");
    };
    if (loop == Loop::PagePopupMenu) {
      waitFor(L"popup.flag");
      steps.push_back(R"({"raise": "ContextMenuRequested", "args": {"x": 40, "y": 40}})");
    }
    if (road == Road::PageClose || road == Road::EngineGone || road == Road::Esc) {
      waitFor(L"close.flag");
      steps.push_back(road == Road::PageClose    ? R"({"post": "web.app.close"})"
                      : road == Road::EngineGone ? R"({"raise": "BrowserProcessExited", "args": {"kind": 1}})"
                                                 : R"({"raise": "AcceleratorKeyPressed", "args": {"kind": 0, "virtualKey": 27}})");
    }
    std::string page = R"([{"match": "index.html", "webView": 0, "steps": [)";
    for (size_t i = 0; i < steps.size(); ++i) page += (i ? ",\n" : "\n") + steps[i];
    test::WritePageScript(run_, page + "]}]");
  }

  std::wstring Log() const { return test::ProgramLog(run_); }
  bool Ran(std::wstring_view fragment) const {
    return test::ScriptsHolding(test::RecordScripts(run_ / L"record.jsonl"), fragment) > 0;
  }
  bool Loaded() const { return !test::RecordLines(run_ / L"record.jsonl", "navigationCompleted").empty(); }

  // Opens the loop as a user does, until the system says the window's thread
  // is in it. Keys and a press go to the window in front: each try brings
  // it there first and undoes what went astray into another program's window.
  bool OpenLoop(Loop loop, HWND window) {
    const DWORD process = test::ProcessOf(window);
    auto inLoop = [&] { return InLoop(window, loop); };
    for (int tries = 0; tries < 10; ++tries) {
      test::BringToFront(window);
      test::PumpFor(300ms);
      switch (loop) {
        case Loop::WindowMenu: test::PressKeys({VK_MENU, VK_SPACE}); break;
        case Loop::MenuBar: test::PressKeys({VK_MENU}); break;
        case Loop::TrayMenu: {
          const std::vector<HWND> trays = test::TopWindowsOf(process, ui::TrayIcon::kWindowClass);
          const HWND tray = trays.empty() ? nullptr : trays.front();
          if (!tray) return false;
          PostMessageW(tray, ui::TrayIcon::kCallbackMessage, ui::TrayIcon::kIconId, WM_RBUTTONUP);
          break;
        }
        case Loop::PagePopupMenu:
          if (tries == 0) std::ofstream(Flag(L"popup.flag")).put('x');
          break;
        case Loop::Move: {
          std::optional<POINT> caption = CaptionPoint(window);
          if (!caption) return false;
          SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, *caption);
          SendMouse(MOUSEEVENTF_LEFTDOWN);
          mouseHeld_ = true;
          // The loop starts with the pointer moved while the button is down.
          SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, POINT{caption->x + 8, caption->y + 8});
          break;
        }
      }
      const bool entered = test::PumpUntil(inLoop, 5s);
      test::EndStrayMenuLoops(process);
      if (entered) return true;
      if (mouseHeld_) {
        SendMouse(MOUSEEVENTF_LEFTUP);
        mouseHeld_ = false;
      }
    }
    return false;
  }

  void TakeRoad(Road road, HWND window, const fs::path& program, std::unique_ptr<test::ChildProcess>& second) {
    switch (road) {
      case Road::PageClose:
      case Road::EngineGone:
      case Road::Esc: std::ofstream(Flag(L"close.flag")).put('x'); break;
      // The close cancels the transfer and waits for it: it ends the program
      // once the transfer has answered, from inside the loop.
      case Road::ResumedAfterWork:
      case Road::CloseBox: PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
      case Road::SecondInstance:
        second = std::make_unique<test::ChildProcess>(program, std::vector<std::wstring>{L"/CLOSE"},
                                                      test::StandinProgramEnvironment(run_));
        break;
    }
  }

  void ReleaseMouse() {
    if (mouseHeld_) SendMouse(MOUSEEVENTF_LEFTUP);
    mouseHeld_ = false;
  }
  void TearDown() override { ReleaseMouse(); }

  // It serves for as long as the program may run, a whole loop's rows with
  // their waits for the input lock: past its lifetime the transfer would end
  // at once and the close have nothing to wait for.
  test::HttpTestServer server_{{{"/slow", {200, "OK", "text/plain", "", test::HttpAnswer::Kind::Trickle}}},
                               std::chrono::seconds(600)};
  test::FakeRuntime runtime_;
  test::ScratchFolder folder_;
  std::wstring guid_ = NewGuidString();
  test::ScopedAppUserState userState_{guid_};
  int runs_ = 0;
  fs::path run_;
  bool mouseHeld_ = false;
};

TEST_P(CloseInLoopsTest, EveryRoadEndsTheProgramFromTheLoop) {
  const Loop loop = GetParam();
  ASSERT_TRUE(server_.started());
  for (Road road : {Road::PageClose, Road::CloseBox, Road::SecondInstance, Road::EngineGone, Road::Esc,
                    Road::ResumedAfterWork}) {
    // With the tray icon the second instance's close asks the user first, and
    // the test's answer keeps the program in the tray: that is no end.
    if (loop == Loop::TrayMenu && road == Road::SecondInstance) continue;
    SCOPED_TRACE(NameOf(road));
    NewRun();
    WritePage(loop, road);
    const fs::path program = Package(loop);
    // Held for the whole row: another program's keys or clicks would end the
    // loop, or open one in this window, before the close comes.
    test::ExclusiveInput input;
    test::ChildProcess child(program, {}, test::StandinProgramEnvironment(run_));
    ASSERT_TRUE(child.started());
    const size_t requestsBefore = server_.requests().size();
    ASSERT_TRUE(test::PumpUntil(
        [&] {
          return Loaded() && (loop != Loop::MenuBar || Ran(L"window.m(true")) &&
                 (road != Road::ResumedAfterWork || server_.requests().size() > requestsBefore);
        },
        30s))
        << "program log:\n" << WideToUtf8(Log());
    HWND window = test::MainWindowOf(program);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(OpenLoop(loop, window)) << "the loop never opened; program log:\n" << WideToUtf8(Log());
    // Still in it as the close is asked, so that the close is asked inside it.
    ASSERT_TRUE(InLoop(window, loop)) << "the loop ended before the close";

    std::unique_ptr<test::ChildProcess> second;
    const auto asked = std::chrono::steady_clock::now();
    TakeRoad(road, window, program, second);
    const std::optional<unsigned long> exit = child.WaitForExit(kCloseBound);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    ReleaseMouse();
    const std::wstring log = Log();
    std::printf("%s, %s: %s in %lld ms\n", NameOf(loop), NameOf(road), exit ? "ended" : "still running",
                static_cast<long long>(took.count()));
    for (size_t line = log.find(L"Terminate: "); line != std::wstring::npos; line = log.find(L"Terminate: ", line + 1))
      std::printf("  %s\n", WideToUtf8(log.substr(line, log.find(L'\n', line) - line)).c_str());
    EXPECT_EQ(exit, std::optional<unsigned long>(0))
        << "window shown: " << IsWindowVisible(window) << ", flags of its thread: " << ThreadInfoOf(window).flags
        << "\nprogram log:\n" << WideToUtf8(log);
    EXPECT_NE(log.find(kWaitedLine), std::wstring::npos) << WideToUtf8(log);
    if (road == Road::ResumedAfterWork) {
      EXPECT_NE(log.find(L"Close: cancels the running work and waits until it has finished"), std::wstring::npos)
          << "the close did not wait for the page's work";
    }
    if (second) {
      EXPECT_EQ(second->WaitForExit(20s), std::optional<unsigned long>(0));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Loops, CloseInLoopsTest,
                         testing::Values(Loop::WindowMenu, Loop::MenuBar, Loop::TrayMenu, Loop::PagePopupMenu,
                                         Loop::Move),
                         [](const testing::TestParamInfo<Loop>& info) { return std::string(NameOf(info.param)); });

}  // namespace
}  // namespace qh
