#include "shell/form/namespaces/web_api_script.h"
#include "browser/wrappers/event_args.h"
#include "shell/form/main_form.h"
#include "shell/form/request_queue.h"
#include "startup/project_record.h"

namespace qh {
namespace {

// Each line ended by CR LF, as the engine runs it at every document's creation.
std::wstring EndLinesWithCrLf(const std::wstring& text) {
  std::wstring joined;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    joined.append(text, start, end - start).append(L"\r\n");
    if (end + 1 < text.size() && text[end] == L'\r' && text[end + 1] == L'\n') ++end;
    start = end + 1;
  }
  return joined;
}

}  // namespace

// The bridge's script first, so the project's own script finds `window.web`.
std::wstring TfrmMain::DocumentScript() const {
  std::wstring script = EndLinesWithCrLf(bridge::GenerateWebAPIJavaScript());
  if (!Project().FJavaScript.empty()) script += Project().FJavaScript + L"\r\n";
  return script;
}

void TfrmMain::WVBrowser1WebMessageReceived(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
  if (!args) return;
  std::wstring message;
  try {
    message = TCoreWebView2WebMessageReceivedEventArgs(args).WebMessageAsString();
  } catch (...) {
    return;
  }
  // Only copied here: the request runs from the window's own queue once the
  // ones before it have replied, never inside the engine's event.
  try {
    FRequests->Push({std::move(message)});
  } catch (...) {
    // Nothing crosses the engine's event.
  }
}

}  // namespace qh
