// How a windowed control paints itself and its non-windowed children.
#include <windows.h>

#include "ui/gdi.h"
#include "ui/win_control.h"

namespace qh::ui {

// Paints only the invalid rectangle, through a buffer of its size. The viewport offset puts client
// coordinates onto the buffer: with rcPaint at left 40, top 10, client (40, 10) lands on buffer
// (0, 0). A single blit then copies the result to the screen. An empty rectangle skips the buffer
// but still ends the paint.
std::optional<LRESULT> WinControl::HandlePaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  const RECT& area = paint.rcPaint;
  int width = area.right - area.left;
  int height = area.bottom - area.top;
  if (width > 0 && height > 0) {
    MemoryCanvas buffer(width, height);
    SetViewportOrgEx(buffer.dc(), -area.left, -area.top, nullptr);
    PaintTo(buffer.dc(), area);
    SetViewportOrgEx(buffer.dc(), 0, 0, nullptr);
    BitBlt(dc, area.left, area.top, width, height, buffer.dc(), 0, 0, SRCCOPY);
  }
  EndPaint(window_, &paint);
  return 0;
}

// Children paint bottom first, each in its own coordinates and clipped to its size. SaveDC and
// RestoreDC undo the offset and clip before the next child. Children that miss `area` are skipped.
void WinControl::PaintTo(HDC dc, const RECT& area) {
  PaintBackground(dc, area);
  PaintWindow(dc);
  for (Control* child : controls_) {
    if (child->IsWindowed() || !child->Visible()) continue;
    RECT childArea = child->GetBounds().ToRect();
    RECT overlap;
    if (!IntersectRect(&overlap, &childArea, &area)) continue;
    int saved = SaveDC(dc);
    OffsetViewportOrgEx(dc, child->Left(), child->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, child->Width(), child->Height());
    SetBkMode(dc, TRANSPARENT);
    child->Paint(dc);
    RestoreDC(dc, saved);
  }
}

void WinControl::PaintBackground(HDC dc, const RECT& area) { FillSolid(dc, area, BackgroundRgb()); }

// RDW_FRAME redraws the frame too; without a window, nothing happens.
void WinControl::Invalidate() {
  if (window_) RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

}  // namespace qh::ui
