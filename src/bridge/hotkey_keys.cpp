/*
 * Reads a page's hotkey description. KeyNameToVirtualKey trims the token, upper-cases its ASCII
 * letters and tries in turn F1 to F12, the named-token table and a single letter or digit, else 0.
 * ParseHotkeyModifiers lower-cases the text and ORs the MOD_* bit of each modifier word it
 * contains.
 */
#include "bridge/hotkey_keys.h"

#include <windows.h>

#include <string>

#include "common/text.h"

namespace qh::bridge {
namespace {

struct KeyToken {
  std::wstring_view token;
  uint32_t code;
};

// Punctuation is named by the key's position on a US layout (VK_OEM_*).
constexpr KeyToken kKeyTokens[] = {
    {L"SPACE", VK_SPACE},         {L"ENTER", VK_RETURN},       {L"RETURN", VK_RETURN},
    {L"ESC", VK_ESCAPE},          {L"ESCAPE", VK_ESCAPE},      {L"TAB", VK_TAB},
    {L"DELETE", VK_DELETE},       {L"INSERT", VK_INSERT},      {L"HOME", VK_HOME},
    {L"END", VK_END},             {L"PAGEUP", VK_PRIOR},       {L"PAGEDOWN", VK_NEXT},
    {L"UP", VK_UP},               {L"DOWN", VK_DOWN},          {L"LEFT", VK_LEFT},
    {L"RIGHT", VK_RIGHT},         {L"MINUS", VK_OEM_MINUS},    {L"PLUS", VK_OEM_PLUS},
    {L"EQUALS", VK_OEM_PLUS},     {L"COMMA", VK_OEM_COMMA},    {L"PERIOD", VK_OEM_PERIOD},
    {L"SEMICOLON", VK_OEM_1},     {L"SLASH", VK_OEM_2},        {L"BACKTICK", VK_OEM_3},
    {L"LBRACKET", VK_OEM_4},      {L"BACKSLASH", VK_OEM_5},    {L"RBRACKET", VK_OEM_6},
    {L"QUOTE", VK_OEM_7},
};

struct ModifierWord {
  std::wstring_view word;
  uint32_t bit;
};

constexpr ModifierWord kModifierWords[] = {
    {L"ctrl", MOD_CONTROL}, {L"alt", MOD_ALT}, {L"shift", MOD_SHIFT}, {L"win", MOD_WIN},
};

// "F" and a decimal number; invalid digits read as 0, as does a number too long.
uint32_t FunctionKeyNumber(std::wstring_view digits) {
  uint32_t number = 0;
  for (wchar_t c : digits) {
    // The check before each digit keeps the value from overflowing: for "99999" the fifth digit
    // finds 9999 above 1000 and returns 0.
    if (c < L'0' || c > L'9' || number > 1000) return 0;
    number = number * 10 + static_cast<uint32_t>(c - L'0');
  }
  return number;
}

}  // namespace

uint32_t KeyNameToVirtualKey(std::wstring_view token) {
  std::wstring upper = Trim(token);
  for (wchar_t& c : upper)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  if (upper.size() > 1 && upper.front() == L'F') {
    const uint32_t number = FunctionKeyNumber(std::wstring_view(upper).substr(1));
    // Only F1 to F12 count; "F13" and "F0" fall through, match no table entry and are too long for
    // a letter, so they give 0; a lone "F" is the letter key.
    if (number >= 1 && number <= 12) return VK_F1 + number - 1;
  }
  for (const KeyToken& key : kKeyTokens)
    if (upper == key.token) return key.code;
  // A letter or digit is its own virtual-key code: " a " trims and upper-cases to "A", 0x41.
  if (upper.size() == 1 && ((upper[0] >= L'A' && upper[0] <= L'Z') || (upper[0] >= L'0' && upper[0] <= L'9')))
    return upper[0];
  return 0;
}

uint32_t ParseHotkeyModifiers(std::wstring_view text) {
  std::wstring lower(text);
  for (wchar_t& c : lower) c = AsciiLower(c);
  uint32_t bits = 0;
  for (const ModifierWord& modifier : kModifierWords)
    if (lower.find(modifier.word) != std::wstring::npos) bits |= modifier.bit;
  return bits;
}

}  // namespace qh::bridge
