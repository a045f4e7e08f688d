#pragma once
#include "ui/win_control.h"

namespace qh::ui {

enum class ScrollBars { None, Horizontal, Vertical, Both };

// Single-line text field. Its text has no length limit beyond the system's own
// (the edit control's default of about 30,000 characters is lifted).
class Edit : public WinControl {
public:
  explicit Edit(Component* owner);

  std::wstring Text() const override { return WindowText(); }
  // 0 shows the text; any other character masks every character with it.
  wchar_t PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(wchar_t character);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool on);
  void SelectAll();
  // The selected text, empty when nothing is selected.
  std::wstring SelText() const;

  std::optional<LRESULT> Reflected(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
  void FillCreateParams(CreateParams& params) override;
  void HandleCreated() override;
  void HandleDestroying() override;
  virtual DWORD EditStyle() const { return ES_AUTOHSCROLL; }

private:
  wchar_t passwordChar_ = 0;
  bool readOnly_ = false;
};

// Multi-line text field.
class Memo : public Edit {
public:
  explicit Memo(Component* owner);

  ScrollBars GetScrollBars() const { return scrollBars_; }
  void SetScrollBars(ScrollBars bars) { scrollBars_ = bars; }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool on) { wordWrap_ = on; }
  // Appends one line (lines are ended by CR LF).
  void AppendLine(const std::wstring& line);
  int LineCount() const;
  void Clear();
  // Scrolls so that the last line is visible.
  void ScrollToEnd();

protected:
  DWORD EditStyle() const override;

private:
  ScrollBars scrollBars_ = ScrollBars::None;
  bool wordWrap_ = true;
};

}  // namespace qh::ui
