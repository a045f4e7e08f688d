#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

namespace qh {

// Every modal message box goes through this service, so that a test can answer
// it instead of a person. The default is the Win32 message box.
class DialogService {
public:
  virtual ~DialogService() = default;
  // Returns the button id (IDOK, IDYES, ...), as MessageBoxW does.
  virtual int ShowMessage(HWND owner, std::wstring_view text, std::wstring_view caption,
                          UINT flags) = 0;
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

// The button a message box of these flags would take if Enter were pressed.
int DefaultButtonOf(UINT flags);

}  // namespace qh
