/*
 * Implements the dialog service with plain Win32 and shell calls. Task dialogs go through
 * TaskDialogIndirect, looked up once at run time, and fall back to a message box when it is
 * absent. Open and save dialogs run GetOpenFileNameW or GetSaveFileNameW through
 * AskUntilChoiceFits, which receives, for each showing, whether a choice was made, the buffer was
 * too small, or the user cancelled. Folder picking uses the shell's IFileOpenDialog in folder
 * mode, and forms are shown modally by their own ShowModal.
 */
#include <windows.h>
#include <commctrl.h>
#include <cderr.h>
#include <commdlg.h>
#include <shobjidl.h>

#include "common/com_ptr.h"
#include "common/failure.h"
#include "common/log.h"
#include "dialogs/dialog_service.h"
#include "dialogs/file_dialog_buffer.h"
#include "dialogs/file_dialog_text.h"
#include "ui/form.h"

namespace qh {
namespace {

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Looked up at run time: without version 6 of the common controls the program
// still starts, and the task dialog falls back to a message box.
TaskDialogIndirectFunction TaskDialogEntry() {
  // The function-local static runs the lookup once, on the first call, and the library is never
  // freed, so the address stays valid for the rest of the run; it is null when the export cannot
  // be found.
  static auto entry = reinterpret_cast<TaskDialogIndirectFunction>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"comctl32.dll"), "TaskDialogIndirect")));
  return entry;
}

// TaskDialogIcon::None, and any value not listed, gives null, which shows no main icon.
PCWSTR IconOf(TaskDialogIcon icon) {
  switch (icon) {
    case TaskDialogIcon::Information: return TD_INFORMATION_ICON;
    case TaskDialogIcon::Warning: return TD_WARNING_ICON;
    case TaskDialogIcon::Error: return TD_ERROR_ICON;
    case TaskDialogIcon::Shield: return TD_SHIELD_ICON;
    case TaskDialogIcon::None: break;
  }
  return nullptr;
}

// Called by the common controls for every notification; noexcept together with the try block keeps
// a throwing link handler from unwinding into that code.
HRESULT CALLBACK TaskDialogEvents(HWND, UINT notification, WPARAM, LPARAM lParam, LONG_PTR data) noexcept {
  // data is the lpCallbackData set in ShowTaskDialog, the address of the request; it stays valid
  // because the dialog is modal and this callback runs only while that call is still inside
  // TaskDialogIndirect.
  const auto* request = reinterpret_cast<const TaskDialogRequest*>(data);
  if (notification == TDN_HYPERLINK_CLICKED && request->onHyperlink) {
    try {
      // For a link click, lParam carries the clicked link's href text.
      request->onHyperlink(reinterpret_cast<const wchar_t*>(lParam));
    } catch (...) {
      DebugLog(L"TaskDialog: the link handler failed: " + DescribeCurrentException());
    }
  }
  return S_OK;
}

class Win32DialogService final : public DialogService {
public:
  int ShowMessage(HWND owner, std::wstring_view text, std::wstring_view caption, UINT flags) override {
    return MessageBoxW(owner, std::wstring(text).c_str(), std::wstring(caption).c_str(), flags);
  }

  TaskDialogResult ShowTaskDialog(const TaskDialogRequest& request) override {
    auto entry = TaskDialogEntry();
    if (!entry) {
      // The fallback keeps only the heading, joined to the content by a blank line, and the
      // caption; icon, footer, custom buttons and the verification box are dropped, and the result
      // is IDOK or IDCANCEL with the box unchecked.
      std::wstring text = request.heading.empty() ? request.content : request.heading + L"\n\n" + request.content;
      return {ShowMessage(request.owner, text, request.caption, MB_OKCANCEL), false};
    }
    std::vector<TASKDIALOG_BUTTON> buttons;
    // The button table points into the request's own strings, which outlive the dialog because the
    // request is held for the whole call.
    for (const TaskDialogButton& button : request.customButtons) buttons.push_back({button.id, button.text.c_str()});
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.hwndParent = request.owner;
    // Command links are asked for only when there are custom buttons to draw as links.
    config.dwFlags = (request.allowCancel ? TDF_ALLOW_DIALOG_CANCELLATION : 0) |
                     (request.onHyperlink ? TDF_ENABLE_HYPERLINKS : 0) |
                     (request.commandLinks && !buttons.empty() ? TDF_USE_COMMAND_LINKS : 0);
    config.dwCommonButtons = request.commonButtons;
    config.pszWindowTitle = request.caption.c_str();
    config.pszMainIcon = IconOf(request.icon);
    // Empty strings are passed as null so the dialog leaves out that part entirely instead of
    // drawing an empty one.
    config.pszMainInstruction = request.heading.empty() ? nullptr : request.heading.c_str();
    config.pszContent = request.content.empty() ? nullptr : request.content.c_str();
    config.pszFooter = request.footer.empty() ? nullptr : request.footer.c_str();
    config.pszVerificationText = request.verificationText.empty() ? nullptr : request.verificationText.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.empty() ? nullptr : buttons.data();
    config.nDefaultButton = request.defaultButton;
    config.pfCallback = TaskDialogEvents;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(&request);
    TaskDialogResult result;
    BOOL checked = FALSE;
    // A failed call is reported the same way as a cancel with the box unchecked; the selected
    // radio button is not asked for.
    if (FAILED(entry(&config, &result.button, nullptr, &checked))) return {IDCANCEL, false};
    result.verificationChecked = checked != FALSE;
    return result;
  }

