/*
 * Edit and Memo wrap the system edit window. Create parameters come from the fields, and the
 * password character and read-only flag are kept in fields as well, so they reach the window both
 * when it is created and when they change while it exists. Before the window goes, its text is
 * copied into the stored text. Memo adds multi-line styles, appending, line counting and
 * scrolling.
 */
#include "ui/edit.h"

#include <commctrl.h>

#include "ui/button.h"
#include "ui/style_manager.h"

namespace qh::ui {

Edit::Edit(Component* owner) : WinControl(owner) {
  SetTabStop(true);
  SetColor(clWindow);
  // The default size of 121 by 23 is a design size, scaled to this control's DPI.
  SetBounds(Scaled(Bounds{0, 0, 121, 23}));
}

void Edit::FillCreateParams(CreateParams& params) {
  params.className = WC_EDITW;
  // The system's edit class is used as it is, not a class of our own.
  params.ownClass = false;
  params.style |= EditStyle();
  if (readOnly_) params.style |= ES_READONLY;
  params.exStyle |= WS_EX_CLIENTEDGE;
}

void Edit::HandleCreated() {
  HWND window = HandleIfAllocated();
  // A limit of 0 lifts the edit control's default text limit to its maximum.
  SendMessageW(window, EM_SETLIMITTEXT, 0, 0);
  // Applied at creation only when a password character is set.
  if (passwordChar_) SendMessageW(window, EM_SETPASSWORDCHAR, passwordChar_, 0);
  WinControl::HandleCreated();
}

// Keeps the window's text in the stored text, so what was typed is still there once the window is
// gone.
void Edit::HandleDestroying() { StoreText(WindowText()); }

void Edit::SetPasswordChar(wchar_t character) {
  passwordChar_ = character;
  if (HWND window = HandleIfAllocated()) {
    SendMessageW(window, EM_SETPASSWORDCHAR, character, 0);
    // Repaints so the text shows with the new character.
    InvalidateRect(window, nullptr, TRUE);
  }
}

void Edit::SetReadOnly(bool on) {
  readOnly_ = on;
  if (HWND window = HandleIfAllocated()) SendMessageW(window, EM_SETREADONLY, on, 0);
}

void Edit::SelectAll() {
  if (HWND window = Handle()) SendMessageW(window, EM_SETSEL, 0, -1);
}

std::wstring Edit::SelText() const {
  HWND window = HandleIfAllocated();
  if (!window) return L"";
  DWORD start = 0, end = 0;
  SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  std::wstring text = WindowText();
  // Returns an empty string for an empty selection or one that reaches past the text.
  if (start >= end || end > text.size()) return L"";
  return text.substr(start, end - start);
}

std::optional<LRESULT> Edit::Reflected(UINT message, WPARAM wParam, LPARAM) {
  // A read-only edit asks with WM_CTLCOLORSTATIC.
  if (message != WM_CTLCOLOREDIT && message != WM_CTLCOLORSTATIC) return std::nullopt;
  return AnswerControlColor(reinterpret_cast<HDC>(wParam),
                            Enabled() ? StyleColor::EditBoxTextNormal : StyleColor::EditBoxTextDisabled);
}

Memo::Memo(Component* owner) : Edit(owner) { SetBounds(Scaled(Bounds{0, 0, 185, 89})); }

DWORD Memo::EditStyle() const {
  DWORD style = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
  // Without word wrap, long lines scroll sideways instead.
  if (!wordWrap_) style |= ES_AUTOHSCROLL;
  if (scrollBars_ == ScrollBars::Vertical || scrollBars_ == ScrollBars::Both) style |= WS_VSCROLL;
  if (scrollBars_ == ScrollBars::Horizontal || scrollBars_ == ScrollBars::Both) style |= WS_HSCROLL;
  return style;
}

void Memo::AppendLine(const std::wstring& line) {
  HWND window = Handle();
  int length = GetWindowTextLengthW(window);
  // The line break goes in only when there is text already: appending "b" to "a" gives "a\r\nb".
  std::wstring text = (length > 0 ? L"\r\n" : L"") + line;
  // An empty selection at the end makes EM_REPLACESEL an insertion there.
  SendMessageW(window, EM_SETSEL, length, length);
  SendMessageW(window, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

int Memo::LineCount() const {
  HWND window = HandleIfAllocated();
  if (!window) return 0;
  // An empty control counts as 0 lines, though EM_GETLINECOUNT would report 1.
  if (GetWindowTextLengthW(window) == 0) return 0;
  return static_cast<int>(SendMessageW(window, EM_GETLINECOUNT, 0, 0));
}

void Memo::Clear() { SetText(L""); }

void Memo::ScrollToEnd() {
  // Scrolling down by the number of lines brings the last line into view.
  if (HWND window = HandleIfAllocated()) SendMessageW(window, EM_LINESCROLL, 0, LineCount());
}

}  // namespace qh::ui
