#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qh {

// Base64 in lines of 76 characters separated by CR LF (no line end after the
// last line), the form in which binary content is handed out as text.
std::wstring Base64Encode(std::string_view bytes);
// The length Base64Encode would give, without encoding.
size_t Base64EncodedLength(size_t byteCount);
// Reads that form back; line ends are ignored anywhere, anything else that is not
// Base64 (or padding in the wrong place) gives nothing.
std::optional<std::string> Base64Decode(std::wstring_view text);

}  // namespace qh
