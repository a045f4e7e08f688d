#pragma once
#include <string>
#include <string_view>

namespace qh {

// The settings password's resource: RCDATA "WEBVIEW2LOADER_VER" holding the
// password's UTF-16 LE bytes, scrambled. The packer scrambles, the runtime
// unscrambles; both call these two, so the scheme lives only here.
inline constexpr const wchar_t* kPasswordResourceName = L"WEBVIEW2LOADER_VER";

std::string ScramblePassword(std::wstring_view password);
std::wstring UnscramblePassword(std::string_view stored);

}  // namespace qh
