#pragma once
#include <string>

#include "ui/edit.h"
#include "ui/form.h"
#include "ui/menu.h"

namespace qh {

// The on-screen log of the process: time-stamped lines in a read-only memo with
// a menu to copy or clear them. One per process, made on first use.
class TDebugForm : public ui::Form {
public:
  TDebugForm();

  ui::Memo* Memo;
  ui::PopupMenu* PopupMenu;
  ui::MenuItem* CopySelectedItem;
  ui::MenuItem* CopyAllItem;
  ui::MenuItem* Separator1;
  ui::MenuItem* ClearItem;
  ui::MenuItem* CloseItem;

  void CopySelectedItemClick();
  void CopyAllItemClick();
  void ClearItemClick();
  void CloseItemClick();
  void FormKeyDown(WORD& key, unsigned shift);

private:
  ui::MenuItem* AddItem(const wchar_t* caption, const wchar_t* shortcut, void (TDebugForm::*click)());
  void Tell(const wchar_t* text);
};

void EnsureDebugForm();
void ShowDebugForm();
// Appends "hh:nn:ss.zzz - text" and shows the window when it is hidden.
void DebugFormLog(const std::wstring& text);
// The window of the process, or nullptr before the first use.
TDebugForm* DebugForm();
// Frees the window when the application ends (not from a static destructor:
// by then the window layer may be gone).
void FreeDebugForm();

}  // namespace qh
