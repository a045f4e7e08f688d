#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qh {

// Percent escapes decoded to bytes and read as UTF-8; a "%" that starts no
// escape stays as it is.
std::wstring PercentDecode(std::wstring_view text);
// The same, or nothing when a "%" starts no escape or the bytes are no UTF-8.
std::optional<std::wstring> PercentDecodeStrict(std::wstring_view text);

// A "file:" address as a Windows path: without "file:///" (any letter case) or
// else "file://", escapes decoded, "/" turned into "\". A "+" stays a "+": in a
// file address it is part of the name, not a blank.
std::wstring FileUrlToPath(std::wstring_view url);

// Begins with "http://", "https://" or "ftp://", in any letter case. Here rather
// than beside the main window: the project record's reader keeps such a home
// page as written, and it knows no windows.
bool IsWebUrl(std::wstring_view text);

// The name a local home page is opened by: "file:///" and what follows its last
// "\", "/" or ":". The page's own folders are not part of it, so the home page
// must lie at the top of the packaged files; the packer holds to that.
std::wstring_view HomePageFileName(std::wstring_view homePage);

}  // namespace qh
