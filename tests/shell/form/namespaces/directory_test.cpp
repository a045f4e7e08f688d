/*
 * Drives the web.directory bridge requests through Dispatch against scratch folders on disk and
 * checks the exact callback statements each one returns. Each test builds a small tree with Touch,
 * sends a request with dirPath (and sometimes fileMask or allDirs), and compares the reply strings
 * built with Reply and Escaped. The deletion tests then check the disk, to show that refused
 * requests left every file in place and that protected folders are refused under each of their
 * names. The mask tests call MatchesFileMask directly and time the whole table, so a matcher that
 * backtracks exponentially would fail.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "bridge/folder_tree.h"
#include "shell/form/namespaces/bridge_requests.h"
#include "common/text.h"
#include "shell/form/namespaces/storage_folder.h"
#include "startup/data_folder.h"
#include "support/drive_letter.h"
#include "support/scratch.h"

namespace qh::bridge {
namespace {

using test::Dispatch;
using test::Escaped;
using test::Reply;
using test::Raw;
using test::Request;
namespace fs = std::filesystem;

// Creates the parent folders first, so a nested path such as tree/sub/deeper/b.txt is written in
// one call. The one-character content makes every touched file non-empty.
void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

// Sends a request of the given type whose only member is dirPath, given as a wide path. The type
// is converted to UTF-8 because Request takes a narrow type name.
std::vector<std::wstring> Ask(std::wstring_view type, const fs::path& folder) {
  return Dispatch(Request(WideToUtf8(type), {{"dirPath", folder.wstring()}}));
}

// Returns true only when the directory link was created and also reads back with the reparse-point
// attribute. Callers skip their test when links cannot be made this way on the machine.
bool MakeLink(const fs::path& link, const fs::path& target) {
  return CreateSymbolicLinkW(link.c_str(), target.c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
         (GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
}

TEST(DirectoryTest, ExistsCreateAndDeleteAnEmptyFolder) {
  qh::test::ScratchFolder scratch;
  // hidden holds only a hidden file and nested holds only an empty subfolder. deleteDir must see
  // both kinds of content and must not overlook the hidden file.
  const fs::path hidden = scratch.path() / L"hidden", nested = scratch.path() / L"nested";
  Touch(hidden / L"h.txt");
  SetFileAttributesW((hidden / L"h.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  fs::create_directories(nested / L"empty");
  Touch(scratch.path() / L"file");

  EXPECT_EQ(Ask(L"web.directory.dirExists", scratch.path()), std::vector{Reply(L"true")});
  EXPECT_EQ(Ask(L"web.directory.dirExists", scratch.path() / L"file"), std::vector{Reply(L"false")});
  // With no parameters at all, a reply still comes, carrying false and the error text.
  EXPECT_EQ(Dispatch(Request("web.directory.dirExists")), std::vector{Reply(L"false, \"Missing required parameters\"")});
  // With the third Request argument set to nullptr, no statement is produced at all, unlike the
  // missing-parameter case above, which still replies.
  EXPECT_EQ(Dispatch(Request("web.directory.dirExists", {{"dirPath", scratch.str()}}, nullptr)), std::vector<std::wstring>{});

  EXPECT_EQ(Ask(L"web.directory.deleteDir", hidden),
            std::vector{Reply(L"false, \"Directory is not empty - contains files\"")});
  EXPECT_EQ(Ask(L"web.directory.deleteDir", nested),
            std::vector{Reply(L"false, \"Directory is not empty - contains subdirectories\"")});
  EXPECT_EQ(Ask(L"web.directory.deleteDir", scratch.path() / L"gone"),
            std::vector{Reply(L"false, \"Directory does not exist\"")});
  // Only the truly empty folder is removed. The check on h.txt below confirms that the earlier
  // refusal left the hidden file alone.
  EXPECT_EQ(Ask(L"web.directory.deleteDir", nested / L"empty"), std::vector{Reply(L"true")});
  EXPECT_FALSE(fs::exists(nested / L"empty"));
  EXPECT_TRUE(fs::exists(hidden / L"h.txt"));

  const fs::path deep = scratch.path() / L"a" / L"b" / L"c";
  // The path is sent as one backslash-joined string instead of through Ask. createDir makes all
  // three missing levels in one request.
  EXPECT_EQ(Dispatch(Request("web.directory.createDir", {{"dirPath", scratch.str() + L"\\a\\b\\c"}})),
            std::vector{Reply(L"true")});
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_EQ(Ask(L"web.directory.createDir", deep), std::vector{Reply(L"false, \"Directory already exists\"")});
  // The reserved device name NUL is refused, and the message echoes the name as it was sent.
  EXPECT_EQ(Dispatch(Request("web.directory.createDir", {{"dirPath", L"NUL"}})),
            std::vector{Reply(L"false, \"Path not allowed: NUL\"")});
}

TEST(DirectoryTest, DeletesATreeButNeverAProtectedFolder) {
  qh::test::ScratchFolder scratch;
  const fs::path tree = scratch.path() / L"tree";
  Touch(tree / L"a.txt");
  Touch(tree / L"sub" / L"deeper" / L"b.txt");
  // The read-only attribute on a.txt checks that recursive deletion still removes files that a
  // plain delete would refuse.
  SetFileAttributesW((tree / L"a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Ask(L"web.directory.deleteDirRecursively", tree), std::vector{Reply(L"true")});
  EXPECT_FALSE(fs::exists(tree));
  // A second attempt on the tree, now gone, reports that it does not exist instead of succeeding
  // again.
  EXPECT_EQ(Ask(L"web.directory.deleteDirRecursively", tree),
            std::vector{Reply(L"false, \"Directory does not exist\"")});

  const fs::path exeFolder = fs::path(GetExeFolder()).parent_path();
  struct Case {
    std::wstring sent;
    fs::path full;
  };
  // Each case pairs the text sent with the full path that the refusal message must name. A
  // relative ".." must therefore be resolved before it is compared with the protected folders.
  const Case cases[] = {
      {L"..", exeFolder.parent_path()},
      {exeFolder.wstring(), exeFolder},
      {exeFolder.root_path().wstring(), exeFolder.root_path()},
  };
  for (const Case& c : cases) {
    // Labels any failure with the text sent for that case.
    SCOPED_TRACE(testing::PrintToString(c.sent));
    EXPECT_EQ(Dispatch(Request("web.directory.deleteDirRecursively", {{"dirPath", c.sent}})),
              std::vector{Reply(L"false, \"Refusing to delete a protected folder: " + Escaped(c.full) + L"\"")});
  }
  // After all three refusals, the executable's folder must still exist.
  EXPECT_TRUE(fs::exists(GetExeFolder()));

  // The data folder by its short name: refused before a single file goes.
  const fs::path data = scratch.path() / L"Application Data Folder";
  Touch(data / L"storage" / L"storage.json");
  // Points the storage data folder at this scratch path for the rest of the test, which makes it a
  // protected folder.
  ScopedStorageDataFolder dataFolder(data.wstring());
  wchar_t shortData[MAX_PATH];
  // The assertion stops the test if no short form could be obtained. The short form is then sent
  // as is, and the refusal message echoes it as sent rather than as the long name.
  ASSERT_NE(GetShortPathNameW(data.c_str(), shortData, MAX_PATH), 0u);
  EXPECT_EQ(Ask(L"web.directory.deleteDirRecursively", shortData),
            std::vector{Reply(L"false, \"Refusing to delete a protected folder: " + Escaped(shortData) + L"\"")});
  EXPECT_TRUE(fs::exists(data / L"storage" / L"storage.json"));
  // A subfolder inside the data folder is not protected itself and is deleted normally.
  EXPECT_EQ(Ask(L"web.directory.deleteDirRecursively", data / L"storage"), std::vector{Reply(L"true")});
  EXPECT_FALSE(fs::exists(data / L"storage"));
}

// The data folder known by a drive letter that maps the folder holding it (as
// subst or a mapped network drive): the tree that really holds it is refused
// by its ordinary name, and not one of its files goes, not even those the
// deletion would have met first.
TEST(DirectoryTest, ATreeHoldingTheDataFolderUnderAnotherNameIsRefusedWhole) {
  qh::test::ScratchFolder scratch;
  const fs::path holder = scratch.path() / L"holder";
  Touch(holder / L"a first.txt");
  Touch(holder / L"mapped" / L"Data" / L"storage" / L"storage.json");
  Touch(holder / L"z last" / L"z.txt");
  const qh::test::ScopedDriveLetter drive(holder / L"mapped");
  ASSERT_FALSE(drive.root().empty()) << "no drive letter can be made here";
  ScopedStorageDataFolder dataFolder(drive.root() + L"Data");
  // The full file list is taken before the request, so the comparison afterwards proves that no
  // file at all was removed, not even a.txt, which sorts first.
  const auto before = qh::test::FilesUnder(holder);
  EXPECT_EQ(Ask(L"web.directory.deleteDirRecursively", holder),
            std::vector{Reply(L"false, \"Refusing to delete a protected folder: " + Escaped(holder) + L"\"")});
  EXPECT_EQ(qh::test::FilesUnder(holder), before);
}

TEST(DirectoryTest, LinksAreRemovedNotFollowed) {
  qh::test::ScratchFolder scratch, outside;
  Touch(outside.path() / L"kept.txt");
  const fs::path tree = scratch.path() / L"tree";
  Touch(tree / L"own.txt");
  if (!MakeLink(tree / L"out", outside.path()) || !MakeLink(tree / L"loop", tree))
    GTEST_SKIP() << "no folder links here";
  // With allDirs set, the listing neither descends through the outside link nor loops through the
  // self link. Only own.txt is listed.
  EXPECT_EQ(Dispatch(Request("web.directory.listFiles", {{"dirPath", tree.wstring()}, Raw("allDirs", L"true")})),
            std::vector{Reply(L"[\"" + Escaped(tree / L"own.txt") + L"\"]")});
  EXPECT_EQ(Ask(L"web.directory.deleteDirRecursively", tree), std::vector{Reply(L"true")});
  // symlink_status is used so that a dangling link left behind would still count as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_TRUE(fs::exists(outside.path() / L"kept.txt"));
}

TEST(DirectoryTest, ListsMatchingFiles) {
  qh::test::ScratchFolder scratch;
  const fs::path root = scratch.path();
  Touch(root / L"a.TXT");
  Touch(root / L"b.txtx");
  Touch(root / L"noext");
  Touch(root / L"data" / L"c.txt");
  Touch(root / L"data" / L"deep.txt" / L"d.txt");
  const std::wstring a = L"\"" + Escaped(root / L"a.TXT") + L"\"";
  const std::wstring c = L"\"" + Escaped(root / L"data" / L"c.txt") + L"\"";
  const std::wstring d = L"\"" + Escaped(root / L"data" / L"deep.txt" / L"d.txt") + L"\"";

  // Builds a listFiles request with dirPath and an optional fileMask and allDirs. allDirs goes
  // through Raw, so the text given is placed as written, which lets the cases send true, a quoted
  // "1", a quoted "yes" or null. Any answer other than exactly one statement becomes a count, so
  // the mismatch shows in the failure.
  auto list = [&](const wchar_t* mask, const char* allDirs) {
    std::vector<test::Member> members = {{"dirPath", root.wstring()}};
    if (mask) members.push_back({"fileMask", mask});
    if (allDirs) members.push_back(Raw("allDirs", Utf8ToWide(allDirs)));
    const std::vector<std::wstring> statements = Dispatch(Request("web.directory.listFiles", members));
    return statements.size() == 1 ? statements[0] : L"(" + std::to_wstring(statements.size()) + L" statements)";
  };
  // Without allDirs, only the top folder is searched. Matching ignores case, so a.TXT is found and
  // b.txtx is not.
  EXPECT_EQ(list(L"*.txt", nullptr), Reply(L"[" + a + L"]"));
  // With allDirs, subfolders are searched as well. deep.txt is a folder, so it is not listed
  // itself; only the d.txt inside it is.
  EXPECT_EQ(list(L"*.txt", "true"), Reply(L"[" + a + L"," + c + L"," + d + L"]"));
  // A quoted "1" counts as true, and ? matches exactly one character, so the same three
  // single-letter names match.
  EXPECT_EQ(list(L"?.txt", "\"1\""), Reply(L"[" + a + L"," + c + L"," + d + L"]"));
  EXPECT_EQ(list(L"*.zip", "true"), Reply(L"[]"));
  EXPECT_EQ(list(L"noext", "false"), Reply(L"[\"" + Escaped(root / L"noext") + L"\"]"));
  // Every name, with or without a dot.
  const std::wstring all = list(nullptr, nullptr);
  EXPECT_NE(all.find(L"noext"), all.npos);
  EXPECT_NE(all.find(L"b.txtx"), all.npos);
  // With neither mask nor allDirs, names inside the data subfolder are not listed.
  EXPECT_EQ(all.find(L"c.txt"), all.npos);

  // Any quoted string other than "1", and null, are refused as not Boolean, and the reply still
  // carries an empty list.
  EXPECT_EQ(list(L"*.txt", "\"yes\""), Reply(L"[], \"The member \\\"allDirs\\\" is not a Boolean\""));
  EXPECT_EQ(list(L"*.txt", "null"), Reply(L"[], \"The member \\\"allDirs\\\" is not a Boolean\""));
  // A mask that climbs out with .. is refused. The reply's escaping doubles the backslash in the
  // echoed mask.
  EXPECT_EQ(list(L"..\\*.txt", nullptr), Reply(L"[], \"Invalid file mask: ..\\\\*.txt\""));
  EXPECT_EQ(Ask(L"web.directory.listFiles", root / L"none"), std::vector{Reply(L"[], \"Directory does not exist\"")});
}

TEST(DirectoryTest, MaskTable) {
  const std::wstring sixtyAs(60, L'a');
  // Against sixty a's with no b anywhere, this mask is the kind of input on which a naive
  // backtracking matcher tries an exponential number of splits.
  const std::wstring manyStars = L"*a*a*a*a*a*a*a*a*a*a*a*a*b";
  struct Case {
    std::wstring name, mask;
    bool matches;
  };
  // The rows cover these rules: case folding, including accented letters; *.* matching a name with
  // no dot; ? as exactly one character; * next to other stars; and the empty mask matching
  // nothing. The last row shows that a mask one shorter than kMaxFileMaskLength still matches.
  const Case cases[] = {
      {L"a.TXT", L"*.txt", true},
      {L"b.txtx", L"*.txt", false},
      {L"noext", L"*.*", true},
      {L"noext", L"*", true},
      {L"noext", L"noext", true},
      {L"NoExt", L"nOeXt", true},
      {L"noext", L"noex", false},
      {L"c.txt", L"?.txt", true},
      {L"cc.txt", L"?.txt", false},
      {L".txt", L"?.txt", false},
      {L"abc", L"a*c", true},
      {L"abcbc", L"a*bc", true},
      {L"abcbd", L"a*bc", false},
      {L"abc", L"a**?", true},
      {L"ab", L"ab*", true},
      {L"ab", L"ab*?", false},
      {L"mississippi", L"m*iss*pi", true},
      {L"mississippi", L"m*iss*ppx", false},
      {L"x", L"", false},
      {L"\u00C9t\u00E9.txt", L"\u00E9T\u00C9.*", true},
      // Many stars over long names: answered at once, not after exponential retries.
      {sixtyAs, manyStars, false},
      {sixtyAs + L"b", manyStars, true},
      {std::wstring(255, L'a'), std::wstring(130, L'*') + L"b", false},
      {std::wstring(255, L'a'), std::wstring(kMaxFileMaskLength - 1, L'*') + L"a", true},
  };
  // The whole table is timed together, so a single slow row makes the bound below fail.
  const auto start = std::chrono::steady_clock::now();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name.substr(0, 20)) + " " + testing::PrintToString(c.mask.substr(0, 30)));
    EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.matches);
  }
  // Retries would take ages; ten times a quiet machine's time is room enough.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(DirectoryTest, ListingWithManyStarsAnswersAtOnceAndALongMaskIsRefused) {
  qh::test::ScratchFolder scratch;
  // A single file with a sixty-character name gives the star-heavy masks a long name to work
  // through in a real listing.
  const fs::path longName = scratch.path() / std::wstring(60, L'a');
  Touch(longName);
  auto list = [&](const std::wstring& mask) {
    return Dispatch(Request("web.directory.listFiles", {{"dirPath", scratch.str()}, {"fileMask", mask}}));
  };
  const auto start = std::chrono::steady_clock::now();
  // The first mask needs a final b and matches nothing. The next one ends in * and matches the
  // file. Both must finish within the time bound.
  EXPECT_EQ(list(L"*a*a*a*a*a*a*a*a*a*a*a*a*b"), std::vector{Reply(L"[]")});
  EXPECT_EQ(list(L"*a*a*a*a*a*a*a*a*a*a*a*a*"), std::vector{Reply(L"[\"" + Escaped(longName) + L"\"]")});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // A mask of exactly kMaxFileMaskLength stars is accepted. One star more is refused, and the
  // message names the limit of 260.
  EXPECT_EQ(list(std::wstring(kMaxFileMaskLength, L'*')), std::vector{Reply(L"[\"" + Escaped(longName) + L"\"]")});
  EXPECT_EQ(list(std::wstring(kMaxFileMaskLength + 1, L'*')),
            std::vector{Reply(L"[], \"File mask too long: at most 260 characters\"")});
}

TEST(DirectoryTest, FolderQueriesAnswerTheirFixedFunctions) {
  // getAppExeDir answers with a fixed callback function name and passes GetExeFolder escaped.
  EXPECT_EQ(Dispatch(L"web.directory.getAppExeDir"),
            std::vector<std::wstring>{L"window.webDirectoryGetAppExeDirCallback(\"" + Escaped(GetExeFolder()) + L"\");"});
  const std::vector<std::wstring> temp = Dispatch(L"web.directory.getTempDir");
  ASSERT_EQ(temp.size(), 1u);
  EXPECT_TRUE(temp[0].starts_with(L"window.webDirectoryGetTempDirCallback(\"")) << temp[0];
  // The temp path ends in a backslash, which appears escaped as two backslashes before the closing
  // quote.
  EXPECT_TRUE(temp[0].ends_with(L"\\\\\");")) << temp[0];
  // The same query sent as a JSON message with a callbackId produces no statement at all.
  EXPECT_TRUE(Dispatch(L"{\"type\":\"web.directory.getTempDir\",\"callbackId\":\"cb\"}").empty());
}

}  // namespace
}  // namespace qh::bridge
