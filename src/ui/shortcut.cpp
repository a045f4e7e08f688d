/*
 * Converts between ShortCut values and their display text. Key names come first from a fixed
 * table, then from digits, letters and function keys, and last from the keyboard layout's own key
 * names. Parsing strips the modifier prefixes and then matches the same names in reverse,
 * searching every key code as a last resort.
 */
#include "ui/shortcut.h"

#include "common/text.h"
#include "ui/control.h"

namespace qh::ui {
namespace {

struct KeyName {
  WORD key;
  const wchar_t* name;
};

constexpr KeyName kKeyNames[] = {
    {VK_BACK, L"BkSp"},  {VK_TAB, L"Tab"},    {VK_RETURN, L"Enter"}, {VK_ESCAPE, L"Esc"},
    {VK_SPACE, L"Space"}, {VK_PRIOR, L"PgUp"}, {VK_NEXT, L"PgDn"},   {VK_END, L"End"},
    {VK_HOME, L"Home"},  {VK_LEFT, L"Left"},  {VK_UP, L"Up"},       {VK_RIGHT, L"Right"},
    {VK_DOWN, L"Down"},  {VK_INSERT, L"Ins"}, {VK_DELETE, L"Del"},
};

struct Prefix {
  const wchar_t* text;
  ShortCut flag;
};

constexpr Prefix kPrefixes[] = {{L"Shift+", scShift}, {L"Ctrl+", scCtrl}, {L"^", scCtrl}, {L"Alt+", scAlt}};

std::wstring KeyToText(WORD key) {
  for (const KeyName& entry : kKeyNames)
    if (entry.key == key) return entry.name;
  if ((key >= L'0' && key <= L'9') || (key >= L'A' && key <= L'Z')) return std::wstring(1, key);
  if (key >= VK_F1 && key <= VK_F24) return L"F" + std::to_wstring(key - VK_F1 + 1);
  UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  if (!scan) return L"";
  wchar_t name[64] = {};
  // Keys in the navigation block get the extended flag (bit 24), so the layout names them as the
  // dedicated keys rather than their numeric keypad twins.
  LONG extended = (key >= VK_PRIOR && key <= VK_HELP) ? (1 << 24) : 0;
  if (GetKeyNameTextW(static_cast<LONG>(scan << 16) | extended, name, 64) <= 0) return L"";
  return name;
}

WORD TextToKey(std::wstring_view name) {
  if (name.empty()) return 0;
  for (const KeyName& entry : kKeyNames)
    if (EqualsIgnoreAsciiCase(entry.name, name)) return entry.key;
  if (name.size() == 1) {
    wchar_t c = name[0];
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
    if ((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z')) return c;
  }
  // Last resort: names every key code below 0xFF through KeyToText and compares, so names supplied
  // by the layout can be read back.
  for (WORD key = 1; key < 0xFF; ++key) {
    std::wstring text = KeyToText(key);
    if (!text.empty() && EqualsIgnoreAsciiCase(text, name)) return key;
  }
  return 0;
}

}  // namespace

ShortCut ShortCutFromKey(WORD key, unsigned shiftState) {
  // Only the low byte of the key is kept, so it cannot spill into the modifier bits.
  ShortCut shortcut = static_cast<ShortCut>(key & 0xFF);
  if (shiftState & ssShift) shortcut |= scShift;
  if (shiftState & ssCtrl) shortcut |= scCtrl;
  if (shiftState & ssAlt) shortcut |= scAlt;
  return shortcut;
}

std::wstring ShortCutToText(ShortCut shortcut) {
  std::wstring key = KeyToText(shortcut & 0xFF);
  if (key.empty()) return L"";
  std::wstring text;
  if (shortcut & scShift) text += L"Shift+";
  if (shortcut & scCtrl) text += L"Ctrl+";
  if (shortcut & scAlt) text += L"Alt+";
  return text + key;
}

ShortCut TextToShortCut(std::wstring_view text) {
  ShortCut modifiers = 0;
  // Repeats until no prefix matches, so prefixes may come in any order. The size test keeps at
  // least one character for the key, so "Ctrl+" on its own is left whole. For example, "alt+^x"
  // strips "Alt+" and then "^", which gives scAlt | scCtrl | 'X'.
  for (bool found = true; found;) {
    found = false;
    for (const Prefix& prefix : kPrefixes) {
      std::wstring_view p(prefix.text);
      if (text.size() > p.size() && EqualsIgnoreAsciiCase(text.substr(0, p.size()), p)) {
        modifiers |= prefix.flag;
        text.remove_prefix(p.size());
        found = true;
      }
    }
  }
  WORD key = TextToKey(text);
  return key ? static_cast<ShortCut>(modifiers | key) : scNone;
}

}  // namespace qh::ui
