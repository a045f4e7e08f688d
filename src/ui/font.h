#pragma once
#include <windows.h>

#include <string>

#include "ui/color.h"
#include "ui/gdi.h"

namespace qh::ui {

enum FontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font description and the GDI font made from it on first use. Height is in
// pixels at 96 DPI (a design size) the way LOGFONT has it: negative for the
// character height. The GDI font is made for the DPI of the window it draws in.
class Font {
public:
  Font() = default;
  Font(std::wstring name, int height, unsigned style = 0, Color color = clWindowText);
  Font(const Font& other);
  Font& operator=(const Font& other);

  const std::wstring& Name() const { return name_; }
  int Height() const { return height_; }
  unsigned Style() const { return style_; }
  Color FontColor() const { return color_; }
  // Size in points (at 96 DPI, as the height).
  int Size() const;

  void SetName(std::wstring name);
  void SetHeight(int height);
  void SetSize(int points);
  void SetStyle(unsigned style);
  void SetColor(Color color) { color_ = color; }

  // The GDI font at `dpi`: the height scaled from 96 DPI. Kept until another
  // DPI is asked for or the description changes.
  HFONT Handle(int dpi) const;
  // A copy at `dpi` turned by `tenthsOfDegree`, as rotated text needs it.
  UniqueFont CreateRotated(int tenthsOfDegree, int dpi) const;

  bool operator==(const Font& other) const;

private:
  LOGFONTW Describe(int dpi) const;

  std::wstring name_ = L"Segoe UI";
  int height_ = -12;
  unsigned style_ = 0;
  Color color_ = clWindowText;
  mutable UniqueFont handle_;
  mutable int handleDpi_ = 0;
};

}  // namespace qh::ui
