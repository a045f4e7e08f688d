#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qh {

namespace ui {
class Form;
}

enum class TaskDialogIcon { None, Information, Warning, Error, Shield };

struct TaskDialogButton {
  int id;
  std::wstring text;
};

struct TaskDialogRequest {
  HWND owner = nullptr;
  std::wstring caption;
  std::wstring heading;
  std::wstring content;
  std::wstring footer;
  // A verification check box is shown when this is not empty.
  std::wstring verificationText;
  TaskDialogIcon icon = TaskDialogIcon::None;
  TASKDIALOG_COMMON_BUTTON_FLAGS commonButtons = TDCBF_OK_BUTTON;
  std::vector<TaskDialogButton> customButtons;
  bool commandLinks = false;
  // 0 leaves the dialog's own choice.
  int defaultButton = 0;
  bool allowCancel = true;
  // Anchors in the content are active when this is set; it gets their address.
  std::function<void(const std::wstring& address)> onHyperlink;
};

struct TaskDialogResult {
  int button = IDCANCEL;
  bool verificationChecked = false;
  bool operator==(const TaskDialogResult&) const = default;
};

struct FileDialogRequest {
  HWND owner = nullptr;
  std::wstring title;
  std::wstring fileName;
  // Description and pattern pairs, all separated by "|": "Text|*.txt|All Files|*.*".
  std::wstring filter;
  int filterIndex = 1;
  // Added to a name typed without extension (no dot).
  std::wstring defaultExt;
  bool multiSelect = false;     // open dialogs
  bool overwritePrompt = true;  // save dialogs
  bool pathMustExist = false;
};

struct FolderDialogRequest {
  HWND owner = nullptr;
  std::wstring title;
};

// Every modal dialog goes through this service: message boxes, task dialogs,
// file and folder dialogs and our own modal forms, so that a test can answer
// them instead of a person. The default is the Win32 implementation.
class DialogService {
public:
  virtual ~DialogService() = default;
  // Returns the button id (IDOK, IDYES, ...), as MessageBoxW does.
  virtual int ShowMessage(HWND owner, std::wstring_view text, std::wstring_view caption,
                          UINT flags) = 0;
  virtual TaskDialogResult ShowTaskDialog(const TaskDialogRequest& request) = 0;
  // The chosen files; empty when cancelled.
  virtual std::vector<std::wstring> OpenFiles(const FileDialogRequest& request) = 0;
  virtual std::optional<std::wstring> SaveFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::wstring> SelectFolder(const FolderDialogRequest& request) = 0;
  // Shows one of our forms modally; its modal result.
  virtual int ShowModal(ui::Form& form) = 0;
};

DialogService& Dialogs();

// Installs a replacement for as long as the object lives (tests).
class ScopedDialogService {
public:
  explicit ScopedDialogService(DialogService& replacement);
  ~ScopedDialogService();
  ScopedDialogService(const ScopedDialogService&) = delete;
  ScopedDialogService& operator=(const ScopedDialogService&) = delete;

private:
  DialogService* previous_;
};

// What a whole program started by a test uses (QH_TEST_DIALOGS): every dialog is
// written to the debug log and answered at once, the way Enter would answer it;
// file and folder dialogs are cancelled. Those whose log line holds the text of
// QH_TEST_DIALOGS_HOLD are shown for real and stay open.
std::unique_ptr<DialogService> CreateLoggingDialogService();
std::unique_ptr<DialogService> CreateWin32DialogService();

// The button a message box of these flags would take if Enter were pressed.
int DefaultButtonOf(UINT flags);
// The same for a task dialog.
int DefaultButtonOf(const TaskDialogRequest& request);

}  // namespace qh
