#include "support/keyboard.h"

#include <iterator>
#include <vector>

namespace qh::test {
namespace {

INPUT KeyInput(WORD key, DWORD flags) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = flags;
  return input;
}

}  // namespace

void EndStrayMenuLoops(DWORD keep) {
  EnumWindows(
      [](HWND window, LPARAM kept) -> BOOL {
        DWORD process = 0;
        const DWORD thread = GetWindowThreadProcessId(window, &process);
        GUITHREADINFO info{sizeof(info)};
        // The loop of a key's menu only: a pop-up menu another test opened
        // on purpose stays.
        if (process == static_cast<DWORD>(kept) || !GetGUIThreadInfo(thread, &info) ||
            !(info.flags & GUI_INMENUMODE) || (info.flags & GUI_POPUPMENUMODE))
          return TRUE;
        // Posted, as EndMenu does: the loop takes it from its queue and ends.
        PostMessageW(info.hwndMenuOwner ? info.hwndMenuOwner : window, WM_CANCELMODE, 0, 0);
        return TRUE;
      },
      static_cast<LPARAM>(keep));
}

void PressKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) inputs.push_back(KeyInput(key, 0));
  for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) inputs.push_back(KeyInput(*key, KEYEVENTF_KEYUP));
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace qh::test
