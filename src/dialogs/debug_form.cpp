/*
 * Keeps one log window per process, made on first use: DebugFormLog stamps each line with the
 * local time, appends it to a read-only memo and shows the window again when it is hidden. Every
 * entry point reaches the window through Instance, and the window lives until FreeDebugForm resets
 * it.
 */
#include "dialogs/debug_form.h"

#include <cstdio>
#include <memory>

#include "dialogs/dialog_service.h"
#include "ui/application.h"
#include "ui/clipboard.h"
#include "ui/shortcut.h"

namespace qh {
namespace {

std::unique_ptr<TDebugForm>& Instance() {
  // The holder is made on the heap and never destroyed, so no static destructor touches the form
  // at exit; only FreeDebugForm frees it.
  static std::unique_ptr<TDebugForm>* instance = new std::unique_ptr<TDebugForm>();
  return *instance;
}

std::wstring TimeStamp() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  // hh:mm:ss.mmm is 12 characters plus the terminator, for example 09:05:03.042, well within 16.
  wchar_t text[16];
  swprintf(text, std::size(text), L"%02u:%02u:%02u.%03u", now.wHour, now.wMinute, now.wSecond,
           now.wMilliseconds);
  return text;
}

}  // namespace

TDebugForm::TDebugForm() : Form(nullptr) {
  SetCaption(L"Debug Output");
  SetPlacement(ui::Placement::ScreenCenter);
  SetBounds(Left(), Top(), Scaled(600), Scaled(400));
  // Key preview lets FormKeyDown see Esc and Ctrl+A before the focused memo does.
  SetKeyPreview(true);
  OnKeyDown = [this](ui::Control&, WORD& key, unsigned shift) { FormKeyDown(key, shift); };

  Memo = new ui::Memo(this);
  Memo->SetParent(this);
  Memo->SetAlign(ui::Align::Client);
  Memo->SetScrollBars(ui::ScrollBars::Both);
  ui::Font font(L"Courier New", -12);
  font.SetSize(9);
  Memo->SetFont(font);
  Memo->SetReadOnly(true);
  Memo->SetWordWrap(false);

  PopupMenu = new ui::PopupMenu(this);
  Memo->SetPopupMenu(PopupMenu);
  CopySelectedItem = AddItem(L"Copy Selected", L"Ctrl+C", &TDebugForm::CopySelectedItemClick);
  CopyAllItem = AddItem(L"Copy All", L"Ctrl+Shift+A", &TDebugForm::CopyAllItemClick);
  Separator1 = AddItem(L"-", nullptr, nullptr);
  ClearItem = AddItem(L"Clear", nullptr, &TDebugForm::ClearItemClick);
  CloseItem = AddItem(L"Close", L"Esc", &TDebugForm::CloseItemClick);
}

ui::MenuItem* TDebugForm::AddItem(const wchar_t* caption, const wchar_t* shortcut,
                                  void (TDebugForm::*click)()) {
  auto* item = new ui::MenuItem(this, caption);
  // A null shortcut or handler, as for the separator, leaves that part unset.
  if (shortcut) item->SetShortCut(ui::TextToShortCut(shortcut));
  if (click) item->OnClick = [this, click](ui::MenuItem&) { (this->*click)(); };
  PopupMenu->Items().Add(*item);
  return item;
}

void TDebugForm::Tell(const wchar_t* text) {
  // The notice goes through the dialog service, so under test it is logged and answered instead of
  // waiting for a person.
  Dialogs().ShowMessage(HandleIfAllocated(), text, ui::App().Title(), MB_OK);
}

void TDebugForm::CopySelectedItemClick() {
  std::wstring selected = Memo->SelText();
  if (selected.empty()) {
    Tell(L"No text selected");
    return;
  }
  ui::SetClipboardText(selected, HandleIfAllocated());
}

void TDebugForm::CopyAllItemClick() {
  if (Memo->LineCount() == 0) {
    Tell(L"No text to copy");
    return;
  }
  // Every line ended by CR LF, the last one too.
  ui::SetClipboardText(Memo->Text() + L"\r\n", HandleIfAllocated());
}

void TDebugForm::ClearItemClick() { Memo->Clear(); }

void TDebugForm::CloseItemClick() { Close(); }

void TDebugForm::FormKeyDown(WORD& key, unsigned shift) {
  if (key == VK_ESCAPE) {
    Close();
    key = 0;
  } else if (key == 'A' && (shift & ui::ssCtrl) && !(shift & ui::ssShift)) {
    // Reached only without Shift, because Ctrl+Shift+A belongs to Copy All; zeroing the key keeps
    // the memo from also acting on it.
    Memo->SelectAll();
    key = 0;
  }
}

void EnsureDebugForm() {
  if (!Instance()) Instance() = std::make_unique<TDebugForm>();
}

void ShowDebugForm() {
  EnsureDebugForm();
  Instance()->Show();
}

void DebugFormLog(const std::wstring& text) {
  EnsureDebugForm();
  TDebugForm& form = *Instance();
  form.Memo->AppendLine(TimeStamp() + L" - " + text);
  form.Memo->ScrollToEnd();
  // A hidden window is shown again by the next logged line.
  if (!form.Visible()) ShowDebugForm();
}

TDebugForm* DebugForm() { return Instance().get(); }

// After the reset, the next log call builds a fresh, empty window.
void FreeDebugForm() { Instance().reset(); }

}  // namespace qh
