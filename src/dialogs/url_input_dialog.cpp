#include "dialogs/url_input_dialog.h"

#include <memory>

#include "dialogs/dialog_service.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/label.h"

namespace qh {

bool ShowUrlInputDialog(std::wstring& address, const std::wstring& caption, const std::wstring& prompt,
                        ui::Form* owner) {
  // Owned by the window that opens it, so that window stays disabled while the
  // dialog shows and cannot open a second one.
  auto form = std::make_unique<ui::Form>(owner);
  form->SetBorderStyle(ui::BorderStyle::Dialog);
  form->SetCaption(caption);
  form->SetBounds(0, 0, 450, 150);
  form->SetPlacement(ui::Placement::ScreenCenter);
  form->Handle();  // the client size below is the window's
  const int clientWidth = form->ClientWidth();
  const int clientHeight = form->ClientHeight();

  auto* label = new ui::Label(form.get());
  label->SetName(L"lblPrompt");
  label->SetParent(form.get());
  label->SetLeft(16);
  label->SetTop(16);
  label->SetCaption(prompt);

  // The form's window exists, so each control's window is made as it is placed:
  // the tab order is the edit, OK, then Cancel.
  auto* edit = new ui::Edit(form.get());
  edit->SetName(L"edtUrl");
  edit->SetParent(form.get());
  edit->SetBounds(16, 40, clientWidth - 32, 21);
  edit->SetText(address);
  edit->SetTabStop(true);

  auto* ok = new ui::Button(form.get());
  ok->SetName(L"btnOK");
  ok->SetParent(form.get());
  ok->SetBounds(clientWidth - 180, clientHeight - 40, 75, 25);
  ok->SetCaption(L"OK");
  ok->SetDefault(true);
  ok->SetModalResult(ui::mrOk);
  ok->SetTabStop(true);

  auto* cancel = new ui::Button(form.get());
  cancel->SetName(L"btnCancel");
  cancel->SetParent(form.get());
  cancel->SetBounds(clientWidth - 95, clientHeight - 40, 75, 25);
  cancel->SetCaption(L"Cancel");
  cancel->SetCancel(true);
  cancel->SetModalResult(ui::mrCancel);
  cancel->SetTabStop(true);


  if (Dialogs().ShowModal(*form) != ui::mrOk) return false;
  address = edit->Text();
  return true;
}

}  // namespace qh
