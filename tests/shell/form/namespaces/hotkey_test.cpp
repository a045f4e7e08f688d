#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "shell/form/namespaces/hotkey_bindings.h"
#include "shell/form/namespaces/passthrough_hook.h"
#include "bridge_requests.h"
#include "shell/rules/window_statements.h"
#include "support/exclusive_resource.h"
#include "support/keyboard.h"
#include "support/pump.h"
#include "ui/ui_thread.h"

namespace qh::bridge {
namespace {

using namespace std::chrono_literals;
using qh::test::PressKeys;
using test::Answer;
using test::Raw;
using test::Request;

// A window that keeps the ids of the WM_HOTKEY messages it gets.
class HotkeyWindow {
public:
  HotkeyWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QhHotkeyTestWindow";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, windowClass.lpszClassName, L"hotkeys", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                              nullptr, windowClass.hInstance, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&pressed_));
  }
  ~HotkeyWindow() { DestroyWindow(window_); }
  HWND get() const { return window_; }
  std::vector<int>& pressed() { return pressed_; }

private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOTKEY)
      if (auto* pressed = reinterpret_cast<std::vector<int>*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        pressed->push_back(static_cast<int>(wParam));
    return DefWindowProcW(window, message, wParam, lParam);
  }
  HWND window_;
  std::vector<int> pressed_;
};

class HotkeyTest : public ::testing::Test {
protected:
  HotkeyTest() { ui::MessageWindow(); }

  qh::test::ExclusiveHotkeys hotkeys_;  // taken first, given back last
  qh::test::ExclusiveKeyboard keyboard_;
  std::wstring Register(int id, const wchar_t* key, const wchar_t* modifiers, bool passthrough = false) {
    return Answer(Request("web.hotkey.register", {Raw("id", std::to_wstring(id)), {"key", key},
                                                  {"modifiers", modifiers},
                                                  Raw("passthrough", passthrough ? L"true" : L"false")}));
  }

  HotkeyWindow window_;
  std::vector<int> fired_;
  std::vector<int> registered_;
  std::map<uint32_t, int> passthrough_;
  HHOOK hook_ = nullptr;
  HotkeyBindings bindings_{window_.get(), {registered_, passthrough_, hook_}, [this](int id) { fired_.push_back(id); }};
  ScopedHotkeyBindings scoped_{bindings_};
};

constexpr const wchar_t* kOk = L"window.cb(true, \"\");";
constexpr const wchar_t* kTaken =
    L"window.cb(false, \"Failed to register hotkey \u2014 key combination may be in use by another application\");";

