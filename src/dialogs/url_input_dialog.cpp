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
  form->SetBounds(form->Scaled(ui::Bounds{0, 0, 450, 150}));
  form->SetPlacement(ui::Placement::ScreenCenter);
  form->Handle();  // the client size below is the window's
  // Designed at 96 DPI, placed at the form's.
  auto at = [&form](int designSize) { return form->Scaled(designSize); };
  const int clientWidth = form->ClientWidth();
  const int clientHeight = form->ClientHeight();

  auto* label = new ui::Label(form.get());
  label->SetName(L"lblPrompt");
  label->SetParent(form.get());
  label->SetLeft(at(16));
  label->SetTop(at(16));
  label->SetCaption(prompt);

  // The form's window exists, so each control's window is made as it is placed:
  // the tab order is the edit, OK, then Cancel.
  auto* edit = new ui::Edit(form.get());
  edit->SetName(L"edtUrl");
  edit->SetParent(form.get());
  edit->SetBounds(at(16), at(40), clientWidth - at(32), at(21));
  edit->SetText(address);
  edit->SetTabStop(true);

  auto* ok = new ui::Button(form.get());
  ok->SetName(L"btnOK");
  ok->SetParent(form.get());
  ok->SetBounds(clientWidth - at(180), clientHeight - at(40), at(75), at(25));
  ok->SetCaption(L"OK");
  ok->SetDefault(true);
  ok->SetModalResult(ui::mrOk);
  ok->SetTabStop(true);

  auto* cancel = new ui::Button(form.get());
  cancel->SetName(L"btnCancel");
  cancel->SetParent(form.get());
  cancel->SetBounds(clientWidth - at(95), clientHeight - at(40), at(75), at(25));
  cancel->SetCaption(L"Cancel");
  cancel->SetCancel(true);
  cancel->SetModalResult(ui::mrCancel);
  cancel->SetTabStop(true);

  if (Dialogs().ShowModal(*form) != ui::mrOk) return false;
  address = edit->Text();
  return true;
}

}  // namespace qh
