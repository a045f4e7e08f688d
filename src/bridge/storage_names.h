#pragma once
#include <string>
#include <string_view>

namespace qh::bridge {

// A page's file name made a name in the storage folder: "/" and "\" become "_",
// every ".." goes, blanks and control characters at the ends go.
std::wstring SanitizeStorageName(std::wstring_view name);

// A sanitised name the storage folder cannot hold as a plain file of its own: a
// device name (with or without an extension, any case), a stream (":"), a
// trailing dot or a character no file name may hold.
bool IsRefusedStorageName(std::wstring_view name);

}  // namespace qh::bridge
