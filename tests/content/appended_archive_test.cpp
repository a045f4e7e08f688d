/*
 * Runs ExtractAppendedZipToStream over synthetic executables written to a scratch folder, each
 * altered in at most one header field, and checks both its answer and a line it logs. The bytes
 * after the end of the sections' raw data are the overlay; headers that cannot be read, or
 * sections that end past the file, give no overlay and a log line naming why.
 */
#include <gtest/gtest.h>

#include <functional>

#include "content/appended_archive.h"
#include "support/log_capture.h"
#include "support/package_builder.h"
#include "support/scratch.h"

namespace qh {
namespace {

using test::Poke16;
using test::Poke32;

// Starts with a zip local file header signature, so the logged first four bytes read 50 4B 03 04.
const std::string kOverlay = "PK\x03\x04 then the rest of an archive";

// file builds each case's bytes when run; overlay is the exact tail expected in AppendedData, and
// logged is a text that some captured line must contain.
struct Case {
  const char* what;
  std::function<std::string()> file;
  std::optional<std::string> overlay;  // nothing: no appended data
  const wchar_t* logged;
};

// The image is altered before the tail is appended, so a field poked here changes the headers and
// never the overlay's bytes.
std::string ExeWith(const std::function<void(std::string&)>& falsify, const std::string& tail = kOverlay) {
  std::string exe = test::SyntheticExe();
  falsify(exe);
  return exe + tail;
}

TEST(AppendedArchiveTest, FindsTheOverlayOrRefusesCleanly) {
  const Case cases[] = {
      {"appended archive", [] { return ExeWith([](std::string&) {}); }, kOverlay,
       L"First 4 bytes of overlay: 50 4B 03 04"},
      {"nothing appended", [] { return test::SyntheticExe(); }, std::nullopt, L"No overlay data found"},
      {"overlay of two bytes", [] { return ExeWith([](std::string&) {}, "\xAB\xCD"); }, "\xAB\xCD",
       L"First 4 bytes of overlay: AB CD"},
      {"not a PE file", [] { return std::string("just some text, long enough to hold a DOS header......"
                                                "................"); },
       std::nullopt, L"Invalid DOS signature"},
      {"empty file", [] { return std::string(); }, std::nullopt, L"Invalid DOS signature"},
      {"only the signature", [] { return std::string("MZ"); }, std::nullopt, L"Invalid DOS signature"},
      {"PE offset past the end",
       [] { return ExeWith([](std::string& exe) { Poke32(exe, test::kPeOffsetField, 0x7FFFFFF0); }); },
       std::nullopt, L"Invalid PE signature"},
      {"negative PE offset",
       [] { return ExeWith([](std::string& exe) { Poke32(exe, test::kPeOffsetField, 0x80000000); }); },
       std::nullopt, L"Invalid PE signature"},
      {"PE offset at the last bytes",
       [] {
         std::string exe = ExeWith([](std::string&) {});
         // The PE offset points two bytes before the end, so the four-byte signature would run off
         // the file.
         Poke32(exe, test::kPeOffsetField, static_cast<uint32_t>(exe.size() - 2));
         return exe;
       },
       std::nullopt, L"Invalid PE signature"},
      {"section table past the end",
       [] { return ExeWith([](std::string& exe) { Poke16(exe, test::kSectionCountField, 0xFFFF); }); },
       std::nullopt, L"Section table lies outside the file"},
      {"optional header past the end",
       [] { return ExeWith([](std::string& exe) { Poke16(exe, test::kOptionalSizeField, 0xFFFF); }); },
       std::nullopt, L"Section table lies outside the file"},
      // Summed in 32 bits this section would end at 0xF0 and the whole file
      // would pass for an archive.
      {"section end wraps around 32 bits",
       [] {
         return ExeWith([](std::string& exe) {
           Poke32(exe, test::kFirstSection + test::kSectionRawPointer, 0xFFFFFFF0);
           // In 64 bits the pointer plus 0x100 is 0x1000000F0, past the file, so no bytes are left
           // over.
           Poke32(exe, test::kFirstSection + test::kSectionRawSize, 0x100);
         });
       },
       std::nullopt, L"No overlay data found"},
      {"image larger than the file",
       [] { return ExeWith([](std::string& exe) { Poke32(exe, test::kFirstSection + test::kSectionRawSize, 1 << 20); }); },
       std::nullopt, L"Overlay size: -"},
  };
  test::ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring path = folder.Write(L"app.exe", c.file()).wstring();
    test::LogCapture log;
    AppendedData data;
    // found must be true only for cases with an expected overlay, and then data holds exactly the
    // bytes after the image.
    bool found = ExtractAppendedZipToStream(path, data);
    EXPECT_EQ(found, c.overlay.has_value());
    if (c.overlay) {
      EXPECT_EQ(data.bytes(), *c.overlay);
    }
    EXPECT_TRUE(log.Contains(c.logged)) << "missing: " << testing::PrintToString(std::wstring(c.logged));
  }
}

// With zero sections no section ends anywhere, so the whole file, headers included, comes back as
// the overlay.
TEST(AppendedArchiveTest, AnImageWithoutSectionsIsAllOverlay) {
  std::string exe = test::SyntheticExe();
  Poke16(exe, test::kSectionCountField, 0);
  test::ScratchFolder folder;
  AppendedData data;
  ASSERT_TRUE(ExtractAppendedZipToStream(folder.Write(L"app.exe", exe).wstring(), data));
  EXPECT_EQ(data.bytes(), exe);
}

TEST(AppendedArchiveTest, AMissingFileIsNoArchive) {
  test::ScratchFolder folder;
  test::LogCapture log;
  AppendedData data;
  EXPECT_FALSE(ExtractAppendedZipToStream((folder.path() / L"none.exe").wstring(), data));
  // back() is the last captured line, so the missing-file message must be the final thing logged.
  EXPECT_EQ(log.Lines().back(), L"ExtractAppendedZipToStream: File does not exist");
}

}  // namespace
}  // namespace qh
