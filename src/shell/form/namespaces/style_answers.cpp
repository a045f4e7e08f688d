/*
 * Turns the active style's data into text for the page. It lists the executable's style resources
 * by name, writes colours as hex, and builds the page's colour object from a fixed table of keys.
 * StyleColorsLiteral walks kColorKeys in order, passes each colour through ColorToHexString, and
 * appends the style's quoted name last.
 */
#include "shell/form/namespaces/style_answers.h"

#include <string_view>

#include "bridge/escaping.h"
#include "ui/style.h"
#include "ui/style_manager.h"

namespace qh::bridge {
namespace {

// Pairs a name the page reads with the style colour it reports; one colour may appear under two
// names, as Panel does for panelBackground and menuBackground.
struct ColorKey {
  std::wstring_view key;
  ui::StyleColor color;
};

// The page's names of the style's colours, in the order the page gets them.
constexpr ColorKey kColorKeys[] = {
    {L"windowBackground", ui::StyleColor::Window},
    {L"panelBackground", ui::StyleColor::Panel},
    {L"windowText", ui::StyleColor::WindowTextNormal},
    {L"windowTextDisabled", ui::StyleColor::WindowTextDisabled},
    {L"buttonFace", ui::StyleColor::ButtonNormal},
    {L"buttonText", ui::StyleColor::ButtonTextNormal},
    {L"buttonTextDisabled", ui::StyleColor::ButtonTextDisabled},
    {L"buttonTextHot", ui::StyleColor::ButtonTextHot},
    {L"buttonTextPressed", ui::StyleColor::ButtonTextPressed},
    {L"editBackground", ui::StyleColor::Edit},
    {L"editText", ui::StyleColor::EditBoxTextNormal},
    {L"editTextDisabled", ui::StyleColor::EditBoxTextDisabled},
    {L"listItemNormal", ui::StyleColor::ListItemTextNormal},
    {L"listItemSelected", ui::StyleColor::ListItemTextSelected},
    {L"listItemHot", ui::StyleColor::ListItemTextHot},
    {L"menuBackground", ui::StyleColor::Panel},
    {L"menuText", ui::StyleColor::MenuItemTextNormal},
    {L"menuTextHot", ui::StyleColor::MenuItemTextHot},
    {L"menuTextDisabled", ui::StyleColor::MenuItemTextDisabled},
    // A style without this optional colour reads as its border.
    {L"menuAccent", ui::StyleColor::PopupItemDisabledBorder},
    {L"categoryText", ui::StyleColor::CategoryPanelGroupHeaderNormal},
    {L"border", ui::StyleColor::Border},
    {L"highlight", ui::StyleColor::ButtonHot},
    {L"highlightText", ui::StyleColor::ButtonTextHot},
};

// Called by EnumResourceNamesW once per name; returning FALSE when the push throws stops the
// enumeration, so the caller keeps the names gathered so far and no exception crosses the system
// callback.
BOOL CALLBACK EnumStyleResourceNames(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) noexcept {
  try {
    auto& names = *reinterpret_cast<std::vector<std::wstring>*>(list);
    // An integer id becomes "#" and its decimal value, so id 101 gives "#101".
    names.push_back(IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name))
                                         : std::wstring(name));
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

}  // namespace

std::vector<std::wstring> StyleResourceNames(HMODULE module) {
  std::vector<std::wstring> names;
  // The result is ignored: a module with no such resources leaves the list empty.
  EnumResourceNamesW(module, ui::StyleManager::kResourceType, EnumStyleResourceNames,
                     reinterpret_cast<LONG_PTR>(&names));
  return names;
}

std::wstring ColorToHexString(COLORREF color) {
  constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
  std::wstring text = L"#";
  // Each byte is split into its high and low four bits, so RGB(255, 128, 0) gives "#FF8000".
  for (const BYTE part : {GetRValue(color), GetGValue(color), GetBValue(color)}) {
    text += kDigits[part >> 4];
    text += kDigits[part & 15];
  }
  return text;
}

std::wstring StyleColorsLiteral(const ui::Style& style) {
  std::wstring literal = L"{";
  // Every colour entry ends with a comma, so "styleName" closes the object without a trailing
  // comma.
  for (const ColorKey& entry : kColorKeys)
    literal += L"\"" + std::wstring(entry.key) + L"\":\"" + ColorToHexString(style.Get(entry.color)) + L"\",";
  return literal + L"\"styleName\":" + Quoted(style.Name()) + L"}";
}

}  // namespace qh::bridge
