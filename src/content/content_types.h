#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

namespace qh {

// Lower-case extension with its "." -> content type; built once, on first use.
const std::unordered_map<std::wstring, std::wstring>& MimeTypes();

// "Content-Type: " and the type of the file's extension (application/octet-stream
// when unknown). The extension starts at the last "." after the last "\" or ":";
// "/" does not end the search.
std::wstring GetContentTypeHeader(std::wstring_view FileName);
// Whether that header names a text type: "text/", "javascript", "json" or "xml".
bool IsTextContentType(std::wstring_view FileName);

}  // namespace qh
