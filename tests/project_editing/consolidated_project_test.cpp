/*
 * Tests the project file model. TProjectData reads and writes a JSON document holding fileVersion,
 * a free-form "project" object and a fileManagement block listing TProjectFileEntry records. Loads
 * are checked partly through lines captured by test::LogCapture, which name the path read, the
 * encoding chosen, the members dropped and any exception; failures come back as false rather than
 * escaping. Saves must round-trip to identical bytes and must leave an existing file intact when
 * they fail. Further tests cover adding, finding and removing entries by path, change detection
 * against file metadata, and the ISO 8601 text used for dates.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "common/json.h"
#include "common/text_file.h"
#include "project_editing/consolidated_project.h"
#include "support/failure_of.h"
#include "support/log_capture.h"
#include "support/scratch.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

// Each captured line is compared in full. A line that only begins with the text does not match.
bool HasLine(const test::LogCapture& log, std::wstring_view line) {
  for (const std::wstring& written : log.Lines())
    if (written == line) return true;
  return false;
}

// Written by hand: odd letter case and unknown enumeration texts, members left
// out, the redundant members a packaging tool once wrote, duplicate and unknown
// "project" members, a 64-bit size and a zero date-time.
constexpr const char* kHandWritten = R"({
  "fileVersion": "3.0",
  "project": {"appTitle": "D\u00e9mo", "projectRoot": "C:\\old", "custom": [1, {"x": null}],
              "appTitle": "second", "outputExeFile": "x.exe"},
  "fileManagement": {
    "created": "2024-02-29T23:59:58.123Z", "modified": "2024-03-01T08:00:00+02:00",
    "version": "2.5", "author": "Ann", "projectName": "demo", "outputPath": "C:\\out",
    "files": [
      {"relativePath": "img\\logo.png", "fullPath": "C:\\old\\img\\logo.png", "inclusionType": "EXCLUDED",
       "storageType": "External", "compressionType": "ultra", "fileSize": 9223372036854775807,
       "modified": "1899-12-30T00:00:00.000Z", "checksum": "abc", "encrypted": true},
      {"relativePath": "a.txt", "enabled": false, "isVirtualFolder": true, "inclusionType": "Conditional"}
    ]
  }
})";

// In kHandWritten, both duplicate appTitle members are kept in order and the unknown "custom"
// member survives. projectRoot and outputExeFile are dropped with a log line. Enumeration texts
// match whatever their case ("EXCLUDED" gives fitExcluded), while the unknown "ultra" falls back
// to ctNormal. The +02:00 time keeps its wall clock 08:00 but is labelled Z. 1899-12-30 midnight
// reads as 0. Members left out take defaults: enabled is true on the logo, and encrypted is false
// on a.txt.
TEST(ConsolidatedProjectTest, ReadsAHandWrittenFile) {
  test::ScratchFolder scratch;
  fs::path file = scratch.Write(L"demo.web", kHandWritten);
  test::LogCapture log;
  TProjectData data;
  ASSERT_TRUE(data.LoadFromFile(file.wstring()));
  EXPECT_EQ(data.FFileVersion, L"3.0");
  std::vector<std::string> names;
  for (const json::Member& member : data.FProject.Members()) names.push_back(member.name);
  EXPECT_EQ(names, (std::vector<std::string>{"appTitle", "custom", "appTitle"}));
  const TFileManagementData& management = data.FFileManagement;
  EXPECT_EQ(FormatIsoDateTime(management.FCreated), L"2024-02-29T23:59:58.123Z");
  EXPECT_EQ(FormatIsoDateTime(management.FModified), L"2024-03-01T08:00:00.000Z");  // the wall-clock time named
  EXPECT_EQ(management.FVersion, L"2.5");
  EXPECT_EQ(management.FAuthor, L"Ann");
  EXPECT_EQ(management.FProjectName, L"demo");
  ASSERT_EQ(management.FFiles.size(), 2u);
  const TProjectFileEntry& logo = *management.FFiles[0];
  EXPECT_EQ(logo.FRelativePath, L"img\\logo.png");
  EXPECT_EQ(logo.FInclusionType, TFileInclusionType::fitExcluded);
  EXPECT_EQ(logo.FStorageType, TFileStorageType::fstExternal);
  EXPECT_EQ(logo.FCompressionType, TCompressionType::ctNormal);
  EXPECT_EQ(logo.FFileSize, INT64_MAX);
  EXPECT_EQ(logo.FModified, 0);
  EXPECT_EQ(logo.FChecksum, L"abc");
  EXPECT_TRUE(logo.FEnabled);
  EXPECT_TRUE(logo.FEncrypted);
  // The logo entry is encrypted and not a virtual folder, so its archive path gains the ".qhvx"
  // suffix. The display name is the last part of the relative path.
  EXPECT_EQ(logo.GetArchivePath(), L"img\\logo.png.qhvx");
  EXPECT_EQ(logo.GetDisplayName(), L"logo.png");
  const TProjectFileEntry& text = *management.FFiles[1];
  EXPECT_FALSE(text.FEnabled);
  EXPECT_FALSE(text.FEncrypted);
  EXPECT_TRUE(text.IsVirtual());
  EXPECT_EQ(text.FInclusionType, TFileInclusionType::fitConditional);
  for (const wchar_t* line : {
           L"TProjectData.LoadFromFile: Reading raw file data from disk: ",
           L"TProjectData.FromJSON: Ignoring redundant projectRoot property: C:\\old",
           L"TProjectData.FromJSON: Ignoring redundant outputExeFile property: x.exe",
           L"TFileManagementData.FromJSON: Ignoring redundant outputPath property: C:\\out",
           L"TProjectFileEntry.FromJSON: Ignoring redundant fullPath property: C:\\old\\img\\logo.png",
           L"TProjectData.LoadFromFile: SUCCESS with UTF-8 encoding",
       }) {
    std::wstring expected = line;
    // The first expected line ends with the path that was read, so the scratch file's full path is
    // appended before matching.
    if (expected.ends_with(L"disk: ")) expected += file.wstring();
    EXPECT_TRUE(HasLine(log, expected)) << testing::PrintToString(expected);
  }
}

// A projectRoot added after loading is still absent from the bytes, so the writer drops it as the
// reader does. The saved text has no byte-order mark and indents by four spaces. The é is written
// as raw UTF-8, not an escape. The 64-bit size appears as a whole number, and a zero date is
// written as 1899-12-30 text. Saving a reloaded copy must reproduce the first file byte for byte.
TEST(ConsolidatedProjectTest, SaveLoadSaveGivesTheSameBytes) {
  test::ScratchFolder scratch;
  TProjectData data;
  ASSERT_TRUE(data.LoadFromFile(scratch.Write(L"in.web", kHandWritten).wstring()));
  data.FProject.Add("projectRoot", json::Value::String(std::string("never written")));
  std::wstring first = (scratch.path() / L"first.web").wstring();
  std::wstring second = (scratch.path() / L"second.web").wstring();
  ASSERT_TRUE(data.SaveToFile(first));
  TProjectData again;
  ASSERT_TRUE(again.LoadFromFile(first));
  ASSERT_TRUE(again.SaveToFile(second));
  std::string bytes = ReadFileBytes(first).value();
  EXPECT_EQ(bytes, ReadFileBytes(second).value());
  EXPECT_FALSE(bytes.starts_with("\xEF\xBB\xBF"));
  EXPECT_EQ(bytes.find("projectRoot"), std::string::npos);
  EXPECT_NE(bytes.find("\n    \"fileVersion\": \"3.0\",\n    \"project\": {\n        \"appTitle\": \"D\xC3\xA9mo\""),
            std::string::npos);
  EXPECT_NE(bytes.find("\"fileSize\": 9223372036854775807,"), std::string::npos);
  EXPECT_NE(bytes.find("\"modified\": \"1899-12-30T00:00:00.000Z\""), std::string::npos);
}

// Opening the file with share mode 0 blocks the finished text from replacing it, so SaveToFile
// returns false. The old bytes survive, and the folder still holds one file, so nothing extra is
// left behind. Once the handle is closed, the same save succeeds and writes the default document
// starting with fileVersion 3.0.
TEST(ConsolidatedProjectTest, AFailedSaveLeavesThePreviousFileWhole) {
  test::ScratchFolder scratch;
  fs::path file = scratch.Write(L"kept.web", "previous");
  TProjectData data;
  {
    // Held open without sharing: the finished text cannot take the file's place.
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(data.SaveToFile(file.wstring()));
    CloseHandle(held);
  }
  EXPECT_EQ(ReadFileBytes(file), std::optional<std::string>("previous"));
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
  EXPECT_TRUE(data.SaveToFile(file.wstring()));
  EXPECT_TRUE(ReadFileBytes(file).value().starts_with("{\n    \"fileVersion\": \"3.0\""));
}

// The same text as UTF-8, after a byte-order mark, and in the Western code
// page, where E9 is no valid UTF-8.
TEST(ConsolidatedProjectTest, TheTextIsUtf8WithOrWithoutAMarkElseAnsi) {
  test::ScratchFolder scratch;
  // All three cases decode to 51 characters. UTF-8 holds é in two bytes (52 bytes), the marked
  // file adds three more, and the ANSI file is 51 single bytes. The count therefore measures
  // decoded characters, and the mark is not counted.
  const std::string json = "{\"fileVersion\":\"3.0\",\"project\":{\"appTitle\":\"Caf\xC3\xA9\"}}";
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<const wchar_t*> lines;
  } cases[] = {
      {"UTF-8", json,
       {L"TProjectData.LoadFromFile: UTF-8 read successful - 51 characters",
        L"TProjectData.LoadFromFile: SUCCESS with UTF-8 encoding"}},
      {"mark", "\xEF\xBB\xBF" + json,
       {L"TProjectData.LoadFromFile: UTF-8 read successful - 51 characters",
        L"TProjectData.LoadFromFile: SUCCESS with UTF-8 encoding"}},
      {"ANSI", "{\"fileVersion\":\"3.0\",\"project\":{\"appTitle\":\"Caf\xE9\"}}",
       {L"TProjectData.LoadFromFile: UTF-8 encoding failed, falling back to ANSI - No mapping for the Unicode "
        L"character exists in the target multi-byte code page",
        L"TProjectData.LoadFromFile: ANSI fallback successful - 51 characters",
        L"TProjectData.LoadFromFile: SUCCESS with ANSI fallback (legacy project file)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture log;
    TProjectData data;
    // Each case overwrites the same scratch file, and a fresh LogCapture keeps each case's lines
    // apart.
    ASSERT_TRUE(data.LoadFromFile(scratch.Write(L"f.web", c.bytes).wstring()));
    EXPECT_EQ(data.FFileVersion, L"3.0");
    EXPECT_EQ(data.FProject.Find("appTitle")->WideText(), L"Caf\u00E9");
    for (const wchar_t* line : c.lines) EXPECT_TRUE(HasLine(log, line)) << testing::PrintToString(line);
  }
}

// Three failures are checked. Broken JSON fails in parsing. An array root fails a class cast whose
// message is logged after EXCEPTION. A date that is not ISO 8601 throws from date parsing and is
// caught the same way. A missing file is reported before any reading.
TEST(ConsolidatedProjectTest, FailuresAreReportedAsFalse) {
  test::ScratchFolder scratch;
  struct Case {
    const char* name;
    const char* text;
    const wchar_t* line;
  } cases[] = {
      {"syntax", "{\"fileVersion\": ", L"TProjectData.LoadFromFile: JSON parsing failed"},
      {"array root", "[1]", L"TProjectData.LoadFromFile: EXCEPTION - Invalid class typecast"},
      {"bad date", R"({"fileManagement":{"created":"yesterday"}})",
       L"TProjectData.LoadFromFile: EXCEPTION - \"yesterday\" is not a valid ISO 8601 date and time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LogCapture log;
    TProjectData data;
    EXPECT_FALSE(data.LoadFromFile(scratch.Write(L"f.web", c.text).wstring()));
    EXPECT_TRUE(HasLine(log, c.line));
  }
  test::LogCapture log;
  TProjectData data;
  EXPECT_FALSE(data.LoadFromFile((scratch.path() / L"none.web").wstring()));
  EXPECT_TRUE(HasLine(log, L"TProjectData.LoadFromFile: File not found on disk"));
}

// The number 7 throws while the list is being filled. Entries a and b stay in FFiles and c is
// never read, so a false result can leave the object partly filled.
TEST(ConsolidatedProjectTest, ANumberInTheFileListKeepsTheEntriesReadBeforeIt) {
  test::ScratchFolder scratch;
  fs::path file = scratch.Write(
      L"f.web", R"({"fileManagement":{"files":[{"relativePath":"a"},{"relativePath":"b"},7,{"relativePath":"c"}]}})");
  test::LogCapture log;
  TProjectData data;
  EXPECT_FALSE(data.LoadFromFile(file.wstring()));
  EXPECT_TRUE(log.Contains(L"TProjectData.LoadFromFile: EXCEPTION - "));
  ASSERT_EQ(data.FFileManagement.FFiles.size(), 2u);
  EXPECT_EQ(data.FFileManagement.FFiles[1]->FRelativePath, L"b");
}

// AddFile stores the path relative to the home folder and the size on disk: 3 bytes for "png".
// Adding the same file again returns the existing entry with no duplicate, and a missing file
// gives nullptr. A blank home path raises Failure in both AddFile and RefreshAllFiles.
TEST(ConsolidatedProjectTest, TheFileList) {
  test::ScratchFolder scratch;
  fs::path logo = scratch.Write(L"img\\logo.png", "png");
  TFileManagementData files;
  TProjectFileEntry* entry = files.AddFile(logo.wstring(), scratch.str());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->FRelativePath, L"img\\logo.png");
  EXPECT_EQ(entry->FFileSize, 3);
  EXPECT_EQ(files.AddFile(logo.wstring(), scratch.str()), entry);
  EXPECT_EQ(files.FFiles.size(), 1u);
  EXPECT_EQ(files.AddFile((scratch.path() / L"none.png").wstring(), scratch.str()), nullptr);
  EXPECT_EQ(test::FailureOf([&] { files.AddFile(logo.wstring(), L" "); }),
            L"HomePath must be provided when adding files");
  EXPECT_EQ(test::FailureOf([&] { files.RefreshAllFiles(L""); }), L"HomePath must be provided when refreshing files");
  // FindFile and RemoveFile match paths whatever their letter case. A second remove finds nothing
  // and returns false.
  EXPECT_EQ(files.FindFile(L"IMG\\LOGO.PNG"), entry);
  entry->FIsVirtualFolder = true;
  entry->FEncrypted = true;
  // A virtual folder gets no archive suffix even when encrypted. An empty home leaves the full
  // path as the relative path, and a home ending in a backslash is simply prefixed.
  EXPECT_EQ(entry->GetArchivePath(), L"img\\logo.png");
  EXPECT_EQ(entry->GetFullPath(L""), L"img\\logo.png");
  EXPECT_EQ(entry->GetFullPath(L"C:\\p\\"), L"C:\\p\\img\\logo.png");
  EXPECT_TRUE(files.RemoveFile(L"IMG\\LOGO.PNG"));
  EXPECT_FALSE(files.RemoveFile(L"img\\logo.png"));
  EXPECT_TRUE(files.FFiles.empty());
}

// A file dated after the year 9999 does not make the project file unreadable.
TEST(ConsolidatedProjectTest, AFileDatedAfterTheYear9999StillLoads) {
  test::ScratchFolder scratch;
  TProjectData data;
  auto& entry = *data.FFileManagement.FFiles.emplace_back(std::make_unique<TProjectFileEntry>(L"future.txt"));
  // The value lies one unit past the last moment of 9999. Both writing and reading must handle a
  // five-digit year for it to come back unchanged.
  entry.FModified = ParseIsoDateTime(L"9999-12-31T23:59:59.999Z") + 1;
  std::wstring file = (scratch.path() / L"future.web").wstring();
  ASSERT_TRUE(data.SaveToFile(file));
  TProjectData loaded;
  ASSERT_TRUE(loaded.LoadFromFile(file));
  ASSERT_EQ(loaded.FFileManagement.FFiles.size(), 1u);
  EXPECT_EQ(loaded.FFileManagement.FFiles[0]->FModified, entry.FModified);
}

// The write time carries ticks below the millisecond. After UpdateFileInfo, IsFileChanged reports
// no change, so stored and disk times must agree at millisecond precision rather than by raw
// ticks. A one-second move is then seen.
TEST(ConsolidatedProjectTest, ChangedFilesAreSeenToTheMillisecond) {
  test::ScratchFolder scratch;
  fs::path file = scratch.Write(L"a.txt", "a");
  TProjectFileEntry entry(L"a.txt");
  // A write time with a part below the millisecond, as file systems keep them.
  FILETIME time{0x12345677u, 0x01D9A000u};
  {
    HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &time));
    CloseHandle(handle);
  }
  EXPECT_TRUE(entry.IsFileChanged(scratch.str()));
  entry.UpdateFileInfo(scratch.str());
  EXPECT_FALSE(entry.IsFileChanged(scratch.str()));
  // FILETIME counts 100-nanosecond ticks, so 10,000,000 ticks make the step.
  time.dwLowDateTime += 10'000'000;  // one second later
  HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &time));
  CloseHandle(handle);
  EXPECT_TRUE(entry.IsFileChanged(scratch.str()));
  // Once the file is gone, UpdateFileInfo resets both size and modified time to 0.
  fs::remove(file);
  entry.UpdateFileInfo(scratch.str());
  EXPECT_EQ(entry.FFileSize, 0);
  EXPECT_EQ(entry.FModified, 0);
}

// The round trips include year 1 and 1800, both before the zero date, and a five-digit year.
// Foreign forms are also read. A bare date gets midnight, and missing seconds become zero. A space
// may replace T. Digits past milliseconds are cut (.1234567 gives .123), and an offset is dropped
// while the wall clock is kept.
TEST(ProjectDateTimeTest, TextsRoundTripAndForeignFormsReadAsWallClock) {
  // The last one is the latest time a file can carry.
  for (const wchar_t* text : {L"1899-12-30T00:00:00.000Z", L"2024-02-29T23:59:58.123Z", L"0001-01-01T00:00:00.000Z",
                              L"1800-06-15T12:00:00.999Z", L"30828-09-14T02:48:05.477Z"})
    EXPECT_EQ(FormatIsoDateTime(ParseIsoDateTime(text)), text);
  struct Case {
    const wchar_t* text;
    const wchar_t* expected;
  } cases[] = {
      {L"2024-01-02", L"2024-01-02T00:00:00.000Z"},
      {L"2024-01-02T03:04", L"2024-01-02T03:04:00.000Z"},
      {L"2024-01-02 03:04:05.1234567", L"2024-01-02T03:04:05.123Z"},
      {L"2024-01-02T03:04:05-05:30", L"2024-01-02T03:04:05.000Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatIsoDateTime(ParseIsoDateTime(c.text)), c.expected) << c.text;
  // An empty string, February 30, month 13, hour 24, junk after T and a two-digit year all throw
  // Failure.
  for (const wchar_t* bad : {L"", L"2024-02-30", L"2024-13-01", L"2024-01-02T24:00", L"2024-01-02Tx", L"24-1-2"})
    EXPECT_THROW(ParseIsoDateTime(bad), Failure) << bad;
}

}  // namespace
}  // namespace qh
