/*
 * Draws a container control: an optional bevelled edge and a centred one-line caption over a
 * background that follows the active style when the colour is left at its default.
 */
#include "ui/panel.h"

#include "ui/style_manager.h"

namespace qh::ui {

Panel::Panel(Component* owner) : WinControl(owner) { SetBounds(Scaled(Bounds{0, 0, 185, 41})); }

void Panel::FillCreateParams(CreateParams& params) {
  params.className = L"QhPanel";
  // WS_EX_CONTROLPARENT lets dialog-key navigation move from the form into the panel's children.
  params.exStyle |= WS_EX_CONTROLPARENT;
}

COLORREF Panel::BackgroundRgb() const {
  if (GetColor() == clBtnFace && StyledFor(seClient)) return Styles().Active().Get(StyleColor::Panel);
  return WinControl::BackgroundRgb();
}

void Panel::SetBevelOuter(Bevel bevel) {
  bevelOuter_ = bevel;
  Invalidate();
}

void Panel::SetShowCaption(bool on) {
  showCaption_ = on;
  Invalidate();
}

void Panel::PaintWindow(HDC dc) {
  RECT client{0, 0, ClientWidth(), ClientHeight()};
  // Raised draws the inner raised edge and Lowered the outer sunken one.
  if (bevelOuter_ != Bevel::None)
    DrawEdge(dc, &client, bevelOuter_ == Bevel::Raised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
  std::wstring caption = Text();
  if (!showCaption_ || caption.empty()) return;
  SelectScope font(dc, FontHandle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, TextRgb());
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &client,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace qh::ui
