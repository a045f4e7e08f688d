#pragma once
#include <string>
#include <string_view>

namespace qh {

// Replaces the clipboard's content with `text` as Unicode text. Throws
// qh::Failure with the reason when it cannot. User-interface thread only.
void WriteClipboardText(std::wstring_view text);

// The clipboard's text, or the empty text when it holds none (a picture only,
// say). Throws qh::Failure when the clipboard cannot be opened.
std::wstring ReadClipboardText();

}  // namespace qh
