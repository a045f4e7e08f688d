// Writes the main page script and a reply built by the host's own code into a
// folder, for the script's test in Node.
#include <filesystem>
#include <fstream>
#include <string>

#include "bridge/bridge_call.h"
#include "bridge/escaping.h"
#include "shell/form/namespaces/namespace_list.h"
#include "shell/form/namespaces/web_api_script.h"
#include "common/json.h"
#include "common/text.h"
#include "dialogs/dialog_service.h"

namespace {

// What a caption holds that a reply must carry unchanged.
const std::wstring kTitle = std::wstring(L"He said \"hi\" \\ C:\\new\r\nline two\rthree\nfour ") + L'\0' + L" end \u20AC";

bool WriteFile(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

// An open dialog that always gives the two files whose names test the reply's
// quoting: a backslash and a single quote.
class TwoFiles final : public qh::DialogService {
public:
  int ShowMessage(HWND, std::wstring_view, std::wstring_view, UINT) override { return IDCANCEL; }
  qh::TaskDialogResult ShowTaskDialog(const qh::TaskDialogRequest&) override { return {}; }
  std::vector<std::wstring> OpenFiles(const qh::FileDialogRequest&) override {
    return {L"C:\\a\\x.txt", L"C:\\b\\y's.txt"};
  }
  std::optional<std::wstring> SaveFile(const qh::FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::wstring> SelectFolder(const qh::FolderDialogRequest&) override { return std::nullopt; }
  int ShowModal(qh::ui::Form&) override { return IDCANCEL; }
};

// The one statement the main window's bridge answers the message with.
std::wstring Answer(std::wstring_view message) {
  std::wstring statement;
  qh::bridge::DispatchWebMessage(message, qh::bridge::MainBridgeTables(), nullptr,
                                 [&](const std::wstring& text) { statement = text; });
  return statement;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  const std::wstring folder = std::wstring(argv[1]) + L"\\";
  qh::json::Value reply = qh::json::Value::Object();
  reply.Add("title", qh::json::Value::String(kTitle));
  // The callback's name is the page's; the harness puts it in place of CALLBACK.
  reply.Add("statement", qh::json::Value::String(qh::bridge::PlainReply(L"CALLBACK", qh::bridge::Quoted(kTitle))));
  TwoFiles twoFiles;
  qh::ScopedDialogService dialogs(twoFiles);
  reply.Add("multiSelect", qh::json::Value::String(
                               Answer(L"{\"type\":\"web.dialogs.openFile\",\"callbackId\":\"CALLBACK\",\"multiSelect\":true}")));
  reply.Add("tempFolder", qh::json::Value::String(Answer(L"web.directory.getTempDir")));
  const bool written = WriteFile(folder + L"web_api.js", qh::WideToUtf8(qh::bridge::GenerateWebAPIJavaScript())) &&
                       WriteFile(folder + L"reply.json", qh::json::Write(reply));
  return written ? 0 : 1;
}
