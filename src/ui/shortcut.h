#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qh::ui {

// A key with its modifiers as menus keep it: the virtual key in the low byte,
// the modifiers in the bits above.
using ShortCut = uint16_t;
inline constexpr ShortCut scNone = 0;
inline constexpr ShortCut scShift = 0x2000;
inline constexpr ShortCut scCtrl = 0x4000;
inline constexpr ShortCut scAlt = 0x8000;

// From a virtual key and ShiftState bits (ssShift, ssCtrl, ssAlt).
ShortCut ShortCutFromKey(WORD key, unsigned shiftState);
// "Shift+Ctrl+Alt+" as they apply, then the key's name: "Ctrl+O", "Alt+F4".
std::wstring ShortCutToText(ShortCut shortcut);
// Reads "Ctrl+O", "^O", "alt+shift+del": prefixes "Shift+", "Ctrl+" (or "^") and
// "Alt+" in any order and any case, then one key name. scNone for anything else.
ShortCut TextToShortCut(std::wstring_view text);

}  // namespace qh::ui