  std::vector<std::wstring> OpenFiles(const FileDialogRequest& request) override {
    // A multi-selection returns a folder followed by every chosen name in one buffer, hence the
    // far larger size.
    std::vector<wchar_t> buffer(request.multiSelect ? 65536 : MAX_PATH * 4, L'\0');
    if (!AskUntilChoiceFits(buffer, request.fileName, Asking(request, false))) return {};
    if (!request.multiSelect) return {buffer.data()};
    // With OFN_EXPLORER and multi-select, the buffer holds NUL-separated parts ending in an empty
    // one, which SplitSelection turns into paths.
    return SplitSelection(buffer.data());
  }

  // A fixed buffer answered a longer chosen path as a cancel, and cut a long
  // suggested name.
  std::optional<std::wstring> SaveFile(const FileDialogRequest& request) override {
    std::vector<wchar_t> buffer(MAX_PATH * 4, L'\0');
    if (!AskUntilChoiceFits(buffer, request.fileName, Asking(request, true))) return std::nullopt;
    return std::wstring(buffer.data());
  }

  std::optional<std::wstring> SelectFolder(const FolderDialogRequest& request) override {
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(dialog.put()))))
      return std::nullopt;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // The current options are read first so that the dialog's defaults are kept; forcing the file
    // system ensures the chosen item has the file-system path that GetDisplayName is asked for
    // below.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
    if (!request.title.empty()) dialog->SetTitle(request.title.c_str());
    // A cancel by the user also comes back as a failed HRESULT, so it gives no folder just like an
    // error does.
    if (FAILED(dialog->Show(request.owner))) return std::nullopt;
    ComPtr<IShellItem> item;
    if (FAILED(dialog->GetResult(item.put()))) return std::nullopt;
    PWSTR path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
    std::wstring folder(path);
    // The path is copied into the returned string before the shell's allocation is freed.
    CoTaskMemFree(path);
    return folder;
  }

  int ShowModal(ui::Form& form) override { return form.ShowModal(); }

private:
  // One showing of the dialog for AskUntilChoiceFits.
  static std::function<FileDialogAnswer(std::vector<wchar_t>&)> Asking(const FileDialogRequest& request, bool save) {
    // The lambda holds the request by reference, so it is valid only while the request is alive,
    // which holds for the calls in OpenFiles and SaveFile.
    return [&request, save](std::vector<wchar_t>& into) {
      if (RunFileDialog(request, into, save)) return FileDialogAnswer::Chosen;
      // After a failed dialog, CommDlgExtendedError tells a too-small buffer apart from a plain
      // cancel or any other error, which are both reported as Cancelled.
      return CommDlgExtendedError() == FNERR_BUFFERTOOSMALL ? FileDialogAnswer::BufferTooSmall
                                                            : FileDialogAnswer::Cancelled;
    };
  }

  // The buffer already holds the suggested name.
  static bool RunFileDialog(const FileDialogRequest& request, std::vector<wchar_t>& buffer, bool save) {
    // With no filter given, one "All Files" entry is used.
    std::wstring filter = FilterToList(request.filter.empty() ? L"All Files|*.*" : request.filter);
    std::wstring extension = request.defaultExt;
    // The default extension is given without its dot, so a leading dot is removed.
    if (!extension.empty() && extension.front() == L'.') extension.erase(0, 1);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = request.owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = static_cast<DWORD>(request.filterIndex);
    dialog.lpstrFile = buffer.data();
    // nMaxFile counts characters, which is the vector's size since it holds wchar_t.
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrTitle = request.title.empty() ? nullptr : request.title.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // OFN_NOCHANGEDIR stops the dialog from leaving the process's current directory at the folder
    // browsed to.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    if (request.pathMustExist) dialog.Flags |= OFN_PATHMUSTEXIST;
    if (save && request.overwritePrompt) dialog.Flags |= OFN_OVERWRITEPROMPT;
    if (!save && request.multiSelect) dialog.Flags |= OFN_ALLOWMULTISELECT;
    return (save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog)) != FALSE;
  }
};

}  // namespace

// The only way to obtain this service; the class itself is hidden in an anonymous namespace.
std::unique_ptr<DialogService> CreateWin32DialogService() { return std::make_unique<Win32DialogService>(); }

}  // namespace qh
