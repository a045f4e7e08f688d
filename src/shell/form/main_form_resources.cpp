#include "browser/component/browser.h"
#include "common/module_path.h"
#include "content/content_store.h"
#include "dialogs/dialog_service.h"
#include "shell/form/main_form.h"
#include "shell/form/main_form_globals.h"
#include "shell/form/main_form_internal.h"
#include "shell/services/resource_request_handler.h"

namespace qh {

namespace form_steps {

void ContentStoreLoad(TfrmMain& form) {
  form.FContentStore = std::make_unique<ContentStore>(ContentPassword);
  // The store reports a broken archive; start-up shows it and goes on with
  // what could be loaded.
  if (std::optional<ArchiveLoadFailure> failure = form.FContentStore->LoadZipFromExe(RunningExecutablePath()))
    Dialogs().ShowMessage(form.HandleIfAllocated(), failure->message, failure->caption, MB_OK | MB_ICONERROR);
  // A page writes into these (its storage, the engine's profile), and in
  // portable use they lie below the program's folder.
  const std::wstring pageWritable[] = {AppDataFolder, EdgeCacheFolder};
  form.FContentStore->LoadExternalEncryptedFiles(AppExeFolder, pageWritable);
  TWVBrowser* browser = form.WVBrowser1;
  form.FResourceAnswers = std::make_unique<ResourceRequestHandler>(
      *form.FContentStore, AppExeFolder, [browser] { return browser->CoreWebView2Environment(); });
}

}  // namespace form_steps

void TfrmMain::WVBrowser1WebResourceRequested(ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
  if (FResourceAnswers) FResourceAnswers->Handle(args);
}

}  // namespace qh
