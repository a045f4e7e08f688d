/*
 * Paints and sizes TLabel3D. Paint fills the background, draws the optional frame, then
 * DrawCaption draws the caption once per relief pass and once more in the text colour. Each of
 * those passes goes through DrawPass to rotated, marked-up or plain text. When AutoSize is on,
 * AdjustSize measures the caption in the same three ways, and SetEscapement and SetColored call it
 * before repainting. Colours come from the active style while UseStyleColors holds and from the
 * label's own fields otherwise. For a web or e-mail label the mouse handlers make it a link that
 * takes FActiveColor under the mouse and opens FAddress on a click.
 */
#include "dialogs/label3d.h"

#include <algorithm>
#include <vector>

#include "common/log.h"
#include "seams/launch_service.h"
#include "ui/gdi.h"
#include "ui/style_manager.h"

namespace qh {
namespace {

// A colour of the label's own fields: a system colour is the system's, not the
// active style's (that is what UseStyleColors is for).
COLORREF FieldRgb(ui::Color color) {
  // The low byte of a system colour is the index GetSysColor takes; any other colour keeps only
  // its red, green and blue bytes.
  if (ui::IsSystemColor(color)) return GetSysColor(static_cast<int>(color & 0xFF));
  return color & 0x00FFFFFF;
}

// A "\r\n" pair counts as one break and a lone '\r' or '\n' as one each. There is always at least
// one line, so "" gives {""} and "a\r\nb\n" gives {"a", "b", ""}.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines(1);
  for (size_t at = 0; at < text.size(); ++at) {
    wchar_t c = text[at];
    if (c == L'\r' || c == L'\n') {
      if (c == L'\r' && at + 1 < text.size() && text[at + 1] == L'\n') ++at;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// Top and left edges get the first colour and bottom and right the second. The scopes are declared
// after the pens, so each pen is deselected before it goes out of scope.
void DrawFrameLines(HDC dc, const RECT& r, COLORREF first, COLORREF second, int penStyle, int width) {
  ui::UniquePen topLeft(CreatePen(penStyle, width, first));
  ui::UniquePen bottomRight(CreatePen(penStyle, width, second));
  {
    ui::SelectScope pen(dc, topLeft.get());
    MoveToEx(dc, r.left, r.top, nullptr);
    LineTo(dc, r.right, r.top);
    MoveToEx(dc, r.left, r.top, nullptr);
    LineTo(dc, r.left, r.bottom);
  }
  ui::SelectScope pen(dc, bottomRight.get());
  MoveToEx(dc, r.right, r.bottom, nullptr);
  LineTo(dc, r.right, r.top);
  MoveToEx(dc, r.right, r.bottom, nullptr);
  LineTo(dc, r.left, r.bottom);
}

}  // namespace

TLabel3D::TLabel3D(ui::Component* owner) : Label(owner) {
  ui::Font font = GetFont();
  font.SetName(L"Arial");
  SetFont(font);
  SetStyleElements(ui::kAllStyleElements);
}

// The early return compares the raw value, so setting 370 while 10 is kept goes on, stores 10
// again and lays out again. Resizing comes before the repaint because a rotated box depends on the
// angle.
void TLabel3D::SetEscapement(int degrees) {
  if (degrees == fEscapement) return;
  fEscapement = NormalizeEscapement(degrees);
  AdjustSize();
  Invalidate();
}

void TLabel3D::SetTextStyle(TTextStyle style) {
  if (style == fTextStyle) return;
  fTextStyle = style;
  Invalidate();
}

// Only the link behaviour and the mailto prefix read this, so nothing is repainted.
void TLabel3D::SetLabelStyle(TLabelStyle style) { FLabelStyle = style; }

// Both colours are stored either way, but only an actual change repaints.
void TLabel3D::SetColorRR(ui::Color recessColor, ui::Color raiseColor) {
  bool changed = recessColor != FColorRecess || raiseColor != FColorRaise;
  FColorRecess = recessColor;
  FColorRaise = raiseColor;
  if (changed) Invalidate();
}

void TLabel3D::SetBorderColor(ui::Color color) {
  FBorderColor = color;
  Invalidate();
}

void TLabel3D::SetBorderWidth(int width) {
  FBorderWidth = width;
  Invalidate();
}

void TLabel3D::SetBorderPenStyle(int style) {
  FBorderStyle = style;
  Invalidate();
}

void TLabel3D::SetBorderType(TBorderType type) {
  if (type == FBorderType) return;
  FBorderType = type;
  Invalidate();
}

void TLabel3D::SetBorder(bool on) {
  FBorder = on;
  Invalidate();
}

void TLabel3D::SetEllipsesStyle(TEllipsesStyle style) {
  if (style == FEllipsesStyle) return;
  // A shortened caption only makes sense in a box that does not grow with it.
  if (style != esNone) SetAutoSize(false);
  FEllipsesStyle = style;
  Invalidate();
}

void TLabel3D::SetShift(int pixels) {
  if (pixels == FShift) return;
  FShift = pixels;
  Invalidate();
}

// Marked-up text is measured line by line with its tags removed, so the box must be recomputed.
void TLabel3D::SetColored(bool on) {
  if (on == FColored) return;
  FColored = on;
  AdjustSize();
  Invalidate();
}

void TLabel3D::SetUseStyleColors(bool on) {
  if (on == FUseStyleColors) return;
  FUseStyleColors = on;
  SetStyleElements(on ? ui::kAllStyleElements : 0);
}

// A custom style's button highlight wins only while the label follows styles; otherwise
// FColorRaise is resolved like any field colour.
COLORREF TLabel3D::GetRaiseColor() const {
  if (FUseStyleColors && ui::Styles().IsCustomStyleActive())
    return ui::Styles().Active().Get(ui::StyleColor::ButtonHighlight);
  return FieldRgb(FColorRaise);
}

COLORREF TLabel3D::GetRecessColor() const {
  if (FUseStyleColors && ui::Styles().IsCustomStyleActive())
    return ui::Styles().Active().Get(ui::StyleColor::ButtonShadow);
  return FieldRgb(FColorRecess);
}

COLORREF TLabel3D::GetTextColor() const {
  if (FUseStyleColors && StyledFor(ui::seFont))
    return ui::Styles().Active().Get(ui::StyleColor::WindowTextNormal);
  return FieldRgb(GetFont().FontColor());
}

COLORREF TLabel3D::GetBackColor() const {
  if (FUseStyleColors && StyledFor(ui::seClient)) return ui::Styles().Active().Get(ui::StyleColor::Window);
  return Label::BackgroundRgb();
}

// Measures unrotated on a screen DC with the label's font, so it works before the control has a DC
// of its own.
SIZE TLabel3D::MeasureText(const std::wstring& text) const {
  ui::ScreenDC screen;
  ui::SelectScope font(screen.get(), FontHandle());
  SIZE size{};
  GetTextExtentPoint32W(screen.get(), text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

// Sizes are measured, never drawn: a rotated caption takes the box it turns
// into, a marked-up one its widest line (with the margins) by its lines.
void TLabel3D::AdjustSize() {
  if (!AutoSize()) return;
  std::wstring text = Text();
  // A space is measured for an empty caption so that the box keeps the height of one line.
  if (text.empty()) text = L" ";
  if (fEscapement != 0) {
    SIZE size = MeasureText(text);
    RotatedPlacement placement = PlaceRotatedText(size.cx, size.cy, fEscapement);
    SetBounds(Left(), Top(), placement.width, placement.height);
    return;
  }
  if (!FColored) {
    Label::AdjustSize();
    return;
  }
  ui::ScreenDC screen;
  ui::SelectScope font(screen.get(), FontHandle());
  SIZE letter{};
  // The height of "W" is the line height, so 3 lines at 16 px give a box 48 px high; the width is
  // the widest line's measured width, margins included.
  GetTextExtentPoint32W(screen.get(), L"W", 1, &letter);
  std::vector<std::wstring> lines = SplitLines(text);
  int widest = 0;
  for (const std::wstring& line : lines)
    widest = std::max(widest, DrawMarkupLine(screen.get(), {0, 0, 0, 0}, line, MarkupColorMode::AsIs, true).width);
  SetBounds(Left(), Top(), widest, letter.cy * static_cast<int>(lines.size()));
}

void TLabel3D::Paint(HDC dc) {
  RECT client{0, 0, Width(), Height()};
  if (!Transparent()) ui::FillSolid(dc, client, GetBackColor());
  // The hollow brush stops Rectangle in DrawFrame from filling over the background just painted.
  ui::SelectScope brush(dc, GetStockObject(NULL_BRUSH));
  if (FBorder && FBorderWidth > 0) DrawFrame(dc);
  UINT flags = DT_EXPANDTABS;
  if (WordWrap()) flags |= DT_WORDBREAK;
  if (Alignment() == ui::TextAlign::Right) flags |= DT_RIGHT;
  if (Alignment() == ui::TextAlign::Center) flags |= DT_CENTER;
  DrawCaption(dc, client, flags);
}

// Every frame starts at the top-left corner; only its size shrinks. The width
// and the step inwards are at 96 DPI; the count of frames is the width's.
void TLabel3D::DrawFrame(HDC dc) const {
  RECT r{0, 0, Width(), Height()};
  const int penWidth = Scaled(FBorderWidth);
  const int inset = Scaled(1);
  // One frame is drawn per unit of FBorderWidth. At 96 DPI a 100x40 label with width 2 gets frames
  // of 98x38 and then 96x36, all anchored at (0, 0).
  for (int i = 0; i < FBorderWidth; ++i) {
    InflateRect(&r, -inset, -inset);
    int width = r.right - r.left;
    int height = r.bottom - r.top;
    switch (FBorderType) {
      case btDefault: {
        ui::UniquePen pen(CreatePen(FBorderStyle, penWidth, FieldRgb(FBorderColor)));
        ui::SelectScope selected(dc, pen.get());
        Rectangle(dc, 0, 0, width, height);
        break;
      }
      case btRecessed:
        // Recessed puts the dark colour top-left and the light one bottom-right; btRaised swaps
        // them.
        DrawFrameLines(dc, {0, 0, width - 1, height - 1}, GetRecessColor(), GetRaiseColor(), FBorderStyle, penWidth);
        break;
      case btRaised:
        DrawFrameLines(dc, {0, 0, width - 1, height - 1}, GetRaiseColor(), GetRecessColor(), FBorderStyle, penWidth);
        break;
    }
  }
}

void TLabel3D::DrawCaption(HDC dc, const RECT& rect, UINT flags) const {
  if (!ShowAccelChar()) flags |= DT_NOPREFIX;
  if (FEllipsesStyle == esEnd) flags |= DT_END_ELLIPSIS;
  if (FEllipsesStyle == esPath) flags |= DT_PATH_ELLIPSIS;
  // DrawTextW honours vertical centring or bottom placement only for single-line text, and rotated
  // text never goes through DrawTextW.
  if (fEscapement == 0 && Layout() == ui::TextLayout::Center) flags |= DT_SINGLELINE | DT_VCENTER;
  if (fEscapement == 0 && Layout() == ui::TextLayout::Bottom) flags |= DT_SINGLELINE | DT_BOTTOM;

  ui::SelectScope font(dc, FontHandle());
  SetBkMode(dc, TRANSPARENT);
  const COLORREF raise = GetRaiseColor();
  const COLORREF recess = GetRecessColor();
  // tsRaised and tsShadow draw one dark pass offset down-right and tsRecessed one light pass.
  // tsLightRaised adds a light pass up-left and tsHeavyRecessed a dark one. At 96 DPI, tsShadow
  // with Shift 3 puts the shadow 3 px right and down.
  if (fTextStyle != tsNone) {
    // The passes' shifts are at 96 DPI, so the relief looks the same at any scale.
    const bool recessed = fTextStyle == tsRecessed || fTextStyle == tsHeavyRecessed;
    const int d = Scaled(fTextStyle == tsShadow ? FShift : 1);
    RECT first = rect;
    OffsetRect(&first, d, d);
    DrawPass(dc, first, flags, recessed ? raise : recess,
             recessed ? MarkupColorMode::Lighten : MarkupColorMode::Darken);
    if (fTextStyle == tsLightRaised || fTextStyle == tsHeavyRecessed) {
      RECT second = rect;
      OffsetRect(&second, -Scaled(1), -Scaled(1));
      const bool light = fTextStyle == tsLightRaised;
      DrawPass(dc, second, flags, light ? raise : recess,
               light ? MarkupColorMode::Lighten : MarkupColorMode::Darken);
    }
  }
  // Disabled greys the caption itself; the passes keep their colours.
  DrawPass(dc, rect, flags, Enabled() ? GetTextColor() : ui::ColorToRgb(ui::clGrayText),
           MarkupColorMode::AsIs);
}

// Rotated and marked-up text ignore `flags`, so wrapping, ellipses and alignment flags only affect
// plain text. `mode` only changes colours named inside the markup.
void TLabel3D::DrawPass(HDC dc, const RECT& rect, UINT flags, COLORREF color, MarkupColorMode mode) const {
  SetTextColor(dc, color);
  std::wstring text = Text();
  if (fEscapement != 0) {
    DrawRotatedText(dc, {rect.left, rect.top}, text);
  } else if (FColored) {
    DrawMarkupText(dc, rect, color, mode);
  } else {
    RECT area = rect;
    // DrawTextW takes a non-const rectangle, hence the copy.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, flags);
  }
}

void TLabel3D::DrawRotatedText(HDC dc, POINT origin, const std::wstring& text) const {
  SIZE size = MeasureText(text);
  RotatedPlacement placement = PlaceRotatedText(size.cx, size.cy, fEscapement);
  origin.x += placement.dx;
  origin.y += placement.dy;
  // An auto-sized box is exactly the rotated placement, so alignment only shifts the text within a
  // fixed-size box.
  if (!AutoSize() && Alignment() == ui::TextAlign::Center) origin.x += (Width() - placement.width) / 2;
  if (!AutoSize() && Alignment() == ui::TextAlign::Right) origin.x += Width() - placement.width;
  // fEscapement * 10 gives the angle in tenths of a degree.
  ui::UniqueFont rotated = GetFont().CreateRotated(fEscapement * 10, Dpi());
  ui::SelectScope font(dc, rotated.get());
  TextOutW(dc, origin.x, origin.y, text.c_str(), static_cast<int>(text.size()));
}

void TLabel3D::DrawMarkupText(HDC dc, const RECT& rect, COLORREF color, MarkupColorMode mode) const {
  SetTextColor(dc, color);
  SIZE letter{};
  GetTextExtentPoint32W(dc, L"W", 1, &letter);
  std::vector<std::wstring> lines = SplitLines(Text());
  for (size_t i = 0; i < lines.size(); ++i) {
    RECT line = rect;
    // Line i starts i times the height of "W" below the top.
    OffsetRect(&line, 0, static_cast<int>(i) * letter.cy);
    // Non-left lines are measured first, then moved. In a 200 px wide rect an 80 px line starts at
    // 120 for right alignment or 60 further in for centre.
    if (Alignment() != ui::TextAlign::Left) {
      int width = DrawMarkupLine(dc, line, lines[i], mode, true).width;
      if (Alignment() == ui::TextAlign::Right) line.left = line.right - width;
      else line.left += (line.right - line.left - width) / 2;
    }
    DrawMarkupLine(dc, line, lines[i], mode, false);
  }
}

// No message is pumped here or in the mouse handlers: the form holding the
// label may be freed by what a pumped message runs.
void TLabel3D::MouseEnter() {
  if (IsLink()) {
    // Saving only on the first entry keeps a repeated enter from saving FActiveColor as the colour
    // to put back.
    if (!hot_) FOldColor = GetFont().FontColor();
    hot_ = true;
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    ui::Font font = GetFont();
    font.SetColor(FActiveColor);
    SetFont(font);
  }
  Label::MouseEnter();
}

void TLabel3D::MouseLeave() {
  if (IsLink()) {
    SetCursor(nullptr);
    // Only a colour saved on entering is put back.
    if (hot_) {
      ui::Font font = GetFont();
      font.SetColor(FOldColor);
      SetFont(font);
    }
  }
  // Cleared even for a non-link label so that a later change to a link starts from a fresh entry.
  hot_ = false;
  Label::MouseLeave();
}

void TLabel3D::Click() {
  if (IsLink() && !FAddress.empty()) {
    // The wait cursor covers a launch that may block, and the previous cursor is restored before
    // the hand is set again.
    HCURSOR previous = ::SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    OpenAddress();
    ::SetCursor(previous);
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
  }
  Label::Click();
}

void TLabel3D::OpenAddress() const {
  LaunchRequest request;
  // An e-mail address gets the mailto: prefix; a web address is opened as written.
  request.file = FLabelStyle == lsEMailAddress ? L"mailto:" + FAddress : FAddress;
  request.show = SW_SHOWNORMAL;
  try {
    INT_PTR answer = Launcher().Launch(request);
    // An answer of 32 or less is only logged; the click goes on as usual.
    if (answer <= 32) DebugLog(L"TLabel3D: could not open " + request.file + L" (" + std::to_wstring(answer) + L")");
  } catch (...) {
    // A link that cannot be opened is not the reader's problem.
  }
}

}  // namespace qh
