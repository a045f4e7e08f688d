/*
 * Builds the push button, check box and radio button on the system button class, whose click and
 * colour messages come back to each control through Reflected. A click arrives as BN_CLICKED and
 * runs Click; a Button first hands its modal result to its form, and a check box or radio button
 * first refreshes its stored state. While a custom style is active, Button becomes owner-drawn and
 * paints itself from the style's colours in Draw, and checkable buttons drop their visual theme so
 * that the colours they answer take effect. CheckableButton keeps its state in checked_ while no
 * window exists: it is saved in HandleDestroying and pushed back in HandleCreated.
 */
#include "ui/button.h"

#include <commctrl.h>
#include <uxtheme.h>

#include "ui/form.h"
#include "ui/gdi.h"
#include "ui/style_manager.h"

namespace qh::ui {

void FollowStyleTheme(HWND window) {
  if (!window) return;
  // A theme name that no theme has turns theming off for this window alone.
  if (Styles().IsCustomStyleActive()) SetWindowTheme(window, L" ", L" ");
  else SetWindowTheme(window, nullptr, nullptr);
}

Button::Button(Component* owner) : WinControl(owner) {
  SetTabStop(true);
  SetBounds(Scaled(Bounds{0, 0, 75, 25}));
}

// BS_OWNERDRAW takes the place of the default-button style, so under a custom style the default
// button shows only through the thicker border that Draw gives it.
DWORD Button::ButtonStyle() const {
  if (Styles().IsCustomStyleActive()) return BS_OWNERDRAW;
  return default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void Button::FillCreateParams(CreateParams& params) {
  params.className = WC_BUTTONW;
  params.ownClass = false;
  params.style |= ButtonStyle();
}

void Button::SetDefault(bool on) {
  default_ = on;
  // Without a window nothing is sent; FillCreateParams applies the style when the window is made.
  if (HWND window = HandleIfAllocated()) SendMessageW(window, BM_SETSTYLE, ButtonStyle(), TRUE);
}

void Button::StyleChanged() {
  // Switching styles on a live button swaps it between owner-drawn and standard.
  if (HWND window = HandleIfAllocated()) SendMessageW(window, BM_SETSTYLE, ButtonStyle(), TRUE);
  WinControl::StyleChanged();
}

void Button::Click() {
  // A modal result of 0 leaves the form's result untouched.
  if (modalResult_ != 0)
    if (Form* form = ParentForm()) form->SetModalResult(modalResult_);
  WinControl::Click();
}

void Button::MouseEnter() {
  WinControl::MouseEnter();
  // Draw takes the hot state from the cursor position, so entering or leaving must repaint for the
  // face to follow.
  if (Styles().IsCustomStyleActive()) Invalidate();
}

void Button::MouseLeave() {
  WinControl::MouseLeave();
  if (Styles().IsCustomStyleActive()) Invalidate();
}

std::optional<LRESULT> Button::Reflected(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    Click();
    return 0;
  }
  if (message == WM_DRAWITEM) {
    Draw(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  // Without a parent the message is left unanswered.
  if (message == WM_CTLCOLORBTN && Parent()) return reinterpret_cast<LRESULT>(Parent()->BackgroundBrush());
  return std::nullopt;
}

// The pressed face wins over hot, and disabled text wins over pressed: a disabled button held down
// gets the ButtonPressed face with ButtonTextDisabled text.
void Button::Draw(const DRAWITEMSTRUCT& item) {
  const Style& style = Styles().Active();
  POINT cursor;
  GetCursorPos(&cursor);
  RECT screen;
  GetWindowRect(item.hwndItem, &screen);
  bool pressed = item.itemState & ODS_SELECTED;
  // Hot is decided by testing the cursor against the window's screen rectangle, not by an item
  // state flag.
  bool hot = PtInRect(&screen, cursor);
  bool disabled = item.itemState & ODS_DISABLED;
  StyleColor face = pressed ? StyleColor::ButtonPressed : hot ? StyleColor::ButtonHot : StyleColor::ButtonNormal;
  StyleColor text = disabled  ? StyleColor::ButtonTextDisabled
                    : pressed ? StyleColor::ButtonTextPressed
                    : hot     ? StyleColor::ButtonTextHot
                              : StyleColor::ButtonTextNormal;
  RECT area = item.rcItem;
  FillSolid(item.hDC, area, style.Get(face));
  // The border's width is at 96 DPI: twice as thick at twice the scale.
  UniquePen pen(CreatePen(PS_SOLID, Scaled((default_ || (item.itemState & ODS_FOCUS)) ? 2 : 1),
                          style.Get(StyleColor::Border)));
  SelectScope penScope(item.hDC, pen.get());
  // The null brush makes Rectangle draw only the border over the fill already made.
  SelectScope brushScope(item.hDC, GetStockObject(NULL_BRUSH));
  Rectangle(item.hDC, area.left, area.top, area.right, area.bottom);
  SelectScope fontScope(item.hDC, FontHandle());
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, style.Get(text));
  std::wstring caption = Text();
  DrawTextW(item.hDC, caption.c_str(), static_cast<int>(caption.size()), &area,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

CheckableButton::CheckableButton(Component* owner, DWORD buttonStyle)
    : WinControl(owner), buttonStyle_(buttonStyle) {
  SetTabStop(true);
  SetBounds(Scaled(Bounds{0, 0, 120, 17}));
}

void CheckableButton::FillCreateParams(CreateParams& params) {
  params.className = WC_BUTTONW;
  params.ownClass = false;
  params.style |= buttonStyle_;
}

void CheckableButton::HandleCreated() {
  WinControl::HandleCreated();
  FollowStyleTheme(HandleIfAllocated());
  // The state kept while no window existed is put into the new window.
  SendMessageW(HandleIfAllocated(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Copies the window's state before it goes, so a recreated window shows it again.
void CheckableButton::HandleDestroying() { checked_ = Checked(); }

void CheckableButton::StyleChanged() {
  FollowStyleTheme(HandleIfAllocated());
  WinControl::StyleChanged();
}

bool CheckableButton::Checked() const {
  // The window's own state is read first, since the auto styles toggle it on a click and checked_
  // can lag behind.
  if (HWND window = HandleIfAllocated()) return SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED;
  return checked_;
}

void CheckableButton::SetChecked(bool checked) {
  // Nothing happens when the state is unchanged, so CheckedChanged fires only on a real change.
  if (checked == Checked()) return;
  checked_ = checked;
  if (HWND window = HandleIfAllocated())
    SendMessageW(window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  CheckedChanged();
}

std::optional<LRESULT> CheckableButton::Reflected(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    // The auto style has already toggled the window; this reads the result back.
    checked_ = Checked();
    CheckedChanged();
    Click();
    return 0;
  }
  if ((message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN) && Parent()) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, TextRgb());
    SetBkColor(dc, Parent()->BackgroundRgb());
    return reinterpret_cast<LRESULT>(Parent()->BackgroundBrush());
  }
  (void)lParam;
  return std::nullopt;
}

CheckBox::CheckBox(Component* owner) : CheckableButton(owner, BS_AUTOCHECKBOX) {}

RadioButton::RadioButton(Component* owner) : CheckableButton(owner, BS_AUTORADIOBUTTON) {}

void RadioButton::CheckedChanged() {
  // Acts only when this button becomes checked. Each unchecked sibling runs its own
  // CheckedChanged, which returns here at once, so the loop does not recurse.
  if (!Checked() || !Parent()) return;
  for (Control* sibling : Parent()->Controls())
    if (auto* radio = dynamic_cast<RadioButton*>(sibling); radio && radio != this) radio->SetChecked(false);
}

}  // namespace qh::ui
