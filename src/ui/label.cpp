/*
 * Paints a caption into a given DC, using DrawText flags built from its alignment, layout,
 * wrapping and prefix settings. When AutoSize is on, changes of text, font, wrapping or prefix
 * display resize the label to the measured text, keeping its top-left corner.
 */
#include "ui/label.h"

#include "ui/gdi.h"
#include "ui/win_control.h"

namespace qh::ui {

Label::Label(Component* owner) : GraphicControl(owner) { SetBounds(Scaled(Bounds{0, 0, 65, 17})); }

void Label::SetAlignment(TextAlign alignment) {
  alignment_ = alignment;
  Invalidate();
}

void Label::SetLayout(TextLayout layout) {
  layout_ = layout;
  Invalidate();
}

void Label::SetWordWrap(bool on) {
  wordWrap_ = on;
  AdjustSize();
  Invalidate();
}

void Label::SetAutoSize(bool on) {
  autoSize_ = on;
  AdjustSize();
}

void Label::SetShowAccelChar(bool on) {
  showAccelChar_ = on;
  AdjustSize();
  Invalidate();
}

UINT Label::TextFlags() const {
  UINT flags = DT_EXPANDTABS;
  if (wordWrap_) flags |= DT_WORDBREAK;
  if (!showAccelChar_) flags |= DT_NOPREFIX;
  if (alignment_ == TextAlign::Right) flags |= DT_RIGHT;
  if (alignment_ == TextAlign::Center) flags |= DT_CENTER;
  // The system centres or bottom-aligns only single lines, so the vertical layout flags are used
  // only without wrapping; Paint moves wrapped text itself.
  if (!wordWrap_ && layout_ == TextLayout::Center) flags |= DT_VCENTER | DT_SINGLELINE;
  if (!wordWrap_ && layout_ == TextLayout::Bottom) flags |= DT_BOTTOM | DT_SINGLELINE;
  return flags;
}

void Label::AdjustSize() {
  if (!autoSize_) return;
  std::wstring text = Text();
  // Empty text is measured as one space, so the label keeps the height of a line.
  if (text.empty()) text = L" ";
  ScreenDC screen;
  SelectScope font(screen.get(), FontHandle());
  // Unwrapped text is measured from zero width and grows to the text's width; wrapped text keeps
  // the current width and grows downward.
  RECT area{0, 0, wordWrap_ ? Width() : 0, 0};
  UINT flags = (TextFlags() & ~(DT_VCENTER | DT_BOTTOM | DT_SINGLELINE)) | DT_CALCRECT;
  DrawTextW(screen.get(), text.c_str(), static_cast<int>(text.size()), &area, flags);
  SetBounds(Left(), Top(), wordWrap_ ? Width() : area.right, area.bottom);
}

void Label::TextChanged() {
  AdjustSize();
  GraphicControl::TextChanged();
}

void Label::FontChanged() {
  AdjustSize();
  GraphicControl::FontChanged();
}

COLORREF Label::BackgroundRgb() const {
  if (GetColor() == clBtnFace && Parent()) return Parent()->BackgroundRgb();
  return GraphicControl::BackgroundRgb();
}

void Label::Paint(HDC dc) {
  RECT area{0, 0, Width(), Height()};
  if (!Transparent()) FillSolid(dc, area, BackgroundRgb());
  std::wstring text = Text();
  SelectScope font(dc, FontHandle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, TextRgb());
  UINT flags = TextFlags();
  if (wordWrap_ && layout_ != TextLayout::Top) {
    // The system centres a single line only: wrapped text is measured and moved.
    RECT measured = area;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, flags | DT_CALCRECT);
    int room = Height() - (measured.bottom - measured.top);
    // Example: a height of 40 with text 30 high leaves 10, so the top moves by 5 when centred and
    // by 10 at the bottom.
    area.top += layout_ == TextLayout::Center ? room / 2 : room;
  }
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, flags);
}

}  // namespace qh::ui
