#pragma once
#include "ui/form.h"

namespace qh {

namespace ui {
class Button;
class Image;
class Label;
class Panel;
}  // namespace ui

// The public page the runtime is downloaded from.
inline constexpr const wchar_t* kWebView2DownloadPage =
    L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/";

// Shown at start when no browser runtime is installed: Download opens the
// runtime's download page and ends with OK; Cancel and the close button end
// with Cancel. Shown through the dialog service.
class TWebView2InstallForm : public ui::Form {
public:
  explicit TWebView2InstallForm(ui::Component* owner);

  // The main window puts its language's texts into the two labels.
  ui::Panel* pnlMain;
  ui::Image* imgWarning;
  ui::Label* lblMessage;
  ui::Label* lblDownloadInfo;
  ui::Button* btnDownload;
  ui::Button* btnCancel;

  void btnDownloadClick(ui::Control& sender);
  void btnCancelClick(ui::Control& sender);

private:
  void FormCreate();
};

}  // namespace qh
