#include "dialogs/dialog_service.h"

#include <array>

#include "common/log.h"
#include "common/text.h"
#include "ui/button.h"
#include "ui/form.h"

namespace qh {
namespace {

// A whole program started by a test cannot have its dialogs answered in-process.
// When QH_TEST_DIALOGS is set, each one is written to the debug log and answered
// with its default, so no run ever waits for a person. A dialog whose log line
// holds the text of QH_TEST_DIALOGS_HOLD is shown for real instead and stays
// until something ends it: a test of what ends dialogs from outside.
class LoggingDialogService final : public DialogService {
public:
  LoggingDialogService() : hold_(GetEnvironmentText(L"QH_TEST_DIALOGS_HOLD")), real_(CreateWin32DialogService()) {}

  int ShowMessage(HWND owner, std::wstring_view text, std::wstring_view caption, UINT flags) override {
    if (Held(L"MESSAGEBOX: " + std::wstring(caption) + L": " + std::wstring(text)))
      return real_->ShowMessage(owner, text, caption, flags);
    return DefaultButtonOf(flags);
  }

  TaskDialogResult ShowTaskDialog(const TaskDialogRequest& request) override {
    if (Held(L"TASKDIALOG: " + request.caption + L": " + request.heading + L": " + request.content))
      return real_->ShowTaskDialog(request);
    return {DefaultButtonOf(request), false};
  }

  std::vector<std::wstring> OpenFiles(const FileDialogRequest& request) override {
    if (Held(L"OPENDIALOG: " + request.title)) return real_->OpenFiles(request);
    return {};
  }

  std::optional<std::wstring> SaveFile(const FileDialogRequest& request) override {
    if (Held(L"SAVEDIALOG: " + request.title)) return real_->SaveFile(request);
    return std::nullopt;
  }

  std::optional<std::wstring> SelectFolder(const FolderDialogRequest& request) override {
    if (Held(L"FOLDERDIALOG: " + request.title)) return real_->SelectFolder(request);
    return std::nullopt;
  }

  int ShowModal(ui::Form& form) override {
    if (Held(L"MODALFORM: " + form.Caption())) return real_->ShowModal(form);
    ui::Button* button = form.DefaultButton();
    return button && button->ModalResult() ? button->ModalResult() : ui::mrCancel;
  }

private:
  // Logs the dialog; true when it is one to show for real.
  bool Held(const std::wstring& line) const {
    DebugLog(line);
    return !hold_.empty() && line.find(hold_) != std::wstring::npos;
  }

  std::wstring hold_;
  std::unique_ptr<DialogService> real_;
};

DialogService*& Current() {
  static std::unique_ptr<DialogService> win32 = CreateWin32DialogService();
  static std::unique_ptr<DialogService> logging = CreateLoggingDialogService();
  static DialogService* current =
      GetEnvironmentText(L"QH_TEST_DIALOGS").empty() ? win32.get() : logging.get();
  return current;
}

}  // namespace

DialogService& Dialogs() { return *Current(); }

ScopedDialogService::ScopedDialogService(DialogService& replacement) : previous_(Current()) {
  Current() = &replacement;
}

ScopedDialogService::~ScopedDialogService() { Current() = previous_; }

std::unique_ptr<DialogService> CreateLoggingDialogService() {
  return std::make_unique<LoggingDialogService>();
}

int DefaultButtonOf(UINT flags) {
  // Buttons of each MB_ type in their order on the box.
  static const std::array<std::array<int, 3>, 7> kButtons = {{
      {IDOK, 0, 0},                     // MB_OK
      {IDOK, IDCANCEL, 0},              // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},     // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},          // MB_YESNOCANCEL
      {IDYES, IDNO, 0},                 // MB_YESNO
      {IDRETRY, IDCANCEL, 0},           // MB_RETRYCANCEL
      {IDCANCEL, IDTRYAGAIN, IDCONTINUE}  // MB_CANCELTRYCONTINUE
  }};
  UINT type = flags & MB_TYPEMASK;
  if (type >= kButtons.size()) return IDOK;
  UINT index = (flags & MB_DEFMASK) >> 8;
  const auto& buttons = kButtons[type];
  if (index >= buttons.size() || buttons[index] == 0) index = 0;
  return buttons[index];
}

int DefaultButtonOf(const TaskDialogRequest& request) {
  if (request.defaultButton) return request.defaultButton;
  if (!request.customButtons.empty()) return request.customButtons.front().id;
  // Common buttons in the order the dialog shows them.
  static const std::pair<TASKDIALOG_COMMON_BUTTON_FLAGS, int> kCommon[] = {
      {TDCBF_OK_BUTTON, IDOK},         {TDCBF_YES_BUTTON, IDYES},     {TDCBF_NO_BUTTON, IDNO},
      {TDCBF_CANCEL_BUTTON, IDCANCEL}, {TDCBF_RETRY_BUTTON, IDRETRY}, {TDCBF_CLOSE_BUTTON, IDCLOSE}};
  for (const auto& [flag, id] : kCommon)
    if (request.commonButtons & flag) return id;
  return IDOK;
}

}  // namespace qh
