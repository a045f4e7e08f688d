/*
 * Checks that PressKeys delivers a key combination to a registered hotkey exactly once, even when
 * a window appears under the pointer while the keys are down. A hidden counting window keeps a
 * pointer to an int in its user data. Its window procedure increments that int on each WM_HOTKEY.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>

#include "support/exclusive_resource.h"
#include "support/keyboard.h"
#include "support/pump.h"

namespace qh::test {
namespace {

using namespace std::chrono_literals;

LRESULT CALLBACK CountHotkeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The pointer is stored only after creation, but WM_HOTKEY can only arrive after RegisterHotKey,
  // so empty user data is never read here.
  if (message == WM_HOTKEY) ++*reinterpret_cast<int*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateCountingWindow(int& count) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = CountHotkeys;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"QhKeyboardTestWindow";
  // A repeated registration in the same process fails while the class from the first stays usable,
  // so the result is not checked.
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 10, 10, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&count));
  return window;
}

// A window shown under the pointer, as any test program's may be, lets go of
// the keys held: the combination still reaches its hotkey, and once.
TEST(PressKeysTest, ACombinationLetGoOfUnderThePressReachesItsHotkeyOnce) {
  // Both are held for the whole test, from before the hotkey is registered until the end.
  ExclusiveHotkeys hotkeys;
  ExclusiveInput input;
  int pressed = 0;
  HWND window = CreateCountingWindow(pressed);
  ASSERT_TRUE(RegisterHotKey(window, 1, MOD_CONTROL | MOD_SHIFT, VK_F11));
  bool letGo = false;
  PressKeys({VK_CONTROL, VK_SHIFT, VK_F11}, [&] {
    POINT cursor{};
    GetCursorPos(&cursor);
    HWND cover = CreateWindowExW(WS_EX_TOOLWINDOW, L"Static", L"", WS_POPUP | WS_VISIBLE, cursor.x - 50,
                                 cursor.y - 50, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // Waits, pumping messages, until Control reads as up, which is when the high bit of
    // GetAsyncKeyState is clear.
    letGo = PumpUntil([] { return !(GetAsyncKeyState(VK_CONTROL) & 0x8000); }, 60s);
    DestroyWindow(cover);
  });
  EXPECT_TRUE(letGo) << "the window under the pointer did not let go of the keys";
  EXPECT_TRUE(PumpUntil([&] { return pressed > 0; }, 60s));
  // This further wait lets a second WM_HOTKEY arrive if one was sent, so the count of one means
  // something.
  PumpFor(200ms);
  EXPECT_EQ(pressed, 1);
  UnregisterHotKey(window, 1);
  DestroyWindow(window);
}

}  // namespace
}  // namespace qh::test
