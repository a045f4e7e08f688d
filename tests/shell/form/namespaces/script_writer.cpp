// Writes the main page script and a reply built by the host's own code into a
// folder, for the script's test in Node.
#include <windows.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "bridge/bridge_call.h"
#include "bridge/dispatcher.h"
#include "bridge/escaping.h"
#include "shell/form/namespaces/namespace_list.h"
#include "shell/form/namespaces/storage_folder.h"
#include "shell/form/namespaces/web_api_script.h"
#include "common/json.h"
#include "common/text.h"
#include "content/content_store.h"
#include "dialogs/dialog_service.h"

namespace {

// What a caption holds that a reply must carry unchanged.
const std::wstring kTitle = std::wstring(L"He said \"hi\" \\ C:\\new\r\nline two\rthree\nfour ") + L'\0' + L" end \u20AC";

bool WriteFile(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

// Names a share or a removable disk may hold, each of which once ended the
// reply's literal early or ran as script in the page.
const std::vector<std::wstring> kNames = {
    L"C:\\share\\q\"]);document.title=\"owned\";x=([\"q.txt",
    L"C:\\share\\back\\slash\\",
    L"C:\\share\\cr\rname.txt",
    L"C:\\share\\lf\nname.txt",
    L"C:\\share\\line\u2028sep\u2029.txt",
    L"C:\\share\\it's');x=('.txt",
};

// Names the system allows on its own disks, listed by the real operation.
const std::vector<std::wstring> kDiskNames = {L"it's.txt", L"line\u2028sep.txt", L"q\u00e9 \u20ac.txt"};

// An open dialog that gives `chosen`: by default two files whose names test the
// reply's quoting, a backslash and a single quote.
class TwoFiles final : public qh::DialogService {
public:
  std::vector<std::wstring> chosen = {L"C:\\a\\x.txt", L"C:\\b\\y's.txt"};
  int ShowMessage(HWND, std::wstring_view, std::wstring_view, UINT) override { return IDCANCEL; }
  qh::TaskDialogResult ShowTaskDialog(const qh::TaskDialogRequest&) override { return {}; }
  std::vector<std::wstring> OpenFiles(const qh::FileDialogRequest&) override { return chosen; }
  std::optional<std::wstring> SaveFile(const qh::FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::wstring> SelectFolder(const qh::FolderDialogRequest&) override { return std::nullopt; }
  int ShowModal(qh::ui::Form&) override { return IDCANCEL; }
};

// The one statement the main window's bridge answers the message with, as it
// comes from the application's own index.html.
std::wstring Answer(std::wstring_view message) {
  static qh::ContentStore pages;
  pages.Store(L"index.html", "<p>home</p>");
  const qh::PageTrust trust(&pages, L"index.html");
  auto statement = std::make_shared<std::wstring>();
  auto finished = std::make_shared<bool>(false);
  qh::bridge::DispatchWebMessage({std::wstring(message), L"file:///index.html"}, trust,
                                 qh::bridge::MainBridgeTables(), nullptr,
                                 [statement](const std::wstring& text) { *statement = text; },
                                 [finished] { *finished = true; });
  // Listings and other long work answer from a worker, through the window's queue.
  const ULONGLONG deadline = GetTickCount64() + 60000;
  while (!*finished && GetTickCount64() < deadline) {
    MSG queued;
    while (PeekMessageW(&queued, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&queued);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return *statement;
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

  // File-system and system texts, each with the reply its operation's code writes.
  qh::json::Value names = qh::json::Value::Array();
  for (const std::wstring& name : kNames) names.Push(qh::json::Value::String(name));
  reply.Add("names", std::move(names));
  reply.Add("listing", qh::json::Value::String(qh::bridge::PlainReply(L"CALLBACK", qh::bridge::QuotedArray(kNames))));
  twoFiles.chosen = kNames;
  reply.Add("multiSelectNames",
            qh::json::Value::String(Answer(
                L"{\"type\":\"web.dialogs.openFile\",\"callbackId\":\"CALLBACK\",\"multiSelect\":true}")));
  {
    const qh::bridge::ScopedStorageDataFolder dataFolder(kNames.front());
    reply.Add("dataFolder", qh::json::Value::String(Answer(L"web.directory.getAppDataDir")));
    reply.Add("storageFolder",
              qh::json::Value::String(Answer(L"{\"type\":\"web.storage.getDir\",\"callbackId\":\"CALLBACK\"}")));
  }
  // A name with half a surrogate pair, listed as the listing's code writes it,
  // and the host's answer to the request the page's script then writes for it.
  const std::wstring loneName = std::wstring(L"C:\\share\\lone") + wchar_t{0xD800} + L".txt";
  reply.Add("loneListing", qh::json::Value::String(qh::bridge::PlainReply(L"CALLBACK", qh::bridge::QuotedArray({loneName}))));
  const std::wstring loneRequest =
      L"{\"type\":\"web.files.readTextFile\",\"callbackId\":\"CALLBACK\",\"filePath\":\"C:\\\\share\\\\lone\\ud800.txt\"}";
  reply.Add("loneRequest", qh::json::Value::String(loneRequest));
  reply.Add("loneRead", qh::json::Value::String(Answer(loneRequest)));

  const std::wstring listed = folder + L"listed";
  qh::json::Value diskNames = qh::json::Value::Array();
  bool made = CreateDirectoryW(listed.c_str(), nullptr);
  for (const std::wstring& name : kDiskNames) {
    made = made && WriteFile(listed + L"\\" + name, "x");
    diskNames.Push(qh::json::Value::String(listed + L"\\" + name));
  }
  if (!made) return 1;
  reply.Add("diskNames", std::move(diskNames));
  qh::json::Value listRequest = qh::json::Value::Object();
  listRequest.Add("type", qh::json::Value::String(std::string("web.directory.listFiles")));
  listRequest.Add("callbackId", qh::json::Value::String(std::string("CALLBACK")));
  listRequest.Add("dirPath", qh::json::Value::String(listed));
  reply.Add("diskListing", qh::json::Value::String(Answer(qh::Utf8ToWide(qh::json::Write(listRequest)))));
  const bool written = WriteFile(folder + L"web_api.js", qh::WideToUtf8(qh::bridge::GenerateWebAPIJavaScript())) &&
                       WriteFile(folder + L"reply.json", qh::json::Write(reply));
  return written ? 0 : 1;
}
