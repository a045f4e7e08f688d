#pragma once
#include <windows.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qh::ui {

// The colours a style names: element backgrounds, text colours of elements, and
// the two bevel colours that drawn controls read.
enum class StyleColor {
  Window,
  Panel,
  Border,
  ButtonNormal,
  ButtonHot,
  ButtonPressed,
  Edit,
  WindowTextNormal,
  WindowTextDisabled,
  ButtonTextNormal,
  ButtonTextDisabled,
  ButtonTextHot,
  ButtonTextPressed,
  EditBoxTextNormal,
  EditBoxTextDisabled,
  ListItemTextNormal,
  ListItemTextSelected,
  ListItemTextHot,
  MenuItemTextNormal,
  MenuItemTextHot,
  MenuItemTextDisabled,
  CategoryPanelGroupHeaderNormal,
  ButtonHighlight,
  ButtonShadow,
  PopupItemDisabledBorder,  // optional: readers fall back to Border
  Count
};

struct StyleColorKey {
  StyleColor color;
  const wchar_t* key;   // the key in a style file
  int systemIndex;      // COLOR_* that the unstyled look uses
  bool optional;
};
std::span<const StyleColorKey> StyleColorKeys();

// One visual style: a display name and its colours.
class Style {
public:
  static constexpr const wchar_t* kSystemName = L"Windows";
  // The unstyled look: every colour is the system's at the moment it is read.
  static Style System();

  const std::wstring& Name() const { return name_; }
  bool IsSystem() const { return system_; }
  bool Has(StyleColor color) const;
  // An optional colour the style lacks reads as Border.
  COLORREF Get(StyleColor color) const;
  // What a system colour (COLOR_* index) means under this style.
  COLORREF SystemColorRgb(int index) const;

private:
  friend Style ParseStyle(std::wstring_view text);
  std::wstring name_;
  bool system_ = false;
  std::array<std::optional<COLORREF>, static_cast<size_t>(StyleColor::Count)> colors_{};
};

// Reads a style text:
//   QHSTYLE 1
//   ; comment
//   Name = Charcoal Dark Slate
//   Window = #2B2F33
// Every key once, every colour but the optional ones present, colours as #RRGGBB.
// Anything else throws qh::Failure naming the line.
Style ParseStyle(std::wstring_view text);

}  // namespace qh::ui
