#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/bridge_call.h"
#include "shell/rules/rounded_corners.h"
#include "ui/form.h"

// What the window namespace reads from and writes to the page.
namespace qh::bridge {

// Names compared exactly, with case; none for any other text.
std::optional<ui::WindowState> WindowStateOfName(std::wstring_view name);
std::optional<ui::BorderStyle> BorderStyleOfName(std::wstring_view name);
std::optional<TRoundedCornerType> CornersOfName(std::wstring_view name);
std::wstring_view NameOf(ui::WindowState state);
std::wstring_view NameOf(ui::BorderStyle style);
std::wstring_view NameOf(TRoundedCornerType corners);

// {"top": 50, "left": 100, "width": 1024, "height": 768}
std::wstring WindowSizeText(int top, int left, int width, int height);

// A 32-bit whole number, `present` when the member is missing or null; anything
// else (a fraction, a text, a number beyond 32 bits) throws qh::Failure.
int32_t Int32MemberOr(const BridgeCall& call, std::string_view name, int32_t present);

}  // namespace qh::bridge
