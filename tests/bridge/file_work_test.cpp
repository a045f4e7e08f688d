// Long file work stops between its steps when asked, and what it leaves behind
// is whole: no half copy, the old file as it was, the rest of a tree in place.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <map>
#include <string>

#include "bridge/file_operations.h"
#include "bridge/folder_tree.h"
#include "common/failure.h"
#include "support/scratch.h"

namespace qh::bridge {
namespace {

namespace fs = std::filesystem;
using qh::test::FileBytes;
using qh::test::FilesUnder;

// A stop that holds from its `after`-th question on; counts the questions.
struct StopAfter {
  int after;
  int asked = 0;
  StopCheck check() {
    return [this] { return ++asked >= after; };
  }
};

FILETIME LastWrite(const fs::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

// More than one piece, with bytes that show a piece out of place.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
  return bytes;
}

TEST(FileWorkTest, ACopyInPiecesIsWholeWithTheSourcesTimeAndReadOnlyMark) {
  qh::test::ScratchFolder scratch;
  const std::string bytes = Pattern((size_t{9} << 20) + 123);
  const fs::path source = scratch.Write(L"a.bin", bytes);
  FILETIME old{};
  old.dwHighDateTime = 0x01D00000;  // some day in 2014
  {
    HANDLE file = CreateFileW(source.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFileTime(file, nullptr, nullptr, &old);
    CloseHandle(file);
  }
  SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_READONLY);
  const fs::path target = scratch.path() / L"b.bin";
  CopyFileInPieces(source.wstring(), target.wstring(), {});
  EXPECT_TRUE(FileBytes(target) == bytes);
  const FILETIME copied = LastWrite(target);
  EXPECT_EQ(CompareFileTime(&old, &copied), 0);
  EXPECT_TRUE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY);
  SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);

  // An empty file is a file too.
  const fs::path empty = scratch.Write(L"e", "");
  CopyFileInPieces(empty.wstring(), (scratch.path() / L"e2").wstring(), {});
  EXPECT_TRUE(fs::exists(scratch.path() / L"e2"));
  EXPECT_EQ(FileBytes(scratch.path() / L"e2"), "");
}

TEST(FileWorkTest, AStoppedOrFailedCopyLeavesNoTarget) {
  qh::test::ScratchFolder scratch;
  const fs::path source = scratch.Write(L"a.bin", Pattern(size_t{20} << 20));
  const std::map<std::wstring, std::string> before = FilesUnder(scratch.path());
  StopAfter stop{2};
  EXPECT_THROW(CopyFileInPieces(source.wstring(), (scratch.path() / L"b.bin").wstring(), stop.check()), Failure);
  EXPECT_EQ(stop.asked, 2);  // stopped at the second piece, not at the end
  EXPECT_EQ(FilesUnder(scratch.path()), before);

  try {
    CopyFileInPieces((scratch.path() / L"missing").wstring(), (scratch.path() / L"c").wstring(), {});
    ADD_FAILURE() << "a missing source was copied";
  } catch (const Failure& failure) {
    EXPECT_TRUE(failure.message().starts_with(L"Cannot copy " + (scratch.path() / L"missing").wstring() + L": "))
        << failure.message();
  }
  EXPECT_EQ(FilesUnder(scratch.path()), before);
}

TEST(FileWorkTest, AStoppedWriteLeavesTheOldFileAndAStoppedReadGivesNothing) {
  qh::test::ScratchFolder scratch;
  const fs::path path = scratch.Write(L"a.txt", "old");
  StopAfter stop{2};
  EXPECT_THROW(WriteWholeFile(path.wstring(), Pattern(size_t{12} << 20), stop.check()), Failure);
  EXPECT_EQ(FilesUnder(scratch.path()), (std::map<std::wstring, std::string>{{L"a.txt", "old"}}));

  WriteWholeFile(path.wstring(), Pattern(size_t{5} << 20), {});
  StopAfter readStop{2};
  EXPECT_THROW(ReadWholeFile(path.wstring(), readStop.check()), Failure);
  EXPECT_EQ(readStop.asked, 2);
  EXPECT_TRUE(ReadWholeFile(path.wstring()) == Pattern(size_t{5} << 20));
}

// A reader's limit counts the file's own size: at it and under it the whole
// file comes back, over it the read fails and names the limit.
TEST(FileWorkTest, AReadOverItsLimitIsRefusedWithTheLimitNamed) {
  qh::test::ScratchFolder scratch;
  const struct {
    size_t size;
    uint64_t longest;
    bool refused;
  } cases[] = {{0, 10, false}, {9, 10, false}, {10, 10, false}, {11, 10, true}, {11, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes, limit " << c.longest);
    const fs::path path = scratch.Write(L"f" + std::to_wstring(c.size), Pattern(c.size));
    if (!c.refused) {
      EXPECT_TRUE(ReadWholeFile(path.wstring(), {}, c.longest) == Pattern(c.size));
      continue;
    }
    try {
      ReadWholeFile(path.wstring(), {}, c.longest);
      ADD_FAILURE() << "not refused";
    } catch (const FileTooLarge& tooLarge) {
      EXPECT_EQ(tooLarge.message(), L"The file is larger than the limit of 10 bytes");
    }
  }
}

TEST(FileWorkTest, AStoppedListingOrDeletionEndsAtTheNextEntry) {
  qh::test::ScratchFolder scratch;
  for (int folder = 0; folder < 4; ++folder)
    for (int file = 0; file < 10; ++file)
      scratch.Write(L"t\\" + std::to_wstring(folder) + L"\\" + std::to_wstring(file) + L".txt", "x");
  const std::wstring tree = (scratch.path() / L"t").wstring();
  ASSERT_EQ(ListFolderFiles(tree, L"*.txt", true).size(), 40u);

  StopAfter listing{15};
  EXPECT_THROW(ListFolderFiles(tree, L"*.txt", true, listing.check()), Failure);
  EXPECT_EQ(listing.asked, 15);

  // Past the listing of the first folder, into the deleting of its files.
  StopAfter deletion{25};
  EXPECT_THROW(DeleteFolderTree(tree, deletion.check()), Failure);
  EXPECT_EQ(deletion.asked, 25);
  const size_t left = FilesUnder(scratch.path()).size();
  EXPECT_GT(left, 20u);  // not more than a few entries went
  EXPECT_LT(left, 40u);  // but some did: the deletion had begun
}

}  // namespace
}  // namespace qh::bridge
