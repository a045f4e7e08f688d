/*
 * Drives the page's "web.storage" requests through the bridge's Request and Answer helpers and
 * checks both the reply statements and the raw bytes left in a scratch storage folder. The
 * key-value store lives in storage.json, which every write produces as kMark followed by a JSON
 * object. Named files sit beside it in the same folder. The fixture creates the folder and points
 * the storage code at the scratch root for the fixture's lifetime. It reads files back byte for
 * byte, so each test sees the store exactly as the requests left it.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/form/namespaces/storage_folder.h"
#include "bridge/escaping.h"
#include "bridge/page_data_limit.h"
#include "bridge_requests.h"
#include "common/text.h"
#include "common/unique_handle.h"
#include "support/scratch.h"
#include "common/text_file.h"

namespace qh::bridge {
namespace {

using test::Answer;
using test::Raw;
using test::Request;

// Each file the storage requests write starts with these bytes, so expected contents are built as
// kMark plus the body.
constexpr std::string_view kMark = "\xEF\xBB\xBF";

class StorageTest : public ::testing::Test {
protected:
  // The constructor body runs after both members are built, so the folder is made inside the
  // scratch root that dataFolder_ already points at.
  StorageTest() { std::filesystem::create_directories(folder()); }

  std::filesystem::path folder() const { return scratch_.path() / L"storage"; }
  // A file that cannot be read compares as "(missing)", so absence is checked with the same
  // EXPECT_EQ as contents.
  std::string Bytes(std::wstring_view name) const { return ReadFileBytes(folder() / name).value_or("(missing)"); }
  void Put(std::wstring_view name, std::string_view bytes) const {
    // Writes the bytes exactly as given, with no mark, to stand for a file edited or damaged
    // outside the bridge.
    std::ofstream(folder() / name, std::ios::binary) << bytes;
  }
  std::wstring Set(std::wstring key, std::wstring value) {
    return Answer(Request("web.storage.set", {{"key", std::move(key)}, {"value", std::move(value)}}));
  }

  qh::test::ScratchFolder scratch_;
  // Declared after scratch_ because it is built from scratch_.str(), and members are built in
  // declaration order.
  ScopedStorageDataFolder dataFolder_{scratch_.str()};
};

TEST_F(StorageTest, KeyValueFileBytes) {
  // Holds a quote, a backslash, CR and LF, an embedded U+0000 and a non-ASCII letter, each of
  // which needs escaping in JSON.
  const std::wstring tricky = std::wstring(L"q\"b\\c\r\nd") + L'\0' + L"\u00E9";
  // Removing an absent key still succeeds, and the store is written as an empty object.
  EXPECT_EQ(Answer(Request("web.storage.remove", {{"key", L"absent"}})), L"window.cb(true);");
  EXPECT_EQ(Bytes(L"storage.json"), std::string(kMark) + "{}");
  EXPECT_EQ(Set(L"a", L"1"), L"window.cb(true, \"\");");
  EXPECT_EQ(Set(L"b", tricky), L"window.cb(true, \"\");");
  EXPECT_EQ(Set(L"a", L"2"), L"window.cb(true, \"\");");
  // Setting "a" a second time moved it behind "b": a set drops the old member and appends the new
  // one, so the order here is b then a.
  EXPECT_EQ(Bytes(L"storage.json"), std::string(kMark) + "{\"b\":\"q\\\"b\\\\c\\r\\nd\\u0000\xC3\xA9\",\"a\":\"2\"}");
  EXPECT_EQ(Answer(Request("web.storage.keys")), L"window.cb([\"b\",\"a\"]);");
  EXPECT_EQ(Answer(Request("web.storage.get", {{"key", L"b"}})), L"window.cb(\"q\\\"b\\\\c\\r\\nd\\u0000\u00E9\");");
  // Keys are compared case-sensitively, so "B" does not find "b".
  EXPECT_EQ(Answer(Request("web.storage.get", {{"key", L"B"}})), L"window.cb(null);");
  EXPECT_EQ(Set(L"", L"x"), L"window.cb(false, \"Key cannot be empty\");");
  // The page sends null as "null"; a number sent as JSON is stored as its text.
  EXPECT_EQ(Answer(Request("web.storage.set", {{"key", L"n"}, Raw("value", L"12.50")})), L"window.cb(true, \"\");");
  EXPECT_EQ(Answer(Request("web.storage.get", {{"key", L"n"}})), L"window.cb(\"12.50\");");
  EXPECT_EQ(Answer(Request("web.storage.set", {{"key", L"o"}, Raw("value", L"{}")})),
            L"window.cb(false, \"The member \\\"value\\\" is not a text\");");
  EXPECT_EQ(Answer(Request("web.storage.remove", {{"key", L"b"}})), L"window.cb(true);");
  // "n" was appended after "a", and removing "b" leaves the others in their order.
  EXPECT_EQ(Bytes(L"storage.json"), std::string(kMark) + "{\"a\":\"2\",\"n\":\"12.50\"}");
  EXPECT_EQ(Answer(Request("web.storage.clear")), L"window.cb(true);");
  EXPECT_EQ(Bytes(L"storage.json"), std::string(kMark) + "{}");
  // Without a callback nothing is read, written or answered.
  EXPECT_EQ(Answer(Request("web.storage.set", {{"key", L"k"}, {"value", L"v"}}, nullptr)), L"(none)");
  EXPECT_EQ(Bytes(L"storage.json"), std::string(kMark) + "{}");
}

TEST_F(StorageTest, HandEditedFile) {
  // A number past a double's range is valid JSON: the file is read, not set aside.
  Put(L"storage.json",
      "{\"s\":\"text\",\"n\":5,\"t\":true,\"z\":null,\"l\":[1,\"x\"],\"s\":\"second\",\"b\":1e400}");
  struct Case {
    const wchar_t* key;
    const wchar_t* reply;
  };
  // Members that are not strings come back as their JSON text, and of the two "s" members the
  // first one is the one read.
  const Case cases[] = {
      {L"s", L"window.cb(\"text\");"},     {L"n", L"window.cb(\"5\");"},
      {L"t", L"window.cb(\"true\");"},     {L"z", L"window.cb(\"null\");"},
      {L"l", L"window.cb(\"[1,\\\"x\\\"]\");"}, {L"b", L"window.cb(\"1e400\");"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Answer(Request("web.storage.get", {{"key", c.key}})), c.reply);
  }
  // Setting a key drops every member of that name.
  EXPECT_EQ(Set(L"s", L"new"), L"window.cb(true, \"\");");
  EXPECT_EQ(Bytes(L"storage.json"),
            std::string(kMark) + "{\"n\":5,\"t\":true,\"z\":null,\"l\":[1,\"x\"],\"b\":1e400,\"s\":\"new\"}");
  // The file parsed, so no backup copy is made before it is rewritten.
  EXPECT_FALSE(std::filesystem::exists(folder() / L"storage.json.bak"));
}

TEST_F(StorageTest, UnreadableFileIsKeptBeforeItIsReplaced) {
  for (const std::string_view damaged : {std::string_view("[1,2]"), std::string_view("not json"),
                                         std::string_view("\xEF\xBB\xBF{\"a\":\"\xFF\"}")}) {
    SCOPED_TRACE(std::string(damaged));
    Put(L"storage.json", damaged);
    // Removes the previous pass's copy so that the backup check sees only this pass's damaged
    // bytes.
    std::filesystem::remove(folder() / L"storage.json.bak");
    // A store that is not a readable JSON object reads as empty.
    EXPECT_EQ(Answer(Request("web.storage.keys")), L"window.cb([]);");
    EXPECT_EQ(Answer(Request("web.storage.get", {{"key", L"a"}})), L"window.cb(null);");
    // Reads leave the damaged file untouched; only a write replaces it.
    EXPECT_EQ(Bytes(L"storage.json"), damaged);
    EXPECT_EQ(Set(L"k", L"v"), L"window.cb(true, \"\");");
    EXPECT_EQ(Bytes(L"storage.json"), std::string(kMark) + "{\"k\":\"v\"}");
    // The first set after a failed read copies the old bytes to storage.json.bak before writing
    // the new store.
    EXPECT_EQ(Bytes(L"storage.json.bak"), damaged);
  }
}

TEST_F(StorageTest, NamedFiles) {
  const std::wstring text = std::wstring(L"one\r\ntwo\rthree\n\"q\" \\ ") + L'\0';
  EXPECT_EQ(Answer(Request("web.storage.writeFile", {{"name", L"notes.txt"}, {"content", text}})),
            L"window.cb(true, \"\");");
  // The content is stored after the mark with its CR LF, lone CR and trailing U+0000 exactly as
  // sent.
  EXPECT_EQ(Bytes(L"notes.txt"), std::string(kMark) + "one\r\ntwo\rthree\n\"q\" \\ " + std::string(1, '\0'));
  // On reading, CR LF and a lone CR both come back as LF.
  EXPECT_EQ(Answer(Request("web.storage.readFile", {{"name", L"notes.txt"}})),
            L"window.cb(\"one\\ntwo\\nthree\\n\\\"q\\\" \\\\ \\u0000\");");
  // With no content member the file holds only the mark.
  EXPECT_EQ(Answer(Request("web.storage.writeFile", {{"name", L"empty"}})), L"window.cb(true, \"\");");
  EXPECT_EQ(Bytes(L"empty"), std::string(kMark));
  Put(L"plain.txt", "caf\xC3\xA9");
  // A file without the mark is still read as text.
  EXPECT_EQ(Answer(Request("web.storage.readFile", {{"name", L"plain.txt"}})), L"window.cb(\"caf\u00E9\");");
  EXPECT_EQ(Answer(Request("web.storage.readFile", {{"name", L"missing"}})), L"window.cb(null);");
  // Deleting a file that is not there reports success.
  EXPECT_EQ(Answer(Request("web.storage.deleteFile", {{"name", L"missing"}})), L"window.cb(true);");
  EXPECT_EQ(Answer(Request("web.storage.deleteFile", {{"name", L"plain.txt"}})), L"window.cb(true);");
  EXPECT_EQ(Bytes(L"plain.txt"), "(missing)");

  // Sanitised names.
  EXPECT_EQ(Answer(Request("web.storage.writeFile", {{"name", L"../up.txt"}, {"content", L"u"}})),
            L"window.cb(true, \"\");");
  // The ".." pair is dropped and the slash becomes "_", so the file lands inside the storage
  // folder.
  EXPECT_EQ(Bytes(L"_up.txt"), std::string(kMark) + "u");
  EXPECT_EQ(Answer(Request("web.storage.writeFile", {{"name", L"a/b\\c"}, {"content", L"c"}})),
            L"window.cb(true, \"\");");
  EXPECT_EQ(Bytes(L"a_b_c"), std::string(kMark) + "c");
  // Pairs of dots go left to right; one left over stays.
  EXPECT_EQ(Answer(Request("web.storage.writeFile", {{"name", L"d" + std::wstring(1'000'001, L'.') + L"ots"}})),
            L"window.cb(true, \"\");");
  // The 1,000,001 dots hold 500,000 pairs, which are all dropped, leaving the one odd dot between
  // "d" and "ots".
  EXPECT_EQ(Bytes(L"d.ots"), std::string(kMark));
  // Nothing was written to the scratch root above the storage folder.
  EXPECT_FALSE(std::filesystem::exists(scratch_.path() / L"up.txt"));

  Set(L"k", L"v");
  std::filesystem::create_directory(folder() / L"sub");
  const std::wstring list = Answer(Request("web.storage.listFiles"));
  for (const wchar_t* name : {L"\"notes.txt\"", L"\"empty\"", L"\"_up.txt\"", L"\"a_b_c\""})
    EXPECT_NE(list.find(name), std::wstring::npos) << name;
  EXPECT_EQ(list.find(L"storage.json"), std::wstring::npos);
  // Subfolders are left out of the list, as is the store's own file.
  EXPECT_EQ(list.find(L"sub"), std::wstring::npos);
  // Only the case of the store's file name changes, and listFiles still leaves it out, so that
  // name is compared without regard to case.
  std::filesystem::rename(folder() / L"storage.json", folder() / L"STORAGE.JSON");
  EXPECT_EQ(Answer(Request("web.storage.listFiles")).find(L"STORAGE"), std::wstring::npos);

  // getDir returns the storage folder with a trailing separator, escaped as a script string.
  EXPECT_EQ(Answer(Request("web.storage.getDir")),
            L"window.cb(\"" + Escape((folder() / L"").wstring()) + L"\");");
}

// The page gets only the null; the reply names the limit.
TEST_F(StorageTest, ReadFileRefusesAFileOverTheLimit) {
  // Makes a file one byte past kLongestBodyForPage.
  qh::test::SparseFile(folder() / L"large.txt", kLongestBodyForPage + 1);
  EXPECT_EQ(Answer(Request("web.storage.readFile", {{"name", L"large.txt"}})),
            L"window.cb(null, \"The file is larger than the limit of 64 MiB\");");
}

// The store's file, mark and all, is at most the page's limit: a set that would
// pass it is refused and leaves the file (and a damaged one's copy) as it was;
// a file past it, written by other means, is refused before any of it is read.
TEST_F(StorageTest, TheStoreKeepsWithinThePagesLimit) {
  // The mark, then {"big":"xx…"}: `size` bytes in all.
  auto storeOf = [](uint64_t size) {
    // `{"big":"` is 8 bytes and `"}` is 2, hence the 10. For example, storeOf(kMark.size() + 12)
    // holds two x's, and for any size the string is exactly size bytes long.
    return std::string(kMark) + "{\"big\":\"" + std::string(size - kMark.size() - 10, 'x') + "\"}";
  };
  const std::wstring wouldPass = L"window.cb(false, \"The store would pass its limit of 64 MiB\");";
  const std::wstring tooLarge = L"window.cb(false, \"The file is larger than the limit of 64 MiB\");";
  // A set of "a" to "v" adds 8 bytes: ,"a":"v"
  const struct {
    const char* name;
    uint64_t size;
    std::wstring setReply;
    std::wstring keysReply;
  } cases[] = {
      {"ends at the limit", kLongestBodyForPage - 8, L"window.cb(true, \"\");", L"window.cb([\"big\",\"a\"]);"},
      {"would pass it by a byte", kLongestBodyForPage - 7, wouldPass, L"window.cb([\"big\"]);"},
      {"is past it", kLongestBodyForPage + 1, tooLarge, L"window.cb([]);"},
  };
  // The first case ends at kLongestBodyForPage - 8 + 8, exactly the limit, and is kept. The second
  // ends one byte past it and is refused. The third is already past the limit before the set.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put(L"storage.json", storeOf(c.size));
    EXPECT_EQ(Set(L"a", L"v"), c.setReply);
    // The oversized file reads as an empty store because it is refused before it is read.
    EXPECT_EQ(Answer(Request("web.storage.keys")), c.keysReply);
    // For both refusals the file keeps its old size and "a" was never stored.
    if (c.setReply == wouldPass || c.setReply == tooLarge) {
      EXPECT_EQ(std::filesystem::file_size(folder() / L"storage.json"), c.size);
      EXPECT_EQ(Answer(Request("web.storage.get", {{"key", L"a"}})), L"window.cb(null);");
    }
  }
  // One value alone past the limit: the store is as it was, nothing beside it.
  Put(L"storage.json", "not json");
  // The value alone is kLongestBodyForPage characters, so the store would pass the limit whatever
  // the old file held. The damaged file is neither replaced nor copied to a backup.
  EXPECT_EQ(Set(L"huge", std::wstring(kLongestBodyForPage, L'v')), wouldPass);
  EXPECT_EQ(Bytes(L"storage.json"), "not json");
  EXPECT_FALSE(std::filesystem::exists(folder() / L"storage.json.bak"));
}

TEST_F(StorageTest, RefusedNamesTouchNothing) {
  struct Case {
    std::wstring name;
    const wchar_t* writeReply;
  };
  const wchar_t* const kInvalid = L"window.cb(false, \"Invalid file name\");";
  // Reserved device names with or without an extension, a device name with a blank before its
  // extension, a colon, a trailing dot, wildcard characters and a control character.
  const Case cases[] = {
      {L"CON", kInvalid},    {L"con.txt", kInvalid}, {L"NUL", kInvalid},      {L"nul.tar.gz", kInvalid},
      {L"COM1", kInvalid},   {L"LPT9", kInvalid},    {L"Aux .log", kInvalid}, {L"a:b", kInvalid},
      {L"x.", kInvalid},     {L"?", kInvalid},       {L"a*b", kInvalid},      {L"tab\there", kInvalid},
      {std::wstring(L"a\0b", 3), L"window.cb(false, \"Invalid NUL character in name\");"},
      {L"  .. ", L"window.cb(false, \"File name cannot be empty\");"},
      {L"", L"window.cb(false, \"File name cannot be empty\");"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Answer(Request("web.storage.writeFile", {{"name", c.name}, {"content", L"x"}})), c.writeReply);
    // readFile answers null for every refused name.
    EXPECT_EQ(Answer(Request("web.storage.readFile", {{"name", c.name}})), L"window.cb(null);");
    // A name that reduces to empty ("  .. " loses its blanks and dots) deletes nothing and reports
    // success, while other refused names report failure.
    EXPECT_EQ(Answer(Request("web.storage.deleteFile", {{"name", c.name}})),
              c.name.empty() || c.name == L"  .. " ? L"window.cb(true);" : L"window.cb(false);");
  }
  // No refused name created anything in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(folder()));
}

TEST_F(StorageTest, FailedWritesLeaveTheOldBytes) {
  EXPECT_EQ(Answer(Request("web.storage.writeFile", {{"name", L"held.txt"}, {"content", L"old"}})),
            L"window.cb(true, \"\");");
  Set(L"k", L"old");
  const std::string heldBefore = Bytes(L"held.txt");
  const std::string storeBefore = Bytes(L"storage.json");
  {
    // Another program reads both files and lets nobody replace or delete them.
    std::vector<UniqueHandle> held;
    // Opening with only FILE_SHARE_READ still lets the bridge read the files but not open them for
    // writing or delete them.
    for (const wchar_t* name : {L"held.txt", L"storage.json"})
      held.emplace_back(CreateFileW((folder() / name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    const std::wstring reply = Answer(Request("web.storage.writeFile", {{"name", L"held.txt"}, {"content", L"new"}}));
    EXPECT_TRUE(reply.starts_with(L"window.cb(false, \"")) << reply;
    EXPECT_TRUE(Set(L"k", L"new").starts_with(L"window.cb(false, \""));
    EXPECT_EQ(Answer(Request("web.storage.clear")), L"window.cb(false);");
    EXPECT_EQ(Answer(Request("web.storage.deleteFile", {{"name", L"held.txt"}})), L"window.cb(false);");
    // Reads still work and see the old value.
    EXPECT_EQ(Answer(Request("web.storage.get", {{"key", L"k"}})), L"window.cb(\"old\");");
  }
  // The handles closed at the end of the block, and both files still hold their old bytes.
  EXPECT_EQ(Bytes(L"held.txt"), heldBefore);
  EXPECT_EQ(Bytes(L"storage.json"), storeBefore);
  // Nothing of the failed writes is left beside the files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 2);
}

TEST_F(StorageTest, MissingStorageFolder) {
  // Removes the folder the constructor made.
  std::filesystem::remove_all(folder());
  EXPECT_EQ(Answer(Request("web.storage.listFiles")), L"window.cb([]);");
  EXPECT_EQ(Answer(Request("web.storage.keys")), L"window.cb([]);");
  EXPECT_TRUE(Set(L"k", L"v").starts_with(L"window.cb(false, \""));
  EXPECT_EQ(Answer(Request("web.storage.clear")), L"window.cb(false);");
  // No request recreates the folder.
  EXPECT_FALSE(std::filesystem::exists(folder()));
}

}  // namespace
}  // namespace qh::bridge
