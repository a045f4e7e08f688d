/*
 * Checks two parsers of hotkey text against tables of expected results: one turns a single key
 * token into a virtual-key code, giving 0 for anything it does not accept, and the other turns a
 * modifier string into MOD_ bits.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "bridge/hotkey_keys.h"

namespace qh::bridge {
namespace {

TEST(HotkeyKeysTest, KeyTokens) {
  struct Case {
    const wchar_t* token;
    uint32_t code;
  };
  // Tokens match regardless of case and surrounding whitespace; F keys run 1 to 12 with leading
  // zeros allowed, a bare F is the letter, and out-of-range or overflowing numbers give 0.
  const Case cases[] = {
      {L"f5", VK_F5},          {L"F1", VK_F1},          {L"F12", VK_F12},       {L"F01", VK_F1},
      {L"F13", 0},             {L"F0", 0},              {L"Fx", 0},             {L"F", 'F'},
      {L" a ", 'A'},           {L"z", 'Z'},             {L"7", '7'},            {L"\u00E9", 0},
      {L"ab", 0},              {L"", 0},                {L"space", VK_SPACE},   {L"Return", VK_RETURN},
      {L"ENTER", VK_RETURN},   {L"esc", VK_ESCAPE},     {L"PageUp", VK_PRIOR},  {L"pagedown", VK_NEXT},
      {L"equals", VK_OEM_PLUS}, {L"plus", VK_OEM_PLUS}, {L"slash", VK_OEM_2},   {L"backtick", VK_OEM_3},
      {L"quote", VK_OEM_7},    {L"lbracket", VK_OEM_4}, {L"backslash", VK_OEM_5}, {L"\tdelete\r", VK_DELETE},
      {L"F99999999999", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(KeyNameToVirtualKey(c.token), c.code);
  }
}

TEST(HotkeyKeysTest, Modifiers) {
  struct Case {
    const wchar_t* text;
    uint32_t bits;
  };
  // Modifiers may be joined by plus, space, dash or nothing, in any order; "control" is not read
  // as ctrl.
  const Case cases[] = {
      {L"Ctrl+Shift", MOD_CONTROL | MOD_SHIFT},
      {L"ctrl alt", MOD_CONTROL | MOD_ALT},
      {L"alt+ctrl", MOD_CONTROL | MOD_ALT},
      {L"control", 0},
      {L"WIN-SHIFT", MOD_WIN | MOD_SHIFT},
      {L"shiftctrlaltwin", MOD_WIN | MOD_SHIFT | MOD_CONTROL | MOD_ALT},
      {L"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseHotkeyModifiers(c.text), c.bits);
  }
}

}  // namespace
}  // namespace qh::bridge
