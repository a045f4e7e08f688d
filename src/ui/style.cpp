/*
 * Defines the fixed table of style colours with their file keys and system fallbacks, parses style
 * text into a Style, and answers colour queries. The system Style reads each colour live through
 * GetSysColor. A parsed Style holds its own colours and maps a chosen set of system colour indices
 * onto them. An optional colour that is missing reads as Border in both kinds of style.
 */
#include "ui/style.h"

#include <optional>

#include "common/failure.h"
#include "common/text.h"

namespace qh::ui {
namespace {

using enum StyleColor;

// Rows must follow the order of StyleColor exactly, because colours look up this table by enum
// value. The static_assert below checks only the count, not the order.
constexpr StyleColorKey kKeys[] = {
    {Window, L"Window", COLOR_BTNFACE, false},
    {Panel, L"Panel", COLOR_BTNFACE, false},
    {Border, L"Border", COLOR_WINDOWFRAME, false},
    {ButtonNormal, L"ButtonNormal", COLOR_BTNFACE, false},
    {ButtonHot, L"ButtonHot", COLOR_HIGHLIGHT, false},
    {ButtonPressed, L"ButtonPressed", COLOR_BTNSHADOW, false},
    {Edit, L"Edit", COLOR_WINDOW, false},
    {WindowTextNormal, L"WindowTextNormal", COLOR_WINDOWTEXT, false},
    {WindowTextDisabled, L"WindowTextDisabled", COLOR_GRAYTEXT, false},
    {ButtonTextNormal, L"ButtonTextNormal", COLOR_BTNTEXT, false},
    {ButtonTextDisabled, L"ButtonTextDisabled", COLOR_GRAYTEXT, false},
    {ButtonTextHot, L"ButtonTextHot", COLOR_BTNTEXT, false},
    {ButtonTextPressed, L"ButtonTextPressed", COLOR_BTNTEXT, false},
    {EditBoxTextNormal, L"EditBoxTextNormal", COLOR_WINDOWTEXT, false},
    {EditBoxTextDisabled, L"EditBoxTextDisabled", COLOR_GRAYTEXT, false},
    {ListItemTextNormal, L"ListItemTextNormal", COLOR_WINDOWTEXT, false},
    {ListItemTextSelected, L"ListItemTextSelected", COLOR_HIGHLIGHTTEXT, false},
    {ListItemTextHot, L"ListItemTextHot", COLOR_HOTLIGHT, false},
    {MenuItemTextNormal, L"MenuItemTextNormal", COLOR_MENUTEXT, false},
    {MenuItemTextHot, L"MenuItemTextHot", COLOR_HIGHLIGHTTEXT, false},
    {MenuItemTextDisabled, L"MenuItemTextDisabled", COLOR_GRAYTEXT, false},
    {CategoryPanelGroupHeaderNormal, L"CategoryPanelGroupHeaderNormal", COLOR_WINDOWTEXT, false},
    {ButtonHighlight, L"ButtonHighlight", COLOR_BTNHIGHLIGHT, false},
    {ButtonShadow, L"ButtonShadow", COLOR_BTNSHADOW, false},
    {PopupItemDisabledBorder, L"PopupItemDisabledBorder", COLOR_WINDOWFRAME, true},
};
static_assert(std::size(kKeys) == static_cast<size_t>(StyleColor::Count));

// Which style colour stands for a system colour while a style is active; the
// others keep the system's value.
constexpr std::pair<int, StyleColor> kSystemColorMap[] = {
    {COLOR_BTNFACE, Window},
    {COLOR_WINDOW, Edit},
    {COLOR_WINDOWTEXT, WindowTextNormal},
    {COLOR_BTNTEXT, ButtonTextNormal},
    {COLOR_GRAYTEXT, WindowTextDisabled},
    {COLOR_BTNHIGHLIGHT, ButtonHighlight},
    {COLOR_3DLIGHT, ButtonHighlight},
    {COLOR_BTNSHADOW, ButtonShadow},
    {COLOR_3DDKSHADOW, Border},
    {COLOR_WINDOWFRAME, Border},
    {COLOR_HIGHLIGHT, ButtonHot},
    {COLOR_HOTLIGHT, ButtonHot},
    {COLOR_HIGHLIGHTTEXT, ListItemTextSelected},
    {COLOR_MENU, Panel},
    {COLOR_MENUTEXT, MenuItemTextNormal},
};

constexpr std::wstring_view kSignature = L"QHSTYLE 1";

size_t IndexOf(StyleColor color) { return static_cast<size_t>(color); }

// Accepts exactly "#" followed by six hex digits in either case, read as red, green and blue
// pairs. For example, "#2B2F33" gives 0x2B2F33, which becomes RGB(0x2B, 0x2F, 0x33).
std::optional<COLORREF> ParseHexColor(std::wstring_view text) {
  if (text.size() != 7 || text[0] != L'#') return std::nullopt;
  unsigned value = 0;
  for (wchar_t c : text.substr(1)) {
    unsigned digit;
    if (c >= L'0' && c <= L'9') digit = c - L'0';
    else if (c >= L'A' && c <= L'F') digit = c - L'A' + 10;
    else if (c >= L'a' && c <= L'f') digit = c - L'a' + 10;
    else return std::nullopt;
    value = value * 16 + digit;
  }
  return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

// A style name travels quoted on a restart command line and as a resource name.
bool IsAcceptableName(std::wstring_view name) {
  if (name.empty()) return false;
  for (wchar_t c : name)
    if (c < 0x20 || c == L'"') return false;
  return true;
}

[[noreturn]] void Refuse(size_t line, const std::wstring& what) {
  throw Failure(L"Style line " + std::to_wstring(line) + L": " + what);
}

}  // namespace

std::span<const StyleColorKey> StyleColorKeys() { return kKeys; }

Style Style::System() {
  Style style;
  style.name_ = kSystemName;
  style.system_ = true;
  return style;
}

bool Style::Has(StyleColor color) const {
  // For the system style, required colours count as present and optional ones as absent, since Get
  // sends optional colours to Border.
  return system_ ? !kKeys[IndexOf(color)].optional : colors_[IndexOf(color)].has_value();
}

COLORREF Style::Get(StyleColor color) const {
  const StyleColorKey& key = kKeys[IndexOf(color)];
  if (system_) return key.optional ? Get(StyleColor::Border) : GetSysColor(key.systemIndex);
  if (const auto& value = colors_[IndexOf(color)]) return *value;
  // In styles built by ParseStyle, Border is required, so this fallback ends after one step.
  return Get(StyleColor::Border);
}

COLORREF Style::SystemColorRgb(int index) const {
  // Only a non-system style remaps colours. Indices that are not in the map go straight to
  // GetSysColor. For example, COLOR_3DLIGHT returns the style's ButtonHighlight.
  if (!system_)
    for (const auto& [systemIndex, color] : kSystemColorMap)
      if (systemIndex == index) return Get(color);
  return GetSysColor(index);
}

Style ParseStyle(std::wstring_view text) {
  // Drops a leading byte-order mark.
  if (!text.empty() && text.front() == 0xFEFF) text.remove_prefix(1);
  Style style;
  bool signed_ = false;
  bool named = false;
  size_t lineNumber = 0;
  // The lineNumber == 0 test runs the loop once even for empty text, so empty text fails as "Not a
  // style file".
  while (!text.empty() || lineNumber == 0) {
    size_t end = text.find(L'\n');
    std::wstring_view line = TrimView(text.substr(0, end));
    text.remove_prefix(end == std::wstring_view::npos ? text.size() : end + 1);
    ++lineNumber;
    // The first line must be the signature itself. Blank lines and comments are not skipped before
    // it.
    if (!signed_) {
      if (line != kSignature) throw Failure(L"Not a style file");
      signed_ = true;
      continue;
    }
    if (line.empty() || line.front() == L';') continue;
    size_t equals = line.find(L'=');
    if (equals == std::wstring_view::npos) Refuse(lineNumber, L"expected key = value");
    std::wstring_view key = TrimView(line.substr(0, equals));
    std::wstring_view value = TrimView(line.substr(equals + 1));
    if (EqualsIgnoreAsciiCase(key, L"Name")) {
      if (named) Refuse(lineNumber, L"Name given twice");
      if (!IsAcceptableName(value)) Refuse(lineNumber, L"unusable style name");
      style.name_ = value;
      named = true;
      continue;
    }
    const StyleColorKey* found = nullptr;
    for (const StyleColorKey& entry : kKeys)
      if (EqualsIgnoreAsciiCase(entry.key, key)) found = &entry;
    if (!found) Refuse(lineNumber, L"unknown key " + std::wstring(key));
    auto& slot = style.colors_[IndexOf(found->color)];
    // A filled slot means the key appeared earlier, so a duplicate is refused instead of the later
    // value winning.
    if (slot) Refuse(lineNumber, std::wstring(found->key) + L" given twice");
    slot = ParseHexColor(value);
    if (!slot) Refuse(lineNumber, L"colour is not #RRGGBB: " + std::wstring(value));
  }
  if (!named) throw Failure(L"Style has no Name");
  // Required colours are checked only after the whole text has been read, so keys may come in any
  // order.
  for (const StyleColorKey& entry : kKeys)
    if (!entry.optional && !style.colors_[IndexOf(entry.color)])
      throw Failure(L"Style lacks the colour " + std::wstring(entry.key));
  return style;
}

}  // namespace qh::ui
