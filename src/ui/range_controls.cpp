/*
 * Wraps the system trackbar, the progress bar and a compound up-down number field as WinControls.
 * Each control keeps its range and position, or its text, in fields while it has no window.
 * HandleCreated pushes these values into the native control. TrackBar and SpinEdit also copy the
 * live value back in HandleDestroying, so a recreated window starts where the old one left off.
 * SetRange raises max to min when it is lower, and positions are clamped into the range.
 */
#include "ui/range_controls.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/button.h"
#include "ui/dpi.h"
#include "ui/style_manager.h"

namespace qh::ui {

TrackBar::TrackBar(Component* owner) : WinControl(owner) {
  SetTabStop(true);
  SetBounds(Scaled(Bounds{0, 0, 150, 45}));
}

void TrackBar::FillCreateParams(CreateParams& params) {
  params.className = TRACKBAR_CLASSW;
  params.ownClass = false;
  params.style |= TBS_HORZ | TBS_AUTOTICKS;
}

void TrackBar::HandleCreated() {
  WinControl::HandleCreated();
  HWND window = HandleIfAllocated();
  SendMessageW(window, TBM_SETRANGEMIN, FALSE, min_);
  SendMessageW(window, TBM_SETRANGEMAX, FALSE, max_);
  SendMessageW(window, TBM_SETPOS, TRUE, position_);
}

// Saves the live thumb position before the window goes away, because Position reads from the
// window whenever one exists.
void TrackBar::HandleDestroying() { position_ = Position(); }

void TrackBar::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  // The clamp uses the live position when a window exists. Calling HandleCreated again sends both
  // the range and the clamped position to that window.
  position_ = std::clamp(Position(), min_, max_);
  if (HandleAllocated()) HandleCreated();
}

int TrackBar::Position() const {
  if (HWND window = HandleIfAllocated()) return static_cast<int>(SendMessageW(window, TBM_GETPOS, 0, 0));
  return position_;
}

void TrackBar::SetPosition(int position) {
  position_ = std::clamp(position, min_, max_);
  if (HWND window = HandleIfAllocated()) SendMessageW(window, TBM_SETPOS, TRUE, position_);
}

std::optional<LRESULT> TrackBar::Reflected(UINT message, WPARAM, LPARAM) {
  if (message == WM_HSCROLL || message == WM_VSCROLL) {
    // Caching the position here keeps position_ current before OnChange runs.
    position_ = Position();
    if (OnChange) OnChange(*this);
    return 0;
  }
  // Replies to the static colour request with the parent's background brush, so the slider's
  // background matches its parent.
  if (message == WM_CTLCOLORSTATIC && Parent()) return reinterpret_cast<LRESULT>(Parent()->BackgroundBrush());
  return std::nullopt;
}

ProgressBar::ProgressBar(Component* owner) : WinControl(owner) { SetBounds(Scaled(Bounds{0, 0, 150, 17})); }

void ProgressBar::FillCreateParams(CreateParams& params) {
  params.className = PROGRESS_CLASSW;
  params.ownClass = false;
  if (smooth_) params.style |= PBS_SMOOTH;
}

void ProgressBar::HandleCreated() {
  WinControl::HandleCreated();
  HWND window = HandleIfAllocated();
  SendMessageW(window, PBM_SETRANGE32, static_cast<WPARAM>(min_), max_);
  SendMessageW(window, PBM_SETPOS, static_cast<WPARAM>(position_), 0);
  ApplyColors();
}

void ProgressBar::ApplyColors() {
  HWND window = HandleIfAllocated();
  if (!window) return;
  FollowStyleTheme(window);
  // If the active style covers client areas, the bar and its background take the style's ButtonHot
  // and Edit colours. Otherwise CLR_DEFAULT gives them back their default look.
  bool styled = StyledFor(seClient);
  const Style& style = Styles().Active();
  SendMessageW(window, PBM_SETBARCOLOR, 0, styled ? style.Get(StyleColor::ButtonHot) : CLR_DEFAULT);
  SendMessageW(window, PBM_SETBKCOLOR, 0, styled ? style.Get(StyleColor::Edit) : CLR_DEFAULT);
}

void ProgressBar::StyleChanged() {
  ApplyColors();
  WinControl::StyleChanged();
}