TEST_F(HotkeyTest, Refusals) {
  struct Case {
    std::wstring message;
    const wchar_t* reply;
  };
  const Case cases[] = {
      {Request("web.hotkey.register", {{"key", L"a"}}), L"window.cb(false, \"Hotkey id must be 1 or greater\");"},
      {Request("web.hotkey.register", {Raw("id", L"-3"), {"key", L"a"}}),
       L"window.cb(false, \"Hotkey id must be 1 or greater\");"},
      {Request("web.hotkey.register", {Raw("id", L"1")}), L"window.cb(false, \"Key is required\");"},
      {Request("web.hotkey.register", {Raw("id", L"1"), {"key", L" F13 "}}),
       L"window.cb(false, \"Unknown key:  F13 \");"},
      {Request("web.hotkey.register", {Raw("id", L"1"), {"key", L"\u00E9\""}}),
       L"window.cb(false, \"Unknown key: \u00E9\\\"\");"},
      {Request("web.hotkey.register", {Raw("id", L"1"), {"key", L"a"}, Raw("passthrough", L"{}")}),
       L"window.cb(false, \"The member \\\"passthrough\\\" is not a Boolean\");"},
      {Request("web.hotkey.unregister", {Raw("id", L"0")}), L"window.cb(false, \"Hotkey id must be 1 or greater\");"},
      {Request("web.hotkey.unregister", {Raw("id", L"7")}), kOk},
      {Request("web.hotkey.register", {Raw("id", L"1"), {"key", L"a"}}, nullptr), L"(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Answer(c.message), c.reply);
  }
  EXPECT_TRUE(registered_.empty());
  EXPECT_TRUE(passthrough_.empty());
}

TEST_F(HotkeyTest, SystemHotkeyReachesTheWindow) {
  EXPECT_EQ(Register(1, L"f5", L"Ctrl+Shift"), kOk);
  EXPECT_EQ(registered_, std::vector<int>{1});
  PressKeys({VK_CONTROL, VK_SHIFT, VK_F5});
  EXPECT_TRUE(qh::test::PumpUntil([&] { return !window_.pressed().empty(); }, 60s));
  EXPECT_EQ(window_.pressed(), std::vector<int>{1});
}

TEST_F(HotkeyTest, RefusedReRegistrationKeepsTheOldBinding) {
  // Another owner holds Ctrl+Alt+F7.
  HotkeyWindow other;
  ASSERT_TRUE(RegisterHotKey(other.get(), 99, MOD_CONTROL | MOD_ALT, VK_F7));
  EXPECT_EQ(Register(2, L"F6", L"ctrl alt"), kOk);
  EXPECT_EQ(Register(3, L"Q", L"", true), kOk);
  EXPECT_EQ(Register(2, L"f7", L"alt+ctrl"), kTaken);
  EXPECT_EQ(Register(3, L"f7", L"alt+ctrl"), kTaken);
  EXPECT_EQ(registered_, std::vector<int>{2});
  EXPECT_EQ(passthrough_, (std::map<uint32_t, int>{{'Q', 3}}));
  PressKeys({VK_CONTROL, VK_MENU, VK_F6});
  EXPECT_TRUE(qh::test::PumpUntil([&] { return !window_.pressed().empty(); }, 60s));
  EXPECT_EQ(window_.pressed(), std::vector<int>{2});
  UnregisterHotKey(other.get(), 99);
  // Once free, the combination moves to the id.
  EXPECT_EQ(Register(2, L"f7", L"alt+ctrl"), kOk);
  EXPECT_TRUE(RegisterHotKey(other.get(), 98, MOD_CONTROL | MOD_ALT, VK_F6));
  UnregisterHotKey(other.get(), 98);
}

// Where the system refuses the keyboard hook, the key would never fire: the
// registration is answered as failed, and the id keeps its system hotkey.
TEST_F(HotkeyTest, APassthroughKeyWhoseHookIsRefusedIsNotRegistered) {
  EXPECT_EQ(Register(1, L"F6", L"ctrl alt"), kOk);
  {
    const PassthroughHook::ScopedRefusal refusal;
    EXPECT_EQ(Register(1, L"Q", L"", true),
              L"window.cb(false, \"Failed to register hotkey \u2014 the keyboard hook could not be installed\");");
  }
  EXPECT_EQ(registered_, std::vector<int>{1});
  EXPECT_TRUE(passthrough_.empty());
  EXPECT_EQ(hook_, nullptr);
  EXPECT_EQ(Register(1, L"Q", L"", true), kOk);
  EXPECT_EQ(passthrough_, (std::map<uint32_t, int>{{'Q', 1}}));
  EXPECT_NE(hook_, nullptr);
}

TEST_F(HotkeyTest, PassthroughTable) {
  EXPECT_EQ(Register(1, L"A", L"", true), kOk);
  EXPECT_NE(hook_, nullptr);
  EXPECT_EQ(Register(2, L"a", L"ctrl", true), kOk);
  EXPECT_EQ(Register(3, L"B", L"", true), kOk);
  EXPECT_EQ(Register(3, L"C", L"", true), kOk);
  EXPECT_EQ(passthrough_, (std::map<uint32_t, int>{{'A', 2}, {'B', 3}, {'C', 3}}));
  // A system hotkey on a passthrough key takes the key over.
  EXPECT_EQ(Register(4, L"c", L"ctrl+shift"), kOk);
  EXPECT_EQ(passthrough_, (std::map<uint32_t, int>{{'A', 2}, {'B', 3}}));
  // A passthrough registration releases the id's system hotkey.
  EXPECT_EQ(Register(4, L"D", L"", true), kOk);
  EXPECT_TRUE(registered_.empty());
  EXPECT_EQ(Answer(Request("web.hotkey.unregister", {Raw("id", L"3")})), kOk);
  EXPECT_EQ(passthrough_, (std::map<uint32_t, int>{{'A', 2}, {'D', 4}}));
  EXPECT_EQ(Answer(Request("web.hotkey.unregister", {Raw("id", L"2")})), kOk);
  EXPECT_NE(hook_, nullptr);
  EXPECT_EQ(Answer(Request("web.hotkey.unregister", {Raw("id", L"4")})), kOk);
  EXPECT_EQ(hook_, nullptr);
  EXPECT_EQ(Register(5, L"E", L"", true), kOk);
  EXPECT_EQ(Register(6, L"F8", L"win"), kOk);
  EXPECT_EQ(Answer(Request("web.hotkey.unregisterAll")), kOk);
  EXPECT_EQ(hook_, nullptr);
  EXPECT_TRUE(registered_.empty());
  EXPECT_TRUE(passthrough_.empty());
}

TEST_F(HotkeyTest, PassthroughFiresOnlyWhileAnotherProcessIsInFront) {
  EXPECT_EQ(Register(7, L"F9", L"", true), kOk);
  // Our own window in front: observed, not fired. Another test's window may
  // come to the front meanwhile; only a press with ours in front before and
  // after it counts, and one of a few tries must be such a press.
  ShowWindow(window_.get(), SW_SHOW);
  bool pressedInFront = false;
  for (int tries = 0; tries < 20 && !pressedInFront; ++tries) {
    if (!qh::test::PumpUntil([&] { return qh::test::BringToFront(window_.get()); }, 2s)) continue;
    PressKeys({VK_F9});
    qh::test::PumpFor(300ms);
    pressedInFront = GetForegroundWindow() == window_.get();
    if (pressedInFront) EXPECT_TRUE(fired_.empty());
    fired_.clear();
  }
  ASSERT_TRUE(pressedInFront) << "the test's window never stayed in front for a key";
  // Nothing of ours in front.
  ShowWindow(window_.get(), SW_HIDE);
  qh::test::PumpFor(200ms);
  DWORD process = 0;
  GetWindowThreadProcessId(GetForegroundWindow(), &process);
  ASSERT_NE(process, GetCurrentProcessId());
  PressKeys({VK_F9});
  EXPECT_TRUE(qh::test::PumpUntil([&] { return !fired_.empty(); }, 60s));
  EXPECT_EQ(fired_, std::vector<int>{7});
}

// Nothing of this process in front, so that passthrough keys fire.
void HideOwnWindows(HotkeyWindow& window) {
  ShowWindow(window.get(), SW_HIDE);
  qh::test::PumpFor(200ms);
  DWORD process = 0;
  GetWindowThreadProcessId(GetForegroundWindow(), &process);
  ASSERT_NE(process, GetCurrentProcessId());
}

// The system calls the hook for every key and waits for it: it must answer
// while the window's thread is busy, and the key reaches the page afterwards.
TEST_F(HotkeyTest, KeysAreObservedWhileTheWindowThreadIsBusy) {
  EXPECT_EQ(Register(7, L"F9", L"", true), kOk);
  HideOwnWindows(window_);
  std::chrono::steady_clock::duration pressing{};
  std::thread presser([&] {
    const auto start = std::chrono::steady_clock::now();
    PressKeys({VK_F9});
    pressing = std::chrono::steady_clock::now() - start;
  });
  Sleep(1500);  // the window's thread answers nothing meanwhile
  presser.join();
  EXPECT_LT(pressing, 1000ms);
  EXPECT_TRUE(qh::test::PumpUntil([&] { return !fired_.empty(); }, 60s));
  EXPECT_EQ(fired_, std::vector<int>{7});
}

TEST_F(HotkeyTest, AHookTheSystemRemovedIsInstalledAgain) {
  EXPECT_EQ(Register(8, L"F9", L"", true), kOk);
  HideOwnWindows(window_);
  PassthroughHook* hook = bindings_.keyboardHook();
  ASSERT_NE(hook, nullptr);
  const HHOOK first = hook->Handle();
  // As the system does with a hook it gave up on: gone, without a word.
  ASSERT_TRUE(UnhookWindowsHookEx(first));
  PressKeys({VK_F9});
  qh::test::PumpFor(300ms);
  EXPECT_TRUE(fired_.empty());
  hook->Check();
  EXPECT_NE(hook->Handle(), first);
  PressKeys({VK_F9});
  EXPECT_TRUE(qh::test::PumpUntil([&] { return !fired_.empty(); }, 60s));
  EXPECT_EQ(fired_, std::vector<int>{8});
  // Whether or not a check renews a live hook, one key is one event.
  PressKeys({VK_F9});
  hook->Check();
  EXPECT_TRUE(qh::test::PumpUntil([&] { return fired_.size() == 2; }, 60s));
  qh::test::PumpFor(200ms);
  EXPECT_EQ(fired_, (std::vector<int>{8, 8}));
}

TEST(HotkeyBindingsTest, NothingRemainsWhenTheBindingsGo) {
  qh::test::ExclusiveHotkeys hotkeys;
  qh::test::ExclusiveKeyboard keyboard;
  HotkeyWindow window;
  ui::MessageWindow();
  std::vector<int> registered;
  std::map<uint32_t, int> passthrough;
  HHOOK hook = nullptr;
  std::vector<int> fired;
  {
    HotkeyBindings bindings(window.get(), {registered, passthrough, hook}, [&](int id) { fired.push_back(id); });
    ASSERT_EQ(bindings.Register(1, VK_F10, MOD_CONTROL | MOD_SHIFT, false), HotkeyBindings::Registration::Done);
    ASSERT_EQ(bindings.Register(2, 'Z', 0, true), HotkeyBindings::Registration::Done);
    // The key reaches the bindings while they live, so its silence below means something.
    HideOwnWindows(window);
    PressKeys({'Z'});
    ASSERT_TRUE(qh::test::PumpUntil([&] { return !fired.empty(); }, 60s));
  }
  EXPECT_TRUE(registered.empty());
  EXPECT_TRUE(passthrough.empty());
  EXPECT_EQ(hook, nullptr);
  // The combination is free again, and no hook of theirs hears the key.
  EXPECT_TRUE(RegisterHotKey(window.get(), 5, MOD_CONTROL | MOD_SHIFT, VK_F10));
  UnregisterHotKey(window.get(), 5);
  PressKeys({'Z'});
  qh::test::PumpFor(300ms);
  EXPECT_EQ(fired, std::vector<int>{2});
}

TEST(HotkeyScriptsTest, TheTwoEventStatements) {
  EXPECT_EQ(PassthroughHotkeyScript(12),
            L"if (web && web.events && typeof web.events.onHotkey === 'function') web.events.onHotkey(12);");
  EXPECT_EQ(HotkeyStatement(3),
            L"if (web && web.events && typeof web.events.onHotkey === \"function\") web.events.onHotkey(3);");
}

}  // namespace
}  // namespace qh::bridge
