/*
 * Maps colour names to colour values and turns colours into drawable RGB, resolving system colours
 * through the active style.
 */
#include "ui/color.h"

#include <array>

#include "common/text.h"
#include "ui/style_manager.h"

namespace qh::ui {
namespace {

// The first kStandardCount entries of kNamedColors are the standard colours.
constexpr size_t kStandardCount = 20;

// The order matters: ColorName returns the first match, so clSilver is named "clSilver" and not
// "clLtGray", and clGray "clGray" and not "clDkGray".
constexpr std::array<NamedColor, 51> kNamedColors = {{
    {L"clBlack", clBlack},
    {L"clMaroon", clMaroon},
    {L"clGreen", clGreen},
    {L"clOlive", clOlive},
    {L"clNavy", clNavy},
    {L"clPurple", clPurple},
    {L"clTeal", clTeal},
    {L"clGray", clGray},
    {L"clSilver", clSilver},
    {L"clRed", clRed},
    {L"clLime", clLime},
    {L"clYellow", clYellow},
    {L"clBlue", clBlue},
    {L"clFuchsia", clFuchsia},
    {L"clAqua", clAqua},
    {L"clWhite", clWhite},
    {L"clMoneyGreen", 0xC0DCC0},
    {L"clSkyBlue", 0xF0CAA6},
    {L"clCream", 0xF0FBFF},
    {L"clMedGray", 0xA4A0A0},
    {L"clLtGray", clSilver},
    {L"clDkGray", clGray},
    {L"clNone", clNone},
    {L"clDefault", clDefault},
    {L"clScrollBar", SystemColor(COLOR_SCROLLBAR)},
    {L"clBackground", SystemColor(COLOR_BACKGROUND)},
    {L"clActiveCaption", SystemColor(COLOR_ACTIVECAPTION)},
    {L"clInactiveCaption", SystemColor(COLOR_INACTIVECAPTION)},
    {L"clMenu", SystemColor(COLOR_MENU)},
    {L"clWindow", clWindow},
    {L"clWindowFrame", SystemColor(COLOR_WINDOWFRAME)},
    {L"clMenuText", SystemColor(COLOR_MENUTEXT)},
    {L"clWindowText", clWindowText},
    {L"clCaptionText", SystemColor(COLOR_CAPTIONTEXT)},
    {L"clActiveBorder", SystemColor(COLOR_ACTIVEBORDER)},
    {L"clInactiveBorder", SystemColor(COLOR_INACTIVEBORDER)},
    {L"clAppWorkSpace", SystemColor(COLOR_APPWORKSPACE)},
    {L"clHighlight", clHighlight},
    {L"clHighlightText", clHighlightText},
    {L"clBtnFace", clBtnFace},
    {L"clBtnShadow", clBtnShadow},
    {L"clGrayText", clGrayText},
    {L"clBtnText", clBtnText},
    {L"clInactiveCaptionText", SystemColor(COLOR_INACTIVECAPTIONTEXT)},
    {L"clBtnHighlight", clBtnHighlight},
    {L"cl3DDkShadow", SystemColor(COLOR_3DDKSHADOW)},
    {L"cl3DLight", SystemColor(COLOR_3DLIGHT)},
    {L"clInfoText", SystemColor(COLOR_INFOTEXT)},
    {L"clInfoBk", SystemColor(COLOR_INFOBK)},
    {L"clHotLight", SystemColor(COLOR_HOTLIGHT)},
    {L"clMenuHighlight", SystemColor(COLOR_MENUHILIGHT)},
}};

}  // namespace

COLORREF ColorToRgb(Color color) {
  // The low byte is the COLOR_* index: clBtnFace, the flag plus COLOR_BTNFACE (15), is looked up
  // as index 15.
  if (IsSystemColor(color)) return Styles().Active().SystemColorRgb(static_cast<int>(color & 0xFF));
  // clNone and clDefault do not carry the system flag, so they come out as their low 24 bits:
  // 0xFFFFFF and 0.
  return color & 0x00FFFFFF;
}

std::span<const NamedColor> NamedColors() { return kNamedColors; }

std::span<const NamedColor> StandardColors() {
  return std::span<const NamedColor>(kNamedColors).first(kStandardCount);
}

std::optional<Color> ColorFromName(std::wstring_view name) {
  // A linear search that returns the first entry whose name matches, ignoring ASCII case.
  for (const NamedColor& entry : kNamedColors)
    if (EqualsIgnoreAsciiCase(entry.name, name)) return entry.color;
  return std::nullopt;
}

std::optional<std::wstring> ColorName(Color color) {
  for (const NamedColor& entry : kNamedColors)
    if (entry.color == color) return std::wstring(entry.name);
  return std::nullopt;
}

}  // namespace qh::ui
