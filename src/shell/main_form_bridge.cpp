#include "browser/wv_browser.h"
#include "shell/main_form.h"
#include "startup/project_record.h"

namespace qh {
namespace {

// Each line ended by CR LF, as the engine runs it at every document's creation.
std::wstring JoinLines(const std::wstring& text) {
  std::wstring joined;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    joined.append(text, start, end - start).append(L"\r\n");
    if (end < text.size() && text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ++end;
    start = end + 1;
  }
  return joined;
}

}  // namespace

std::wstring TfrmMain::DocumentScript() const {
  std::wstring script;
  if (!Project().FJavaScript.empty()) script += JoinLines(Project().FJavaScript);
  return script;
}

void TfrmMain::WVBrowser1WebMessageReceived(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*) {}

}  // namespace qh
