/*
 * Tests the page's local file requests end to end: each request is dispatched as JSON against a
 * fresh scratch folder, and the test checks both the one statement sent back and the files on disk
 * afterwards. The bulk is table-driven, where RunCase seeds the folder from a Case's "before"
 * files, puts the folder's path in place of "$", dispatches, and compares the reply and the whole
 * folder with the expected state. The remaining tests cover what a table cannot: the system's own
 * refusal of a rename, a rename across volumes, a locked file, Base64 length, the size limit, a
 * lone surrogate and relative paths.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "bridge/page_data_limit.h"
#include "shell/form/namespaces/bridge_requests.h"
#include "common/text.h"
#include "common/unique_handle.h"
#include "startup/data_folder.h"
#include "support/scratch.h"

namespace qh::bridge {
namespace {

using test::Dispatch;
using test::Escaped;
using qh::test::FileBytes;
using qh::test::FilesUnder;
using test::Reply;
using test::Raw;
using test::Request;
namespace fs = std::filesystem;

// Every occurrence is replaced, and the search resumes past the inserted text. With from "\" and
// to "\\", "C:\T" becomes "C:\\T". Resuming at at + 1 would instead find the backslash just
// inserted and keep doubling forever.
std::wstring Replace(std::wstring text, std::wstring_view from, std::wstring_view to) {
  for (size_t at = text.find(from); at != text.npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// One request on a scratch folder: "$" in a member stands for the folder, in the
// reply for the folder as the reply escapes it.
struct Case {
  // Shown by SCOPED_TRACE so a failing row can be told apart.
  const char* name;
  // Files written before the request, keyed by path relative to the scratch folder, such as
  // "d\\x".
  std::map<std::wstring, std::string> before;
  std::wstring type;
  // Text members; a first "callbackId" member is not sent but asks for an empty callback id.
  std::vector<std::pair<std::string, std::wstring>> members;
  // When not empty, this is the exact single statement expected, with "$" for the escaped folder
  // path.
  std::wstring reply;  // empty: nothing is sent
  // The complete expected contents of the scratch folder afterwards, so any extra file fails the
  // case.
  std::map<std::wstring, std::string> after;
  // The text is split at its first "=", so "contents={\"a\":1}" sends the member contents as the
  // JSON object {"a":1}.
  const char* raw = nullptr;  // a member given as JSON text: "name=json"
};

// Runs one row of the table and checks the single reply and the disk.
void RunCase(const Case& c) {
  SCOPED_TRACE(c.name);
  // Each case gets its own folder, so one row's files never leak into another row's "after" map.
  qh::test::ScratchFolder scratch;
  for (const auto& [name, bytes] : c.before) {
    // The parent folders are made first so nested names such as "d\\x" can be seeded.
    fs::create_directories((scratch.path() / name).parent_path());
    scratch.Write(name, bytes);
  }
  // A first member "callbackId" stands for the request's own, given empty.
  const bool ownCallback = !c.members.empty() && c.members[0].first == "callbackId";
  std::vector<test::Member> members;
  for (const auto& [name, value] : c.members)
    if (name != "callbackId") members.push_back({name, Replace(value, L"$", scratch.str())});
  if (c.raw) {
    const std::string raw = c.raw;
    // A raw member carries JSON text and not a string, which is how the cases reach the "is not a
    // text" and "is not a Boolean" errors.
    members.push_back(test::Raw(raw.substr(0, raw.find('=')), Utf8ToWide(raw.substr(raw.find('=') + 1))));
  }
  const std::vector<std::wstring> statements =
      Dispatch(Request(WideToUtf8(c.type), members, ownCallback ? "" : "cb"));
  // With no callback, any statement at all is a failure.
  if (c.reply.empty()) {
    EXPECT_TRUE(statements.empty());
  } else {
    ASSERT_EQ(statements.size(), 1u);
    // The reply carries the path JSON-escaped, so "$" there becomes the folder with each backslash
    // doubled. For example, C:\T turns into C:\\T.
    EXPECT_EQ(statements[0], Replace(c.reply, L"$", Replace(scratch.str(), L"\\", L"\\\\")));
  }
  // The disk as expected, and no temporary file of a replacing write left over.
  EXPECT_EQ(FilesUnder(scratch.path()), c.after);
}

// The UTF-8 byte order mark. In these cases writeTextFile puts it before the text, and
// readTextFile leaves it out of what it returns.
const std::string kMark = "\xEF\xBB\xBF";

TEST(FilesLocalTest, RequestsRepliesAndTheDiskAfterwards) {
  // Used as both "before" and "after" by the rows that must leave a.txt exactly as it was.
  const std::map<std::wstring, std::string> one = {{L"a.txt", "old"}};
  // The replies pin the form of the path each operation echoes. A missing read repeats
  // "$\\.\\r.txt" as given, while a missing delete names the path without the "\\.\\" segment.
  const Case cases[] = {
      // fileExists, and the refusals every path operation shares.
      {"exists", one, L"web.files.fileExists", {{"filePath", L"$\\a.txt"}}, Reply(L"true"), one},
      {"missing", {}, L"web.files.fileExists", {{"filePath", L"$\\a.txt"}}, Reply(L"false"), {}},
      {"folder", {{L"d\\x", "1"}}, L"web.files.fileExists", {{"filePath", L"$\\d"}}, Reply(L"false"), {{L"d\\x", "1"}}},
      {"no member", {}, L"web.files.fileExists", {}, Reply(L"false, \"Missing required parameters\""), {}},
      {"blank", {}, L"web.files.fileExists", {{"filePath", L"   "}}, Reply(L"false, \"Path is empty\""), {}},
      {"invalid", {}, L"web.files.fileExists", {{"filePath", L"$\\a|b"}},
       Reply(L"false, \"Illegal characters in path: $\\\\a|b\""), {}},
      {"device", {}, L"web.files.writeTextFile", {{"filePath", L"CON"}, {"contents", L"x"}},
       Reply(L"false, \"Path not allowed: CON\""), {}},
      {"device in a folder", {}, L"web.files.writeTextFile", {{"filePath", L"$\\sub\\nul.txt"}, {"contents", L"x"}},
       Reply(L"false, \"Path not allowed: $\\\\sub\\\\nul.txt\""), {}},
      {"stream", one, L"web.files.writeTextFile", {{"filePath", L"$\\a.txt:hidden"}, {"contents", L"x"}},
       Reply(L"false, \"Path not allowed: $\\\\a.txt:hidden\""), one},
      // writeTextFile: a byte-order mark, the text as sent, folders made, the old file replaced.
      {"write", one, L"web.files.writeTextFile", {{"filePath", L"$\\a.txt"}, {"contents", L"q\"b\\c\r\n\u00e9"}},
       Reply(L"true"), {{L"a.txt", kMark + "q\"b\\c\r\n\xC3\xA9"}}},
      {"write empty", {}, L"web.files.writeTextFile", {{"filePath", L"$\\n\\e\\w.txt"}}, Reply(L"true"),
       {{L"n\\e\\w.txt", kMark}}},
      {"write an object", one, L"web.files.writeTextFile", {{"filePath", L"$\\a.txt"}},
       Reply(L"false, \"The member \\\"contents\\\" is not a text\""), one, "contents={\"a\":1}"},
      {"no callback", one, L"web.files.writeTextFile", {{"callbackId", L""}, {"filePath", L"$\\b.txt"}}, L"", one},
      // readTextFile: the mark skipped, exact text back, bad bytes as U+FFFD.
      {"read", {{L"r.txt", kMark + "q\"b\\c\r\nz"}}, L"web.files.readTextFile", {{"filePath", L"$\\r.txt"}},
       Reply(L"\"q\\\"b\\\\c\\r\\nz\""), {{L"r.txt", kMark + "q\"b\\c\r\nz"}}},
      {"read NUL and bad UTF-8", {{L"r.txt", std::string("a\0b\xFF", 4)}}, L"web.files.readTextFile",
       {{"filePath", L"$\\r.txt"}}, Reply(L"\"a\\u0000b\uFFFD\""), {{L"r.txt", std::string("a\0b\xFF", 4)}}},
      {"read missing", {}, L"web.files.readTextFile", {{"filePath", L"$\\.\\r.txt"}},
       Reply(L"\"\", \"File not found: $\\\\.\\\\r.txt\""), {}},
      // deleteFile and fileErase.
      {"delete", one, L"web.files.deleteFile", {{"filePath", L"$\\a.txt"}}, Reply(L"true"), {}},
      {"delete missing", {}, L"web.files.deleteFile", {{"filePath", L"$\\.\\a.txt"}},
       Reply(L"false, \"File not found: $\\\\a.txt\""), {}},
      {"erase", one, L"web.files.fileErase", {{"fileName", L"$\\a.txt"}}, Reply(L"true"), {}},
      {"erase without name", one, L"web.files.fileErase", {{"filePath", L"$\\a.txt"}},
       Reply(L"false, \"Missing required parameters\""), one},
      // fileCopy.
      {"copy", {{L"a.txt", "new"}, {L"b.txt", "old"}}, L"web.files.fileCopy",
       {{"sourceFile", L"$\\a.txt"}, {"destinationFile", L"$\\b.txt"}}, Reply(L"true"),
       {{L"a.txt", "new"}, {L"b.txt", "new"}}},
      {"copy into a new folder", one, L"web.files.fileCopy",
       {{"sourceFile", L"$\\a.txt"}, {"destinationFile", L"$\\x\\y.txt"}}, Reply(L"true"),
       {{L"a.txt", "old"}, {L"x\\y.txt", "old"}}},
      {"copy onto itself", one, L"web.files.fileCopy", {{"sourceFile", L"$\\a.txt"}, {"destinationFile", L"$\\A.TXT"}},
       Reply(L"false, \"Source and destination are the same file\""), one},
      {"copy missing", {}, L"web.files.fileCopy", {{"sourceFile", L"$\\a.txt"}, {"destinationFile", L"$\\b.txt"}},
       Reply(L"false, \"Source file not found: $\\\\a.txt\""), {}},
      {"copy half", one, L"web.files.fileCopy", {{"sourceFile", L"$\\a.txt"}},
       Reply(L"false, \"Missing required parameters\""), one},
      // fileRename: never onto an existing file; a change of letter case is a rename.
      {"rename", one, L"web.files.fileRename", {{"oldFileName", L"$\\a.txt"}, {"newFileName", L"$\\d\\b.txt"}},
       Reply(L"true"), {{L"d\\b.txt", "old"}}},
      {"rename case", one, L"web.files.fileRename", {{"oldFileName", L"$\\a.txt"}, {"newFileName", L"$\\A.txt"}},
       Reply(L"true"), {{L"A.txt", "old"}}},
      {"rename missing", {}, L"web.files.fileRename", {{"oldFileName", L"$\\a.txt"}, {"newFileName", L"$\\b.txt"}},
       Reply(L"false, \"Source file not found: $\\\\a.txt\""), {}},
      // fileSize.
      {"size", {{L"s", "12345"}}, L"web.files.fileSize", {{"filePath", L"$\\s"}}, Reply(L"5"), {{L"s", "12345"}}},
      {"size empty", {{L"s", ""}}, L"web.files.fileSize", {{"filePath", L"$\\s"}}, Reply(L"0"), {{L"s", ""}}},
      {"size missing", {}, L"web.files.fileSize", {{"filePath", L"$\\s"}},
       Reply(L"-1, \"File not found: $\\\\s\""), {}},
      // Base64 both ways.
      {"to Base64", {{L"b", "\x01\x02\x03"}}, L"web.files.readFileAsBase64", {{"filePath", L"$\\b"}},
       L"if (window.cb) {   window.cb(\"AQID\", null); }", {{L"b", "\x01\x02\x03"}}},
      {"to Base64 missing", {}, L"web.files.readFileAsBase64", {{"filePath", L"$\\b"}},
       Reply(L"null, \"File not found: $\\\\b\""), {}},
      {"to Base64 not a text", {}, L"web.files.readFileAsBase64", {},
       Reply(L"null, \"The member \\\"filePath\\\" is not a text\""), {}, "filePath=[1]"},
      {"from Base64", one, L"web.files.writeFileAsBase64", {{"filePath", L"$\\a.txt"}, {"data", L"AQID"}},
       Reply(L"true, null"), {{L"a.txt", "\x01\x02\x03"}}},
      {"from bad Base64", one, L"web.files.writeFileAsBase64", {{"filePath", L"$\\a.txt"}, {"data", L"A!"}},
       Reply(L"false, \"The data is no valid Base64 text\""), one},
      {"from no data", one, L"web.files.writeFileAsBase64", {{"filePath", L"$\\a.txt"}},
       Reply(L"false, \"Missing required parameters\""), one},
  };
  // Each row runs in its own scratch folder, so the order of the rows does not matter.
  for (const Case& c : cases) RunCase(c);
}

// The platform's own refusal: the reply carries its message, nothing changes.
TEST(FilesLocalTest, RenameOntoAnExistingFileFailsWithTheSystemsMessage) {
  qh::test::ScratchFolder scratch;
  scratch.Write(L"a", "a");
  scratch.Write(L"b", "b");
  // The destination already exists, so the rename is expected to be refused.
  const auto statements = Dispatch(Request("web.files.fileRename", {{"oldFileName", (scratch.path() / L"a").wstring()}, {"newFileName", (scratch.path() / L"b").wstring()}}));
  ASSERT_EQ(statements.size(), 1u);
  // Only the start of the reply is fixed, because the rest is the system's message text.
  EXPECT_TRUE(statements[0].starts_with(L"window.cb(false, \"Cannot rename ")) << statements[0];
  // Both files keep their bytes, so the refused rename neither moved nor overwrote anything.
  EXPECT_EQ(FileBytes(scratch.path() / L"a"), "a");
  EXPECT_EQ(FileBytes(scratch.path() / L"b"), "b");
}

// Across volumes a rename is a copy, put in place whole and never over an
// existing file, before the source goes.
TEST(FilesLocalTest, ARenameAcrossVolumesMovesTheFileWholeOrNotAtAll) {
  qh::test::ScratchFolder scratch;
  const qh::test::OtherVolumeFolder other;
  // The test needs a folder on a different volume from the scratch folder; without one it is
  // skipped rather than failed.
  if (!other.OtherThan(scratch.path())) GTEST_SKIP() << "no second volume at " << other.path().string();
  const fs::path source = scratch.Write(L"a.txt", "moved");
  const fs::path destination = other.path() / L"sub" / L"b.txt";
  const auto rename = [&] {
    return Dispatch(Request("web.files.fileRename",
                            {{"oldFileName", source.wstring()}, {"newFileName", destination.wstring()}}));
  };
  // The first move has to make the "sub" folder on the other volume, and it leaves the source
  // folder empty.
  EXPECT_EQ(rename(), std::vector{Reply(L"true")});
  EXPECT_EQ(FilesUnder(scratch.path()), (std::map<std::wstring, std::string>{}));
  EXPECT_EQ(FilesUnder(other.path()), (std::map<std::wstring, std::string>{{L"sub\\b.txt", "moved"}}));

  // A new source is written while b.txt already exists on the other volume. The second rename must
  // refuse, leaving the source in place and the earlier copy untouched.
  scratch.Write(L"a.txt", "second");
  const std::vector<std::wstring> refused = rename();
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_TRUE(refused[0].starts_with(L"window.cb(false, \"Cannot rename ")) << refused[0];
  EXPECT_EQ(FilesUnder(scratch.path()), (std::map<std::wstring, std::string>{{L"a.txt", "second"}}));
  EXPECT_EQ(FilesUnder(other.path()), (std::map<std::wstring, std::string>{{L"sub\\b.txt", "moved"}}));
}

TEST(FilesLocalTest, SizeOfAFileAnotherProgramHoldsLocked) {
  qh::test::ScratchFolder scratch;
  const fs::path path = scratch.Write(L"locked", "1234");
  // A share mode of 0 keeps other opens of the file out while this handle lives. fileSize must
  // still answer with the file's 4 bytes.
  UniqueHandle held(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  EXPECT_EQ(Dispatch(Request("web.files.fileSize", {{"filePath", path.wstring()}})), std::vector{Reply(L"4")});
}

TEST(FilesLocalTest, HundredBytesGiveOneUnbrokenLineOf136Characters) {
  qh::test::ScratchFolder scratch;
  // 100 bytes are 33 whole groups of three plus one byte left over. That gives 34 groups of four
  // characters, 136 in all, with "==" padding.
  const fs::path path = scratch.Write(L"b", std::string(100, '\x7F'));
  const auto statements = Dispatch(Request("web.files.readFileAsBase64", {{"filePath", path.wstring()}}));
  ASSERT_EQ(statements.size(), 1u);
  // The +4 skips the opening cb(" so that the text starts at the first Base64 character.
  const size_t open = statements[0].find(L"cb(\"") + 4;
  const std::wstring text = statements[0].substr(open, statements[0].find(L'"', open) - open);
  EXPECT_EQ(text.size(), 136u);
  // Any character outside the Base64 alphabet, such as a line break, fails the check.
  EXPECT_EQ(text.find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="), text.npos);
}

// A file over 64 MiB would become a statement of more than 85 MiB: the reads
// refuse it with the limit named, as a fetch does.
TEST(FilesLocalTest, ReadsRefuseAFileOverTheLimit) {
  qh::test::ScratchFolder scratch;
  // The file is one byte past the limit, the smallest size that must be refused.
  const fs::path path = qh::test::SparseFile(scratch.path() / L"large.bin", kLongestBodyForPage + 1);
  const std::wstring limit = L"\"The file is larger than the limit of 64 MiB\"";
  EXPECT_EQ(Dispatch(Request("web.files.readTextFile", {{"filePath", path.wstring()}})),
            std::vector{Reply(L"\"\", " + limit)});
  EXPECT_EQ(Dispatch(Request("web.files.readFileAsBase64", {{"filePath", path.wstring()}})),
            std::vector{Reply(L"null, " + limit)});
}

// A name may hold half a surrogate pair, which the page's JSON.stringify writes
// as an escape: the request is read with it, and the name comes back to the
// page as the same escape, so the promise settles either way.
TEST(FilesLocalTest, AFileNameWithHalfASurrogatePairGoesBothWays) {
  qh::test::ScratchFolder scratch;
  const std::wstring folder = Escaped(scratch.path());
  auto request = [&](std::wstring_view type) {
    return L"{\"type\":\"" + std::wstring(type) + L"\",\"callbackId\":\"cb\",\"filePath\":\"" + folder +
           L"\\\\lone\\ud800.txt\"}";
  };
  const std::wstring named = folder + L"\\\\lone\\uD800.txt";
  EXPECT_EQ(Dispatch(request(L"web.files.readTextFile")), std::vector{Reply(L"\"\", \"File not found: " + named + L"\"")});
  EXPECT_EQ(Dispatch(request(L"web.files.deleteFile")), std::vector{Reply(L"false, \"File not found: " + named + L"\"")});
}

TEST(FilesLocalTest, RelativePathsCountFromTheExecutablesFolder) {
  // The process id keeps the folder name apart from that of another test run working in the same
  // executable folder.
  const std::wstring folder = L"qhtest-relative-" + std::to_wstring(GetCurrentProcessId());
  struct Cleanup {
    fs::path path;
    // The folder beside the executable is removed even when an expectation fails. The error_code
    // overload of remove_all reports failure without throwing.
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } cleanup{fs::path(GetExeFolder()) / folder};
  // The relative path with backslashes is written under the executable's folder, and its missing
  // folders are made.
  EXPECT_EQ(Dispatch(Request("web.files.writeTextFile", {{"filePath", folder + L"\\sub\\a.txt"}, {"contents", L"hi"}})),
            std::vector{Reply(L"true")});
  EXPECT_EQ(FileBytes(cleanup.path / L"sub" / L"a.txt"), kMark + "hi");
  // The same file is read back through forward slashes, so both separators resolve from the
  // executable's folder, and the mark is left out of the reply.
  EXPECT_EQ(Dispatch(Request("web.files.readTextFile", {{"filePath", folder + L"/sub/a.txt"}})),
            std::vector{Reply(L"\"hi\"")});
}

}  // namespace
}  // namespace qh::bridge
