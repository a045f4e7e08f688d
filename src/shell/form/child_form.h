#pragma once
#include <memory>
#include <string>

#include "ui/form.h"

struct ICoreWebView2;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2WebResourceRequestedEventArgs;

namespace qh {

class ResourceRequestHandler;
class TCoreWebView2Deferral;
class TCoreWebView2NewWindowRequestedEventArgs;
class TWVBrowser;
class TWVWindowParent;

// A pop-up window with a browser of its own that becomes the page's requested
// new window. It serves "file:///" from the main window's store and carries no
// bridge. The caller captions and shows it; it frees itself when closed (or
// goes with its owner).
class TChildForm : public ui::Form {
public:
  // Keeps the request and takes its deferral: the engine waits for the new
  // window until the pop-up's browser exists.
  TChildForm(ui::Component* owner, ICoreWebView2NewWindowRequestedEventArgs* args);
  ~TChildForm() override;

  void FormShow();
  void FormClose(ui::CloseAction& action);
  void WVBrowser1AfterCreated();
  void WVBrowser1InitializationError();
  void WVBrowser1DocumentTitleChanged();
  void WVBrowser1NewWindowRequested(ICoreWebView2NewWindowRequestedEventArgs* args);
  void WVBrowser1WebResourceRequested(ICoreWebView2WebResourceRequestedEventArgs* args);
  void WVBrowser1WindowCloseRequested();
  // Frees this pop-up's browser (a pending request ends without a window) and
  // hides it.
  void FreeBrowser();
  // The same for every pop-up there is: the main window's close frees their
  // browsers before its own.
  static void FreeAllBrowsers();

  TWVWindowParent* WVWindowParent1 = nullptr;
  TWVBrowser* WVBrowser1 = nullptr;
  std::unique_ptr<TCoreWebView2NewWindowRequestedEventArgs> FArgs;
  std::unique_ptr<TCoreWebView2Deferral> FDeferral;

private:
  void PlaceWindow();
  void ReleaseRequest();
  void CompleteRequestWithoutWindow();

  std::unique_ptr<ResourceRequestHandler> FResourceAnswers;
};

}  // namespace qh
