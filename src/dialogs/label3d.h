/*
 * Declares TLabel3D and its option enums. The text style picks the relief passes around the
 * caption, and the border type the shading of the frame. The label style decides whether the label
 * is a link, web or e-mail. The ellipses style sets how a caption too long for the box is cut
 * short.
 */
#pragma once
#include <windows.h>

#include <string>

#include "dialogs/label3d_text.h"
#include "ui/label.h"

namespace qh {

// tsRaised and tsShadow draw one dark pass and tsRecessed one light pass. The light and heavy
// styles add a second pass on the opposite side.
enum TTextStyle { tsNone, tsRaised, tsLightRaised, tsRecessed, tsHeavyRecessed, tsShadow };
enum TBorderType { btDefault, btRecessed, btRaised };
enum TLabelStyle { lsDefault, lsWWWAddress, lsEMailAddress };
enum TEllipsesStyle { esNone, esEnd, esPath };

// A label whose caption is drawn raised, recessed or shadowed, optionally
// rotated, marked up or framed, and optionally a web or e-mail link.
class TLabel3D : public ui::Label {
public:
  explicit TLabel3D(ui::Component* owner);

  int Escapement() const { return fEscapement; }
  void SetEscapement(int degrees);
  TTextStyle TextStyle() const { return fTextStyle; }
  void SetTextStyle(TTextStyle style);
  TLabelStyle LabelStyle() const { return FLabelStyle; }
  void SetLabelStyle(TLabelStyle style);
  ui::Color ColorRecess() const { return FColorRecess; }
  ui::Color ColorRaise() const { return FColorRaise; }
  void SetColorRR(ui::Color recessColor, ui::Color raiseColor);
  ui::Color ActiveColor() const { return FActiveColor; }
  void SetActiveColor(ui::Color color) { FActiveColor = color; }
  const std::wstring& Address() const { return FAddress; }
  void SetAddress(std::wstring address) { FAddress = std::move(address); }
  ui::Color BorderColor() const { return FBorderColor; }
  void SetBorderColor(ui::Color color);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int width);
  // PS_SOLID, PS_DASH, ...
  int BorderPenStyle() const { return FBorderStyle; }
  void SetBorderPenStyle(int style);
  TBorderType BorderType() const { return FBorderType; }
  void SetBorderType(TBorderType type);
  bool Border() const { return FBorder; }
  void SetBorder(bool on);
  TEllipsesStyle EllipsesStyle() const { return FEllipsesStyle; }
  void SetEllipsesStyle(TEllipsesStyle style);
  int Shift() const { return FShift; }
  void SetShift(int pixels);
  bool Colored() const { return FColored; }
  void SetColored(bool on);
  bool UseStyleColors() const { return FUseStyleColors; }
  void SetUseStyleColors(bool on);

  // The control's leave event under the label's own name.
  ui::NotifyEvent& OnMouseExit = OnMouseLeave;

  // The colours painting uses: the active style's while the label follows it.
  COLORREF GetRaiseColor() const;
  COLORREF GetRecessColor() const;
  COLORREF GetTextColor() const;
  COLORREF GetBackColor() const;

  void Paint(HDC dc) override;
  void Click() override;
  void MouseEnter() override;
  void MouseLeave() override;

protected:
  void AdjustSize() override;

private:
  // Only these two styles get the hand cursor, hover colour and launch on click.
  bool IsLink() const { return FLabelStyle == lsWWWAddress || FLabelStyle == lsEMailAddress; }
  void DrawFrame(HDC dc) const;
  void DrawCaption(HDC dc, const RECT& rect, UINT flags) const;
  void DrawPass(HDC dc, const RECT& rect, UINT flags, COLORREF color, MarkupColorMode mode) const;
  void DrawRotatedText(HDC dc, POINT origin, const std::wstring& text) const;
  void DrawMarkupText(HDC dc, const RECT& rect, COLORREF color, MarkupColorMode mode) const;
  SIZE MeasureText(const std::wstring& text) const;
  void OpenAddress() const;

  // Kept in 0..360 by NormalizeEscapement; any value but 0 makes the caption rotated and skips the
  // markup and DrawTextW paths.
  int fEscapement = 0;
  // Raised by default, so a new label already shows relief.
  TTextStyle fTextStyle = tsRaised;
  TLabelStyle FLabelStyle = lsDefault;
  ui::Color FColorRecess = ui::clBtnShadow;
  ui::Color FColorRaise = ui::clBtnHighlight;
  ui::Color FActiveColor = ui::clRed;
  // The font colour saved when the mouse entered a link, put back when it leaves.
  ui::Color FOldColor = ui::clWindowText;
  bool hot_ = false;  // a link under the mouse, FOldColor saved
  std::wstring FAddress;
  ui::Color FBorderColor = ui::clRed;
  // At once the number of nested frames and, scaled from 96 DPI, each frame's pen width.
  int FBorderWidth = 1;
  int FBorderStyle = PS_SOLID;
  TBorderType FBorderType = btDefault;
  bool FBorder = false;
  TEllipsesStyle FEllipsesStyle = esNone;
  // Only tsShadow uses this offset; the other styles always step 1 px at 96 DPI.
  int FShift = 1;
  // When set, the caption is read as markup with bold, italic, underline and colour tags.
  bool FColored = false;
  // While set, the active custom style supplies relief, text and background colours.
  bool FUseStyleColors = true;
};

}  // namespace qh
