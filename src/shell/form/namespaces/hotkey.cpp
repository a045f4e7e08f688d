// window.web.hotkey: system-wide hotkeys.
#include <climits>
#include <memory>
#include <utility>

#include "shell/form/namespaces/hotkey_bindings.h"
#include "bridge/hotkey_keys.h"
#include "shell/form/namespaces/namespace_files.h"
#include "browser/component/browser.h"
#include "common/failure.h"
#include "shell/form/main_form.h"
#include "shell/form/main_form_globals.h"

namespace qh::bridge {
namespace {

// A test's own bindings (ScopedHotkeyBindings), in place of the main form's.
HotkeyBindings* replacement = nullptr;

// The main form's bindings and the form they were made for.
struct FormHotkeys {
  // Used only for identity, to tell whether the bindings were made for the form now asking.
  const TfrmMain* form = nullptr;
  std::unique_ptr<HotkeyBindings> bindings;
};
// One per process; rebuilt when another form asks, cleared by ReleaseHotkeysOf.
FormHotkeys formHotkeys;

// A missing id reads as 0 and is refused like any id below 1; one above INT_MAX, e.g. 3000000000,
// is refused before the narrowing cast, which therefore cannot wrap.
int HotkeyId(const BridgeCall& call) {
  const int64_t id = call.IntegerOr("id", 0);
  if (id < 1) throw Failure(L"Hotkey id must be 1 or greater");
  if (id > INT_MAX) throw Failure(L"The member \"id\" is not a whole number");
  return static_cast<int>(id);
}

// Every check on the request runs before the bindings are touched, so a bad id, an empty key or a
// key whose code is 0 leaves the hotkeys as they were; the reply is sent only on Done, every other
// outcome throws for the failure row.
void HandleHotkeyRegister(BridgeCall& call) {
  const int id = HotkeyId(call);
  const std::wstring key = call.TextOr("key");
  const std::wstring modifiers = call.TextOr("modifiers");
  const bool passthrough = call.BooleanOr("passthrough", false);
  if (key.empty()) throw Failure(L"Key is required");
  const uint32_t code = KeyNameToVirtualKey(key);
  if (code == 0) throw Failure(L"Unknown key: " + key);
  switch (HotkeysOf(call).Register(id, code, ParseHotkeyModifiers(modifiers), passthrough)) {
    case HotkeyBindings::Registration::Done: break;
    case HotkeyBindings::Registration::CombinationTaken:
      throw Failure(L"Failed to register hotkey \u2014 key combination may be in use by another application");
    case HotkeyBindings::Registration::HookRefused:
      throw Failure(L"Failed to register hotkey \u2014 the keyboard hook could not be installed");
  }
  call.Reply(L"true, \"\"");
}

// An id with no binding still answers true.
void HandleHotkeyUnregister(BridgeCall& call) {
  HotkeysOf(call).Unregister(HotkeyId(call));
  call.Reply(L"true, \"\"");
}

void HandleHotkeyUnregisterAll(BridgeCall& call) {
  HotkeysOf(call).UnregisterAll();
  call.Reply(L"true, \"\"");
}

// Each failure reply is "false, " and the message, the two values the page script takes as success
// and errorMessage.
constexpr OperationRow kOperations[] = {
    {L"web.hotkey.register", HandleHotkeyRegister, FailWithMessage(L"false, ")},
    {L"web.hotkey.unregister", HandleHotkeyUnregister, FailWithMessage(L"false, ")},
    {L"web.hotkey.unregisterAll", HandleHotkeyUnregisterAll, FailWithMessage(L"false, ")},
};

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

// Resolves with whether success is exactly true.
constexpr std::wstring_view kResolveTrue[] = {L"resolve(success === true);"};

// The defaults land on the native checks: no id gives 0, refused by HotkeyId, and no key gives an
// empty text, refused as "Key is required"; passthrough holds only for a literal true.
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

// A test's replacement wins over any form; otherwise the bindings are made on the first request
// and remade only when a different form asks.
HotkeyBindings& HotkeysOf(const BridgeCall& call) {
  if (replacement) return *replacement;
  TfrmMain* form = call.form();
  if (!form) throw Failure(L"The main window is not available");
  if (formHotkeys.form != form) {
    // Destroying the old bindings first runs their UnregisterAll against the old window and tables
    // before new ones are made.
    formHotkeys.bindings.reset();
    // A key may still be pressed while the form goes: the page is reached only
    // through the form the hook was made for, while it is the hook's target.
    auto fire = [form](int id) {
      if (HookTargetForm == form) form->RunHostStatement(PassthroughHotkeyScript(id));
    };
    // The tables refer to the form's own fields, so the bindings change them in place.
    formHotkeys.bindings = std::make_unique<HotkeyBindings>(
        form->Handle(), HotkeyTables{form->FRegisteredHotkeys, form->FPassthroughKeys, form->FKBHook}, fire);
    formHotkeys.form = form;
  }
  return *formHotkeys.bindings;
}

// Only the form the bindings were made for releases them; clearing the pointer makes a later form
// at the same address get fresh bindings.
void ReleaseHotkeysOf(const TfrmMain& form) {
  if (formHotkeys.form != &form) return;
  formHotkeys.bindings.reset();
  formHotkeys.form = nullptr;
}

// Each scope keeps the one before it and puts it back when destroyed, so nested scopes must end in
// reverse order.
ScopedHotkeyBindings::ScopedHotkeyBindings(HotkeyBindings& bindings)
    : previous_(std::exchange(replacement, &bindings)) {}
ScopedHotkeyBindings::~ScopedHotkeyBindings() { replacement = previous_; }

extern const NamespaceFile kHotkeyNamespace{L"hotkey", kOperations, {}, kBlocks};

}  // namespace qh::bridge
