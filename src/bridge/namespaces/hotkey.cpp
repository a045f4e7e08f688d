// window.web.hotkey: system-wide hotkeys.
#include "bridge/namespaces/namespace_files.h"

namespace qh::bridge {
namespace {

constexpr std::wstring_view kHeading[] = {
    L"// Register system-wide hotkeys that fire even when the app is minimized. No limit on number of hotkeys.",
    L"// Accepted key tokens (case-insensitive, passed via options.key):",
    L"//   Letters:     A-Z",
    L"//   Digits:      0-9",
    L"//   Function:    F1-F12",
    L"//   Navigation:  UP, DOWN, LEFT, RIGHT, HOME, END, PAGEUP, PAGEDOWN, INSERT, DELETE",
    L"//   Whitespace:  SPACE, ENTER (or RETURN), TAB, ESC (or ESCAPE)",
    L"//   Punctuation: MINUS (-), PLUS or EQUALS (=), COMMA (,), PERIOD (.), SEMICOLON (;)",
    L"//                SLASH (/), BACKTICK (`), QUOTE (')",
    L"//                LBRACKET ([), BACKSLASH (\\), RBRACKET (])",
    L"// Modifiers (options.modifiers): space- or plus-separated combo of: ctrl, alt, shift, win",
    L"// Punctuation tokens map to VK_OEM_* codes: physical key positions of the US layout.",
    L"// On another keyboard layout the same key may carry another character, so the named",
    L"// character is not guaranteed there.",
};

constexpr std::wstring_view kResolveTrue[] = {L"resolve(success === true);"};

constexpr ScriptMember kRegister[] = {
    {L"id", L"options.id || 0"},
    {L"key", L"options.key || \"\""},
    {L"modifiers", L"options.modifiers || \"\""},
    {L"passthrough", L"options.passthrough === true"},
};
constexpr ScriptMember kUnregister[] = {{L"id", L"options.id || 0"}};

constexpr std::wstring_view kHook[] = {L"window.web.events.onHotkey = null;", L""};

constexpr ScriptItem kScript[] = {
    ScriptLines{kHeading},
    ScriptFunction{.name = L"hotkey.register", .parameters = L"options", .members = kRegister,
                   .settlement = SettleCustom(L"success, errorMessage", kResolveTrue)},
    ScriptFunction{.name = L"hotkey.unregister", .parameters = L"options", .members = kUnregister,
                   .settlement = SettleCustom(L"success, errorMessage", kResolveTrue)},
    ScriptFunction{.name = L"hotkey.unregisterAll", .parameters = L"", .members = {},
                   .settlement = SettleValue(L"success, errorMessage")},
    ScriptLines{kHook},
};

constexpr ScriptBlock kBlocks[] = {{ScriptSection::Hotkey, kScript}};

}  // namespace

extern const NamespaceFile kHotkeyNamespace{L"hotkey", {}, {}, kBlocks};

}  // namespace qh::bridge
