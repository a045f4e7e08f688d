#include "dialogs/dialog_service.h"

#include <array>

#include "common/log.h"
#include "common/text.h"

namespace qh {
namespace {

class Win32DialogService final : public DialogService {
public:
  int ShowMessage(HWND owner, std::wstring_view text, std::wstring_view caption,
                  UINT flags) override {
    return MessageBoxW(owner, std::wstring(text).c_str(), std::wstring(caption).c_str(), flags);
  }
};

// A whole program started by a test cannot have its boxes answered in-process.
// When QH_TEST_DIALOGS is set, each box is written to the debug log and answered
// with its default button, so no run ever waits for a person.
class LoggingDialogService final : public DialogService {
public:
  int ShowMessage(HWND, std::wstring_view text, std::wstring_view caption, UINT flags) override {
    DebugLog(L"MESSAGEBOX: " + std::wstring(caption) + L": " + std::wstring(text));
    return DefaultButtonOf(flags);
  }
};

DialogService*& Current() {
  static Win32DialogService win32;
  static LoggingDialogService logging;
  static DialogService* current =
      GetEnvironmentText(L"QH_TEST_DIALOGS").empty() ? static_cast<DialogService*>(&win32)
                                                       : &logging;
  return current;
}

}  // namespace

DialogService& Dialogs() { return *Current(); }

ScopedDialogService::ScopedDialogService(DialogService& replacement) : previous_(Current()) {
  Current() = &replacement;
}

ScopedDialogService::~ScopedDialogService() { Current() = previous_; }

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

}  // namespace qh