void ProgressBar::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  // The progress bar never moves by itself, so the cached position_ is clamped directly and
  // nothing is read back from the window.
  position_ = std::clamp(position_, min_, max_);
  if (HWND window = HandleIfAllocated()) SendMessageW(window, PBM_SETRANGE32, static_cast<WPARAM>(min_), max_);
}

void ProgressBar::SetPosition(int position) {
  position_ = std::clamp(position, min_, max_);
  if (HWND window = HandleIfAllocated()) SendMessageW(window, PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

// The spin edit is a container of our own holding a system edit and up-down
// arrows, so that its bounds are the whole control while the edit leaves room
// for the arrows.
SpinEdit::SpinEdit(Component* owner) : WinControl(owner) {
  SetColor(clWindow);
  SetBounds(Scaled(Bounds{0, 0, 121, 23}));
}

void SpinEdit::FillCreateParams(CreateParams& params) {
  params.className = L"QhSpinEdit";
  params.exStyle |= WS_EX_CONTROLPARENT;
}

void SpinEdit::HandleCreated() {
  HWND window = HandleIfAllocated();
  edit_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, StoredText().c_str(),
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0, window,
                          nullptr, GetModuleHandleW(nullptr), nullptr);
  arrows_ = CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_NOTHOUSANDS,
                            0, 0, 0, 0, window, nullptr, GetModuleHandleW(nullptr), nullptr);
  // With UDS_SETBUDDYINT, the arrows write each stepped number into the edit's text, which is
  // where Value later reads it.
  SendMessageW(arrows_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit_), 0);
  SendMessageW(arrows_, UDM_SETRANGE32, static_cast<WPARAM>(min_), max_);
  WinControl::HandleCreated();
  SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
  SetWindowTextW(edit_, StoredText().c_str());
  Layout();
}

// Keeps the edit's text in the stored text before the window goes away, because Text reads the
// edit while it exists and StoredText otherwise.
void SpinEdit::HandleDestroying() { StoreText(Text()); }

void SpinEdit::Layout() {
  if (!edit_) return;
  // The arrows take one vertical scroll bar width at the current DPI on the right, and the edit
  // takes the rest, never less than zero. For example, a client width of 121 with a 17-pixel
  // scroll bar gives an edit 104 wide and arrows at x 104.
  const int arrows = SystemMetric(SM_CXVSCROLL, Dpi());
  MoveWindow(edit_, 0, 0, std::max(ClientWidth() - arrows, 0), ClientHeight(), TRUE);
  MoveWindow(arrows_, std::max(ClientWidth() - arrows, 0), 0, arrows, ClientHeight(), TRUE);
}

std::wstring SpinEdit::Text() const {
  if (!edit_) return StoredText();
  int length = GetWindowTextLengthW(edit_);
  // Leaves room for the terminating null. The string is then cut to the count GetWindowTextW
  // returns, so a return of 0 leaves it empty.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(edit_, text.data(), length + 1)));
  return text;
}

int SpinEdit::Value() const {
  std::wstring text = Text();
  wchar_t* end = nullptr;
  long value = wcstol(text.c_str(), &end, 10);
  // Only text that wcstol consumes completely counts. "42" gives 42, while "42a", "" and "abc" all
  // give 0.
  return (end && *end == 0 && !text.empty()) ? static_cast<int>(value) : 0;
}

void SpinEdit::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  // Only the arrows receive the range. Text typed into the edit is not clamped to it.
  if (arrows_) SendMessageW(arrows_, UDM_SETRANGE32, static_cast<WPARAM>(min_), max_);
}

void SpinEdit::TextChanged() {
  if (edit_) SetWindowTextW(edit_, StoredText().c_str());
}

void SpinEdit::FontChanged() {
  if (edit_) SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), TRUE);
}

void SpinEdit::SetFocus() {
  // Focus goes to the inner edit. WM_SETFOCUS below forwards focus the same way when it reaches
  // the container from elsewhere.
  if (CanFocus() && Handle() && edit_) ::SetFocus(edit_);
}

LRESULT SpinEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      // Only colour requests from the inner edit get the style's edit text colour. All others fall
      // through to the base handling.
      if (reinterpret_cast<HWND>(lParam) == edit_)
        return AnswerControlColor(reinterpret_cast<HDC>(wParam), StyleColor::EditBoxTextNormal);
      break;
    case WM_SETFOCUS:
      if (edit_) ::SetFocus(edit_);
      return 0;
    default:
      break;
  }
  return WinControl::WindowProc(message, wParam, lParam);
}

}  // namespace qh::ui
