#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "common/json.h"
#include "common/text.h"
#include "startup/project_ids.h"
#include "support/app_user_state.h"
#include "support/child_process.h"
#include "support/fake_runtime.h"
#include "support/http_test_server.h"
#include "support/packaged_app.h"
#include "support/page_steps.h"
#include "support/scratch.h"

namespace qh {
namespace {

using namespace std::chrono_literals;

// Encodes text as a JSON string literal, so a server URL can be spliced into request JSON with its
// characters escaped.
std::string JsonString(const std::wstring& text) { return json::Write(json::Value::String(text)); }

// The packaged program on the stand-in, its page posting file, folder and
// download requests as JSON text; what the host ran in the page is read back
// from the engine's record.
TEST(BridgeProgramTest, APackagedAppUsesFilesFoldersAndDownloads) {
  test::FakeRuntime runtime;
  test::ScratchFolder folder;
  // The one served resource has the seven-byte body "fetched", which is the size that both
  // download replies are expected to report.
  test::HttpTestServer server({{"/data.txt", {200, "OK", "text/plain", "fetched"}}});
  ASSERT_TRUE(server.started());
  // A fresh GUID names the application's user state for this run and is written into the project
  // JSON below.
  test::ScopedAppUserState state(NewGuidString());
  const std::string json = R"({"project":{"appTitle":"Bridge test","guid":")" + WideToUtf8(state.guid()) +
                           R"(","homePage":"index.html","requireInternet":false}})";
  // The package holds the home page and assets/note.txt, the source that the extractFile request
  // copies.
  test::TestApplication app{json, {{L"index.html", "<p>home</p>"}, {L"assets/note.txt", "stored note"}}, {}};
  const std::filesystem::path program = test::PackTestApplication(folder.path() / L"package", L"program.exe", app);
  // Relative paths in the requests, written with either separator, land under this folder, as the
  // checks on out below show.
  const std::filesystem::path exeFolder = program.parent_path();

  // Because each post waits for its callback before the next, the requests run strictly in order,
  // and web.app.close comes last to end the program.
  std::string steps = "[";
  steps += test::PostStep(
      R"({"type":"web.files.writeTextFile","callbackId":"w","filePath":"out\\a.txt","contents":"hi"})");
  steps += test::WaitScriptStep("window.w(");
  steps += test::PostStep(R"({"type":"web.files.readTextFile","callbackId":"r","filePath":"out/a.txt"})");
  steps += test::WaitScriptStep("window.r(");
  steps += test::PostStep(R"({"type":"web.files.extractFile","callbackId":"x","sourceFile":"assets/note.txt",)"
                          R"("targetFile":"out/note.txt"})");
  steps += test::WaitScriptStep("window.x(");
  steps += test::PostStep(R"({"type":"web.directory.listFiles","callbackId":"l","dirPath":"out","fileMask":"*.txt"})");
  steps += test::WaitScriptStep("window.l(");
  steps += test::PostStep(R"({"type":"web.files.downloadFromUrl","callbackId":"d","url":)" +
                          JsonString(server.Url("/data.txt")) + R"(,"filePath":"out\\d.txt"})");
  steps += test::WaitScriptStep("window.d(");
  steps += test::PostStep(
      R"({"type":"web.files.downloadBatch","callbackId":"b","progressCallbackId":"p","downloads":[{"url":)" +
      JsonString(server.Url("/data.txt")) + R"(,"filePath":"out\\batch\\b.txt"}]})");
  steps += test::WaitScriptStep("window.b(");
  steps += test::PostStep(R"({"type":"web.dialogs.message","callbackId":"m","title":"Asked","buttons":"okcancel"})");
  steps += test::WaitScriptStep("window.m(");
  steps += R"({"post": "web.app.close"}])";
  // The steps apply to the page whose address matches index.html.
  const std::string page = R"([{"match": "index.html", "steps": )" + steps + "}]";
  std::ofstream(folder.path() / L"page.json", std::ios::binary) << page;

  test::ChildProcess child(program, {},
                           {{L"QH_TEST_DIALOGS", L"1"},
                            {L"LOCALAPPDATA", folder.str()},
                            {L"QUILLHAVEN_STANDIN_RECORD", (folder.path() / L"record.jsonl").wstring()},
                            {L"QUILLHAVEN_STANDIN_SCRIPT", (folder.path() / L"page.json").wstring()}});
  ASSERT_TRUE(child.started());
  // Expects exit code 0 within 30 seconds; a timeout gives an empty optional, which fails the
  // comparison.
  EXPECT_EQ(child.WaitForExit(30s), std::optional<unsigned long>(0));

  std::vector<std::wstring> executed;
  std::ifstream record(folder.path() / L"record.jsonl");
  // Each record line is one JSON object; only lines with event "script" and a text member are
  // kept, and lines that fail to parse are skipped.
  for (std::string line; std::getline(record, line);) {
    const auto value = json::Parse(line);
    if (value && value->Find("event") && value->Find("event")->Text() == "script" && value->Find("text"))
      executed.push_back(value->Find("text")->WideText());
  }
  // Doubles each backslash, as a path appears inside a JSON string in the listing reply.
  auto escaped = [](const std::filesystem::path& path) {
    std::wstring text;
    for (wchar_t c : path.wstring()) text += c == L'\\' ? std::wstring(L"\\\\") : std::wstring(1, c);
    return text;
  };
  const std::filesystem::path out = exeFolder / L"out";
  // Each expected statement only has to appear somewhere in the log, in any order and among other
  // scripts; the progress call reports item 1 of 1.
  for (const std::wstring& expected : {
           std::wstring(L"window.w(true);"),
           std::wstring(L"window.r(\"hi\");"),
           std::wstring(L"window.x({success: true});"),
           std::wstring(L"window.d({success: true, filePath: \"out\\\\d.txt\", size: 7, contentType: \"text/plain\"});"),
           std::wstring(L"if (window.p) window.p(1, 1, {filename: \"b.txt\", success: true});"),
           std::wstring(L"window.b([{\"success\":true,\"filePath\":\"out\\\\batch\\\\b.txt\",\"size\":7,"
                        L"\"contentType\":\"text/plain\"}]);"),
           std::wstring(L"window.m(JSON.stringify({\"button\":\"ok\",\"checked\":false}));"),
       }) {
    EXPECT_NE(std::find(executed.begin(), executed.end(), expected), executed.end()) << WideToUtf8(expected);
  }
  // The listing, in the order the system enumerates.
  const auto listing = std::find_if(executed.begin(), executed.end(),
                                    [](const std::wstring& text) { return text.starts_with(L"window.l(["); });
  ASSERT_NE(listing, executed.end());
  EXPECT_NE(listing->find(L"\"" + escaped(out / L"a.txt") + L"\""), std::wstring::npos) << WideToUtf8(*listing);
  EXPECT_NE(listing->find(L"\"" + escaped(out / L"note.txt") + L"\""), std::wstring::npos) << WideToUtf8(*listing);
  // The listing ran before either download, so out held only a.txt and note.txt; a single comma
  // therefore means exactly those two entries.
  EXPECT_EQ(std::count(listing->begin(), listing->end(), L','), 1);
  // The extracted file must hold the packaged asset's bytes, and the batch download must have
  // created out\batch and written the served body there.
  std::ifstream note(out / L"note.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(note), {}), "stored note");
  std::ifstream batch(out / L"batch" / L"b.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(batch), {}), "fetched");
}

}  // namespace
}  // namespace qh
