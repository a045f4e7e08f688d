/*
 * Maps the page's wire names to window states, border styles and rounded-corner kinds, and back,
 * using one shared table. It also writes a window's bounds as JSON text and reads integer members
 * narrowed to 32 bits. Both directions of lookup scan the table in order and take the first
 * matching row.
 */
#include "shell/form/namespaces/window_wire.h"

#include <limits>

#include "common/failure.h"

namespace qh::bridge {
namespace {

// One row per wire name; each name stands for a value of exactly one kind.
struct WireName {
  // Each row fills exactly one of the three optional columns below, and the lookups rely on that.
  std::wstring_view name;
  std::optional<ui::WindowState> state;
  std::optional<ui::BorderStyle> border;
  std::optional<TRoundedCornerType> corners;
};

using ui::BorderStyle;
using ui::WindowState;

const WireName kWireNames[] = {
    {L"normal", WindowState::Normal, {}, {}},
    {L"minimized", WindowState::Minimized, {}, {}},
    {L"maximized", WindowState::Maximized, {}, {}},
    {L"none", {}, BorderStyle::None, {}},
    {L"single", {}, BorderStyle::Single, {}},
    {L"sizeable", {}, BorderStyle::Sizeable, {}},
    {L"dialog", {}, BorderStyle::Dialog, {}},
    {L"toolwindow", {}, BorderStyle::ToolWindow, {}},
    {L"sizetoolwindow", {}, BorderStyle::SizeToolWin, {}},
    {L"default", {}, {}, rcDefault},
    {L"off", {}, {}, rcOff},
    {L"on", {}, {}, rcOn},
    {L"small", {}, {}, rcSmall},
};

template <typename T>
std::optional<T> ValueOfName(std::optional<T> WireName::*column, std::wstring_view name) {
  // A row whose name matches but which fills another column is skipped, so
  // BorderStyleOfName(L"normal") yields nothing.
  for (const WireName& row : kWireNames)
    if (row.name == name && row.*column) return row.*column;
  return std::nullopt;
}

// A value the table does not name (none should) reads as `fallback`.
template <typename T>
std::wstring_view NameOfValue(std::optional<T> WireName::*column, T value, std::wstring_view fallback) {
  // In rows of other columns this column holds nullopt, which never equals a value, so only this
  // column's rows can match.
  for (const WireName& row : kWireNames)
    if (row.*column == value) return row.name;
  return fallback;
}

}  // namespace

std::optional<ui::WindowState> WindowStateOfName(std::wstring_view name) { return ValueOfName(&WireName::state, name); }
std::optional<ui::BorderStyle> BorderStyleOfName(std::wstring_view name) { return ValueOfName(&WireName::border, name); }
std::optional<TRoundedCornerType> CornersOfName(std::wstring_view name) { return ValueOfName(&WireName::corners, name); }

// Each fallback is the name of a value this table does list.
std::wstring_view NameOf(ui::WindowState state) { return NameOfValue(&WireName::state, state, L"normal"); }
std::wstring_view NameOf(ui::BorderStyle style) { return NameOfValue(&WireName::border, style, L"sizeable"); }
std::wstring_view NameOf(TRoundedCornerType corners) { return NameOfValue(&WireName::corners, corners, L"default"); }

std::wstring WindowSizeText(int top, int left, int width, int height) {
  // The members are plain integers, so no escaping is needed.
  return L"{\"top\": " + std::to_wstring(top) + L", \"left\": " + std::to_wstring(left) + L", \"width\": " +
         std::to_wstring(width) + L", \"height\": " + std::to_wstring(height) + L"}";
}

int32_t Int32MemberOr(const BridgeCall& call, std::string_view name, int32_t present) {
  const int64_t value = call.IntegerOr(name, present);
  // For example, 3000000000 is above 2147483647 and throws, while -2147483648 passes.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    throw Failure(L"The member \"" + std::wstring(name.begin(), name.end()) + L"\" is beyond a 32-bit whole number");
  // After the range check this cast keeps the value unchanged.
  return static_cast<int32_t>(value);
}

}  // namespace qh::bridge
