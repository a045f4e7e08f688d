#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace qh {

// A rotation angle as the label keeps it: brought into 0..360 (360 itself stays).
int NormalizeEscapement(int degrees);

// Where a caption of `width` x `height` turned by `degrees` counter-clockwise is
// written from (its origin moved by dx, dy) and the box it then covers.
struct RotatedPlacement {
  int dx = 0;
  int dy = 0;
  int width = 0;
  int height = 0;
  bool operator==(const RotatedPlacement&) const = default;
};
RotatedPlacement PlaceRotatedText(int width, int height, int degrees);

// How marked-up colours are changed for the passes of a three-dimensional look.
enum class MarkupColorMode { AsIs, Darken, Lighten };
COLORREF DarkenColor(COLORREF color);
COLORREF LightenColor(COLORREF color);

struct MarkupLine {
  std::wstring text;  // the line without its tags
  int width = 0;      // the runs' widths plus a margin of 2 on each side
};
// Draws one line of the label's markup (<b> <i> <u>, their closing tags, <c:Name>
// or <c:$BBGGRR> and </c>) at the rectangle's top-left in the device context's
// font and text colour, which are restored afterwards; with `measureOnly` nothing
// is drawn.
MarkupLine DrawMarkupLine(HDC dc, const RECT& rect, std::wstring_view line, MarkupColorMode mode,
                          bool measureOnly);

}  // namespace qh
