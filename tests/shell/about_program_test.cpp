#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "startup/project_ids.h"
#include "support/app_user_state.h"
#include "support/child_process.h"
#include "support/fake_runtime.h"
#include "support/packaged_app.h"
#include "support/scratch.h"
#include "support/standin_run.h"

namespace qh {
namespace {

using namespace std::chrono_literals;

// A 2 x 2 blue bitmap file.
std::string TinyBitmap() {
  // The file header holds the total size 14 + 40 + 16 = 70 bytes and the pixel offset 14 + 40 =
  // 54.
  std::string bytes = "BM";
  auto put32 = [&](uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  auto put16 = [&](uint16_t value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
  };
  put32(14 + 40 + 16), put32(0), put32(14 + 40);
  // The 40-byte info header gives a width and height of 2, 24 bits per pixel, no compression and
  // 16 bytes of pixel data.
  put32(40), put32(2), put32(2), put16(1), put16(24), put32(0), put32(16), put32(2835), put32(2835), put32(0),
      put32(0);
  // Each row holds two 3-byte pixels padded to 8 bytes, a multiple of four, which makes 2 × 8 = 16
  // bytes.
  for (int row = 0; row < 2; ++row) bytes += std::string("\xFF\x00\x00\xFF\x00\x00\x00\x00", 8);
  return bytes;
}

// The real program, packaged, on the stand-in engine: the page asks for the
// about box, then closes the window.
TEST(AboutProgramTest, PageMessageShowsTheAboutBoxAfterItsPictureMessages) {
  test::FakeRuntime runtime;
  test::ScratchFolder folder;
  test::ScopedAppUserState state(NewGuidString());
  std::string json = test::ProjectJson(
      "About test", state.guid(),
      R"("version":"2.5.0","ui":{"aboutBrandImage":"art\\logo.png","aboutBackImg":"back.bmp"},)");
  // The back image is stored under the "abtbackimg-" prefix and the brand image not at all, so
  // only the brand image fails to load.
  test::TestApplication app{json, {{L"index.html", "<p>home</p>"}, {L"abtbackimg-back.bmp", TinyBitmap()}}, {}};
  auto program = test::PackTestApplication(folder.path() / L"package", L"about.exe", app);
  // The close is posted only after the page has seen the answer to its title request.
  test::WritePageScript(folder.path(), R"page([{"match": "index.html", "steps": [
    {"post": "UserMain.DisplayAbout"},
    {"post": "{\"type\":\"web.window.getTitle\",\"callbackId\":\"cb1\"}"},
    {"waitScript": "window.cb1(", "timeoutMs": 10000},
    {"post": "web.app.close"}
  ]}])page");
  test::ChildProcess child(program, {}, test::StandinProgramEnvironment(folder.path()));
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.WaitForExit(30s), std::optional<unsigned long>(0));

  std::vector<std::wstring> dialogs;
  std::wstring log = test::ProgramLog(folder.path());
  // Splits the log into lines and drops a carriage return left by CRLF endings.
  for (size_t start = 0; start < log.size();) {
    size_t end = log.find(L'\n', start);
    std::wstring line = log.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (line.starts_with(L"MESSAGEBOX:") || line.starts_with(L"MODALFORM:")) dialogs.push_back(line);
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  // On failure the whole log is printed, to show which dialog was missing or extra.
  ASSERT_EQ(dialogs.size(), 2u) << WideToUtf8(log);
  EXPECT_NE(dialogs[0].find(L"Failed to load image from VFS. Check if abtbrand-logo.png exists in the zip archive."),
            std::wstring::npos);
  // The form's line carries the project name and its version.
  EXPECT_EQ(dialogs[1], L"MODALFORM: About test 2.5.0");
}

}  // namespace
}  // namespace qh
