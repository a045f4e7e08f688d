#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace qh::ui {

// The system clipboard's text. Opening the clipboard fails while another
// program holds it, so both retry for a short while.
bool SetClipboardText(std::wstring_view text, HWND owner = nullptr);
// Nothing when the clipboard holds no text or cannot be opened.
std::optional<std::wstring> ClipboardText();

}  // namespace qh::ui
