#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace qh::ui {

// The system clipboard's text. Opening the clipboard fails while another
// program holds it, so each call retries for a short while. Text put there
// without an owner is owned by a hidden window of this layer, since a
// clipboard emptied without an owner refuses new data.
bool SetClipboardText(std::wstring_view text, HWND owner = nullptr);
// Nothing when the clipboard holds no text or cannot be opened.
std::optional<std::wstring> ClipboardText();
// The empty text when the clipboard holds no text (a picture only, say); throws
// qh::Failure when the clipboard cannot be opened.
std::wstring ReadClipboardText();

}  // namespace qh::ui
