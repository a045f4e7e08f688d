#pragma once
#include <string>
#include <string_view>

namespace qh::bridge {

// A page's file name made a name in the storage folder: "/" and "\" become "_",
// every ".." goes, blanks and control characters at the ends go.
std::wstring SanitizeStorageName(std::wstring_view name);

}  // namespace qh::bridge
