#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qh::ui {

// $00BBGGRR for a plain colour; a system colour is kSystemColorFlag plus its
// COLOR_* index and is resolved at drawing time, through the active style.
using Color = uint32_t;
constexpr Color kSystemColorFlag = 0xFF000000;
constexpr Color SystemColor(int index) { return kSystemColorFlag | static_cast<Color>(index); }
constexpr bool IsSystemColor(Color color) { return (color & 0xFF000000) == kSystemColorFlag; }

inline constexpr Color clBlack = 0x000000;
inline constexpr Color clMaroon = 0x000080;
inline constexpr Color clGreen = 0x008000;
inline constexpr Color clOlive = 0x008080;
inline constexpr Color clNavy = 0x800000;
inline constexpr Color clPurple = 0x800080;
inline constexpr Color clTeal = 0x808000;
inline constexpr Color clGray = 0x808080;
inline constexpr Color clSilver = 0xC0C0C0;
inline constexpr Color clRed = 0x0000FF;
inline constexpr Color clLime = 0x00FF00;
inline constexpr Color clYellow = 0x00FFFF;
inline constexpr Color clBlue = 0xFF0000;
inline constexpr Color clFuchsia = 0xFF00FF;
inline constexpr Color clAqua = 0xFFFF00;
inline constexpr Color clWhite = 0xFFFFFF;
inline constexpr Color clNone = 0x1FFFFFFF;
inline constexpr Color clDefault = 0x20000000;
inline constexpr Color clBtnFace = SystemColor(COLOR_BTNFACE);
inline constexpr Color clBtnText = SystemColor(COLOR_BTNTEXT);
inline constexpr Color clBtnHighlight = SystemColor(COLOR_BTNHIGHLIGHT);
inline constexpr Color clBtnShadow = SystemColor(COLOR_BTNSHADOW);
inline constexpr Color clWindow = SystemColor(COLOR_WINDOW);
inline constexpr Color clWindowText = SystemColor(COLOR_WINDOWTEXT);
inline constexpr Color clGrayText = SystemColor(COLOR_GRAYTEXT);
inline constexpr Color clHighlight = SystemColor(COLOR_HIGHLIGHT);
inline constexpr Color clHighlightText = SystemColor(COLOR_HIGHLIGHTTEXT);

// The RGB value to draw with; system colours come from the active style.
COLORREF ColorToRgb(Color color);

// Colour names as colours are written in form and project texts ("clRed").
struct NamedColor {
  const wchar_t* name;
  Color color;
};
// Every known name, the standard colours first (the colour box lists those).
std::span<const NamedColor> NamedColors();
std::span<const NamedColor> StandardColors();
// Case-insensitive, as the names are written by hand.
std::optional<Color> ColorFromName(std::wstring_view name);
std::optional<std::wstring> ColorName(Color color);

}  // namespace qh::ui
