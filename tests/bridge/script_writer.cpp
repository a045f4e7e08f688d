// Writes the main page script and a reply built by the host's own code into a
// folder, for the script's test in Node.
#include <filesystem>
#include <fstream>
#include <string>

#include "bridge/bridge_call.h"
#include "bridge/escaping.h"
#include "bridge/web_api_script.h"
#include "common/json.h"
#include "common/text.h"

namespace {

// What a caption holds that a reply must carry unchanged.
const std::wstring kTitle = std::wstring(L"He said \"hi\" \\ C:\\new\r\nline two\rthree\nfour ") + L'\0' + L" end \u20AC";

bool WriteFile(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  const std::wstring folder = std::wstring(argv[1]) + L"\\";
  qh::json::Value reply = qh::json::Value::Object();
  reply.Add("title", qh::json::Value::String(kTitle));
  // The callback's name is the page's; the harness puts it in place of CALLBACK.
  reply.Add("statement", qh::json::Value::String(qh::bridge::PlainReply(L"CALLBACK", qh::bridge::Quoted(kTitle))));
  const bool written = WriteFile(folder + L"web_api.js", qh::WideToUtf8(qh::bridge::GenerateWebAPIJavaScript())) &&
                       WriteFile(folder + L"reply.json", qh::json::Write(reply));
  return written ? 0 : 1;
}
