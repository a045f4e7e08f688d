// The drag overlay of a frameless window: Ctrl with the left Alt shows a half-
// transparent panel over the page, by which the user moves a window that has no
// caption.
#include <windows.h>

#include <utility>

#include "common/log.h"
#include "shell/rules/drag_keys.h"
#include "shell/form/main_form.h"
#include "ui/label.h"
#include "ui/panel.h"

namespace qh {
namespace {

constexpr ui::Color kOverlayColor = 0x202020;
constexpr ui::Color kBoxColor = 0x101010;
constexpr BYTE kOverlayAlpha = 128;
constexpr int kBoxWidth = 400, kBoxHeight = 100, kBoxTop = 50;

// U+1F5B1, a three-button mouse.
constexpr const wchar_t* kOverlayText =
    L"\U0001F5B1 Drag Mode Active\r\n"
    L"\r\n"
    L"Hold left mouse button to drag window\r\n"
    L"        \u2022 Release to place \u2022         ";

// The drag in progress; there is one overlay in the process.
struct DragState {
  bool dragging = false;
  POINT start{};
  HWND focusBefore = nullptr;  // where the focus was when the overlay came up
};
DragState drag;

// A child window may refuse the layered style (systems before child layering, or
// a missing attribute call): it then stays an opaque, working overlay rather than
// an invisible one.
void MakeHalfTransparent(HWND window) {
  const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
  const bool layered = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
  if (layered && SetLayeredWindowAttributes(window, 0, kOverlayAlpha, LWA_ALPHA)) return;
  SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle);
  DebugLog(L"CreateDragPanel: the layered style was refused (" + std::to_wstring(GetLastError()) +
           L"); the overlay stays opaque");
}

}  // namespace

void TfrmMain::CreateDragPanel() {
  DragPanel = new ui::Panel(this);
  DragPanel->SetName(L"DragPanel");
  DragPanel->SetBevelOuter(ui::Bevel::None);
  DragPanel->SetShowCaption(false);
  DragPanel->SetColor(kOverlayColor);
  DragPanel->SetStyleElements(ui::seFont | ui::seBorder);
  DragPanel->SetAlign(ui::Align::Client);
  DragPanel->SetVisible(false);
  DragPanel->SetParent(this);
  MakeHalfTransparent(DragPanel->Handle());

  auto* box = new ui::Panel(this);
  box->SetName(L"DragPanelBox");
  box->SetBevelOuter(ui::Bevel::None);
  box->SetShowCaption(false);
  box->SetColor(kBoxColor);
  box->SetStyleElements(ui::seFont | ui::seBorder);
  box->SetParent(DragPanel);
  // Anchored to the top only: it stays centred across as the overlay resizes.
  // Its sizes are design sizes, made for the overlay's scale.
  auto centre = [box](ui::Control& overlay) {
    const int width = overlay.Scaled(kBoxWidth);
    box->SetBounds((overlay.Width() - width) / 2, overlay.Scaled(kBoxTop), width, overlay.Scaled(kBoxHeight));
  };
  centre(*DragPanel);
  DragPanel->OnResize = centre;

  auto* label = new ui::Label(this);
  label->SetName(L"DragPanelLabel");
  label->SetAutoSize(false);
  label->SetAlign(ui::Align::Client);
  label->SetAlignment(ui::TextAlign::Center);
  label->SetLayout(ui::TextLayout::Center);
  label->SetParentFont(false);
  ui::Font font(L"Segoe UI", 0, 0, ui::clWhite);
  font.SetSize(12);
  label->SetFont(font);
  label->SetStyleElements(0);
  label->SetTransparent(true);
  label->SetWordWrap(true);
  label->SetCaption(kOverlayText);
  label->SetParent(box);

  DragPanel->SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
  DragPanel->SetTabStop(true);
  DragPanel->OnMouseDown = [this](ui::Control&, ui::MouseButton button, unsigned, int x, int y) {
    DragPanelMouseDown(button, x, y);
  };
  DragPanel->OnMouseMove = [this](ui::Control&, unsigned, int x, int y) { DragPanelMouseMove(x, y); };
  DragPanel->OnMouseUp = [this](ui::Control&, ui::MouseButton, unsigned, int, int) { DragPanelMouseUp(); };
  DragPanel->OnClick = [this](ui::Control&) { DragPanelClick(); };
  SetKeyPreview(true);
}

void TfrmMain::DragPanelMouseDown(ui::MouseButton button, int x, int y) {
  if (button != ui::MouseButton::Left) return;
  drag.dragging = true;
  drag.start = {x, y};
  DragPanel->SetMouseCapture(true);
}

// The point is in the overlay's own coordinates, which move with the form: the
// distance from where the drag began is what the form still has to go. Alt+Tab
// or a dialog may take the capture while the button is down; the release then
// never reaches the overlay, and a move without the capture ends the drag.
void TfrmMain::DragPanelMouseMove(int x, int y) {
  if (!drag.dragging) return;
  if (!DragPanel->MouseCapture()) {
    drag.dragging = false;
    return;
  }
  MoveByUser(Left() + x - drag.start.x, Top() + y - drag.start.y);
}

void TfrmMain::DragPanelMouseUp() {
  drag.dragging = false;
  DragPanel->SetMouseCapture(false);
}

void TfrmMain::DragPanelClick() {
  if (DragPanel->Visible()) DragPanel->SetFocus();
}

void TfrmMain::ShowDragPanel(bool takeFocus) {
  if (!DragPanel->Visible()) drag.focusBefore = GetFocus();
  DragPanel->BringToFront();
  DragPanel->Show();
  if (takeFocus) DragPanel->SetFocus();
}

// The focus goes back only from the overlay (or the form, which the system
// gives it to as the overlay hides): one the user put elsewhere stays there.
void TfrmMain::HideDragPanel() {
  if (!DragPanel->Visible()) return;
  DragPanel->SendToBack();
  DragPanel->Hide();
  const HWND before = std::exchange(drag.focusBefore, nullptr);
  if (!before || !IsWindow(before) || !IsWindowVisible(before)) return;
  const HWND focus = GetFocus();
  if (!focus || focus == DragPanel->HandleIfAllocated() || focus == HandleIfAllocated()) ::SetFocus(before);
}

void TfrmMain::FormKeyDown(WORD& key, unsigned shift) {
  using Step = DragKeyOutcome::Step;
  const DragKeyOutcome outcome = DragOverlayKeyDown(DragPanel != nullptr, DragPanel && DragPanel->Visible(), key, shift,
                                                    GetKeyState(VK_RMENU) < 0);
  switch (outcome.step) {
    case Step::None: break;
    case Step::MoveForm:
      DragPanel->BringToFront();
      MoveByUser(Left() + Scaled(outcome.dx), Top() + Scaled(outcome.dy));
      break;
    case Step::Show: ShowDragPanel(false); break;
    case Step::Hide: HideDragPanel(); break;
  }
  if (outcome.consumed) key = 0;
}

void TfrmMain::FormKeyUp(WORD& key, unsigned) {
  if (DragOverlayHidesOnKeyUp(DragPanel != nullptr, key)) HideDragPanel();
}

}  // namespace qh
