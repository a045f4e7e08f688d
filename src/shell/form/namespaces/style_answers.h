#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace qh::ui {
class Style;
}

namespace qh::bridge {

// The names of `module`'s "VCLSTYLE" resources in the system's order
// (alphabetical); a numeric id as "#" and its decimal value.
std::vector<std::wstring> StyleResourceNames(HMODULE module);

// "#RRGGBB", upper-case digits.
std::wstring ColorToHexString(COLORREF color);

// The page's colour object for `style`: the 24 colours, then "styleName".
std::wstring StyleColorsLiteral(const ui::Style& style);

}  // namespace qh::bridge
