#pragma once
#include <string>

namespace qh::bridge {

// The script that defines `window.web` in every document of the main browser,
// registered before the project's own script. The same text every time.
std::wstring GenerateWebAPIJavaScript();

}  // namespace qh::bridge
