/*
 * Each override adds a line naming the dialog and its caption or title to `asked`, in call order.
 * It then returns what the matching handler answers when the test set one. Otherwise it returns a
 * default: the default button taken from the flags or request, no files, no path, or a cancelled
 * form.
 */
#include "support/answering_dialogs.h"

#include "ui/form.h"

namespace qh::test {

int AnsweringDialogs::ShowMessage(HWND, std::wstring_view text, std::wstring_view caption, UINT flags) {
  asked.push_back(L"MESSAGEBOX: " + std::wstring(caption) + L": " + std::wstring(text));
  return onMessage ? onMessage(text, caption, flags) : DefaultButtonOf(flags);
}

TaskDialogResult AnsweringDialogs::ShowTaskDialog(const TaskDialogRequest& request) {
  asked.push_back(L"TASKDIALOG: " + request.caption);
  return onTaskDialog ? onTaskDialog(request) : TaskDialogResult{DefaultButtonOf(request), false};
}

std::vector<std::wstring> AnsweringDialogs::OpenFiles(const FileDialogRequest& request) {
  asked.push_back(L"OPENDIALOG: " + request.title);
  return onOpenFiles ? onOpenFiles(request) : std::vector<std::wstring>{};
}

std::optional<std::wstring> AnsweringDialogs::SaveFile(const FileDialogRequest& request) {
  asked.push_back(L"SAVEDIALOG: " + request.title);
  return onSaveFile ? onSaveFile(request) : std::nullopt;
}

std::optional<std::wstring> AnsweringDialogs::SelectFolder(const FolderDialogRequest& request) {
  asked.push_back(L"FOLDERDIALOG: " + request.title);
  return onSelectFolder ? onSelectFolder(request) : std::nullopt;
}

int AnsweringDialogs::ShowModal(ui::Form& form) {
  asked.push_back(L"MODALFORM: " + form.Caption());
  // Without a handler the form's controls stay as they were and the form counts as cancelled.
  return onModalForm ? onModalForm(form) : ui::mrCancel;
}

}  // namespace qh::test
