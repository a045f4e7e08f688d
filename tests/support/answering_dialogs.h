#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/dialog_service.h"

namespace qh::test {

// Answers every dialog at once, without showing it, and writes down what was
// asked ("MESSAGEBOX: caption: text", "TASKDIALOG: caption", "OPENDIALOG: title",
// "SAVEDIALOG: title", "FOLDERDIALOG: title", "MODALFORM: caption"). A test sets
// the answers it needs; the others are the default button or a cancel.
class AnsweringDialogs final : public DialogService {
public:
  std::function<int(std::wstring_view text, std::wstring_view caption, UINT flags)> onMessage;
  std::function<TaskDialogResult(const TaskDialogRequest&)> onTaskDialog;
  std::function<std::vector<std::wstring>(const FileDialogRequest&)> onOpenFiles;
  std::function<std::optional<std::wstring>(const FileDialogRequest&)> onSaveFile;
  std::function<std::optional<std::wstring>(const FolderDialogRequest&)> onSelectFolder;
  // May fill the form's controls; returns the modal result.
  std::function<int(ui::Form&)> onModalForm;

  std::vector<std::wstring> asked;

  int ShowMessage(HWND owner, std::wstring_view text, std::wstring_view caption, UINT flags) override;
  TaskDialogResult ShowTaskDialog(const TaskDialogRequest& request) override;
  std::vector<std::wstring> OpenFiles(const FileDialogRequest& request) override;
  std::optional<std::wstring> SaveFile(const FileDialogRequest& request) override;
  std::optional<std::wstring> SelectFolder(const FolderDialogRequest& request) override;
  int ShowModal(ui::Form& form) override;

private:
  ScopedDialogService installed_{*this};
};

}  // namespace qh::test
