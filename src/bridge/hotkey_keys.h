#pragma once
#include <cstdint>
#include <string_view>

namespace qh::bridge {

// The virtual-key code of a page's key token ("f5", " a ", "PageUp", "slash");
// 0 for a token nobody knows.
uint32_t KeyNameToVirtualKey(std::wstring_view token);

// The MOD_* bits of every modifier word found anywhere in the text ("ctrl",
// "alt", "shift", "win", any case, any separator).
uint32_t ParseHotkeyModifiers(std::wstring_view text);

}  // namespace qh::bridge
