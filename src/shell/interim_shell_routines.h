#pragma once
// Stand-ins for shell routines that are being built beside this form; each
// call site names them through `interim::`, and the file goes when they land.
#include <optional>
#include <string_view>

#include "ui/color.h"

namespace qh::interim {

bool IsWebUrl(std::wstring_view text);
std::optional<ui::Color> TryStrToColor(std::wstring_view text);
bool IsInternetAvailable();

}  // namespace qh::interim
