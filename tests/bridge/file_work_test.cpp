// Long file work stops between its steps when asked, and what it leaves behind
// is whole: no half copy, the old file as it was, the rest of a tree in place.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bridge/file_copy.h"
#include "bridge/file_operations.h"
#include "bridge/folder_tree.h"
#include "common/failure.h"
#include "common/replacing_file.h"
#include "common/system_error.h"
#include "common/text.h"
#include "common/unique_handle.h"
#include "support/import_patch.h"
#include "support/log_capture.h"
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

TEST(FileWorkTest, ACopyIsWholeWithTheSourcesTimeAndReadOnlyMark) {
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
  const fs::path target = scratch.Write(L"b.bin", "old");
  CopyFileWhole(source.wstring(), target.wstring(), {});
  EXPECT_TRUE(FileBytes(target) == bytes);
  const FILETIME copied = LastWrite(target);
  EXPECT_EQ(CompareFileTime(&old, &copied), 0);
  EXPECT_TRUE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_READONLY);
  SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(FilesUnder(scratch.path()).size(), 2u);  // nothing beside them

  // An empty file is a file too.
  const fs::path empty = scratch.Write(L"e", "");
  CopyFileWhole(empty.wstring(), (scratch.path() / L"e2").wstring(), {});
  EXPECT_TRUE(fs::exists(scratch.path() / L"e2"));
  EXPECT_EQ(FileBytes(scratch.path() / L"e2"), "");
}

BOOL WINAPI RefuseAttributes(LPCWSTR, DWORD) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

// Once the copy has replaced the destination its old content is gone: the copy
// is done though the source's attributes could not follow it, which the debug
// log says.
TEST(FileWorkTest, ACopyInPlaceIsDoneThoughItsAttributesFail) {
  qh::test::ScratchFolder scratch;
  const fs::path source = scratch.Write(L"a.bin", "new");
  ASSERT_TRUE(SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_HIDDEN));
  const fs::path target = scratch.Write(L"b.bin", "old");
  qh::test::LogCapture log;
  {
    const qh::test::ScopedImportPatch refuse("kernel32.dll", "SetFileAttributesW",
                                             reinterpret_cast<void*>(RefuseAttributes));
    ASSERT_TRUE(refuse.patched());
    EXPECT_NO_THROW(CopyFileWhole(source.wstring(), target.wstring(), {}));
  }
  EXPECT_EQ(FileBytes(target), "new");
  EXPECT_TRUE(log.Contains(L"Copy: the attributes of " + source.wstring() + L" could not be put on " +
                           target.wstring() + L": "));
  SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_NORMAL);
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

// Each file's name with a digest of its bytes: a failure prints a short listing,
// not megabytes.
std::map<std::wstring, size_t> Digests(const std::map<std::wstring, std::string>& files) {
  std::map<std::wstring, size_t> digests;
  for (const auto& [name, bytes] : files) digests[name] = std::hash<std::string>{}(bytes);
  return digests;
}

std::map<std::wstring, size_t> Digests(const fs::path& folder) { return Digests(FilesUnder(folder)); }

// Read-only files are cleared before the scratch folder goes: the system
// refuses to delete them.
struct ReadOnlyCleared {
  fs::path folder;
  ~ReadOnlyCleared() {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
};

// A copy that fails or is stopped leaves the destination as it was and nothing
// beside it, whatever the source's attributes: a read-only temporary file
// could not be removed.
TEST(FileWorkTest, AFailedCopyLeavesNothingWhateverTheSourcesAttributes) {
  constexpr DWORD kAttributes[] = {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_READONLY,
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM};
  enum class Cause { DestinationIsAFolder, StoppedDuringThePieces, StoppedAfterThePieces };
  for (DWORD attributes : kAttributes) {
    for (Cause cause : {Cause::DestinationIsAFolder, Cause::StoppedDuringThePieces, Cause::StoppedAfterThePieces}) {
      SCOPED_TRACE(testing::Message() << "attributes " << attributes << ", cause " << static_cast<int>(cause));
      qh::test::ScratchFolder scratch;
      ReadOnlyCleared cleared{scratch.path()};
      const fs::path source = scratch.Write(L"a.bin", Pattern((size_t{9} << 20) + 5));
      scratch.Write(L"b.bin", "old");
      fs::create_directories(scratch.path() / L"folder");
      ASSERT_TRUE(SetFileAttributesW(source.c_str(), attributes));
      const std::map<std::wstring, size_t> before = Digests(scratch.path());
      // Three pieces ask three times, the end of the source once more, the
      // placing once more: the fifth question comes after the pieces.
      StopAfter stop{cause == Cause::StoppedDuringThePieces ? 2 : cause == Cause::StoppedAfterThePieces ? 5 : 1000};
      const fs::path destination = scratch.path() / (cause == Cause::DestinationIsAFolder ? L"folder" : L"b.bin");
      EXPECT_THROW(CopyFileWhole(source.wstring(), destination.wstring(), stop.check()), Failure);
      EXPECT_EQ(Digests(scratch.path()), before);
      EXPECT_TRUE(fs::is_empty(scratch.path() / L"folder"));
      if (cause == Cause::StoppedAfterThePieces) {
        EXPECT_EQ(stop.asked, 5);
      }
    }
  }
}

// A move across volumes (here on one, as the work is the same) is a whole copy
// under the destination's name before the source goes; stopped before, during
// or after the pieces, or refused by an existing destination, it leaves the
// source whole and the destination's name as it was.
TEST(FileWorkTest, AMoveIsNeverHalfDone) {
  const std::string bytes = Pattern((size_t{9} << 20) + 5);
  struct Case {
    const char* name;
    int stopAt;  // the question that stops it; 0: none
    bool destinationExists;
    bool takenMeanwhile;  // another writer makes the destination while the copy is made
    bool moved;
  } cases[] = {
      {"moved", 0, false, false, true},
      {"stopped before", 1, false, false, false},
      {"stopped during", 3, false, false, false},
      {"stopped after the pieces", 5, false, false, false},
      {"onto a file", 0, true, false, false},
      {"stopped, onto a file", 3, true, false, false},
      {"the name taken while the copy is made", 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qh::test::ScratchFolder scratch;
    const fs::path source = scratch.Write(L"a.bin", bytes);
    const fs::path destination = scratch.path() / L"b.bin";
    if (c.destinationExists) scratch.Write(L"b.bin", "there");
    const FILETIME written = LastWrite(source);
    std::map<std::wstring, size_t> before = Digests(scratch.path());
    StopAfter stop{c.stopAt ? c.stopAt : 1000};
    StopCheck check = stop.check();
    if (c.takenMeanwhile) {
      before = Digests({{L"a.bin", bytes}, {L"b.bin", "theirs"}});
      // Past the up-front check, at the second piece.
      check = [&, asked = stop.check()] {
        if (stop.asked == 1) scratch.Write(L"b.bin", "theirs");
        return asked();
      };
    }
    if (c.moved) {
      MoveFileAcrossVolumes(source.wstring(), destination.wstring(), check);
      EXPECT_EQ(stop.asked, 5);  // the count the stopped cases rely on
      EXPECT_EQ(Digests(scratch.path()), Digests({{L"b.bin", bytes}}));
      const FILETIME moved = LastWrite(destination);
      EXPECT_EQ(CompareFileTime(&written, &moved), 0);
    } else {
      EXPECT_THROW(MoveFileAcrossVolumes(source.wstring(), destination.wstring(), check), Failure);
      EXPECT_EQ(Digests(scratch.path()), before);
    }
    if (c.takenMeanwhile) {
      EXPECT_EQ(stop.asked, 5) << "refused before the copy was whole: the placing was never reached";
    }
  }

  // A read-only file moves with its mark, as a rename would move it.
  qh::test::ScratchFolder scratch;
  ReadOnlyCleared cleared{scratch.path()};
  const fs::path source = scratch.Write(L"r.txt", "kept");
  SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_READONLY);
  MoveFileAcrossVolumes(source.wstring(), (scratch.path() / L"s.txt").wstring(), {});
  EXPECT_EQ(FilesUnder(scratch.path()), (std::map<std::wstring, std::string>{{L"s.txt", "kept"}}));
  EXPECT_TRUE(GetFileAttributesW((scratch.path() / L"s.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
}

// Every destination the system's own move would place moves: a name of the
// longest length a folder takes, and a path of the longest plain length. The
// temporary copy beside it is shortened to fit, and still known as the
// destination's.
TEST(FileWorkTest, ALongestNameAndALongestPathMove) {
  qh::test::ScratchFolder scratch;
  const std::wstring longestName = std::wstring(251, L'n') + L".bin";
  fs::path deep = scratch.path();
  while (deep.native().size() < MAX_PATH - 40) deep /= std::wstring(30, L'd');
  fs::create_directories(deep);
  const fs::path longestPath = deep / std::wstring(MAX_PATH - 1 - deep.native().size() - 1, L'p');
  ASSERT_EQ(longestPath.native().size(), size_t{MAX_PATH - 1});
  for (const fs::path& destination : {scratch.path() / longestName, longestPath}) {
    SCOPED_TRACE(testing::PrintToString(destination.native().size()));
    const fs::path source = scratch.Write(L"a.bin", "content");
    MoveFileAcrossVolumes(source.wstring(), destination.wstring(), {});
    EXPECT_EQ(FileBytes(destination), "content");
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(FilesUnder(destination.parent_path()).size(), 1u) << "something was left beside it";
  }
  const fs::path longestNamed = scratch.path() / longestName;
  const ReplacingFile unused(longestNamed);
  EXPECT_LE(unused.temporary().filename().native().size(), 255u);
  EXPECT_TRUE(IsReplacingTemporary(unused.temporary())) << "a leftover would not be known for ours";
}

namespace refused_deletion {

decltype(&SetFileInformationByHandle) setInformation = nullptr;
// The deletions still to be refused, the first the source's.
int refusals = 0;
// Another program at work as the source's deletion is refused.
std::function<void()> meanwhile;

BOOL WINAPI Set(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* info, DWORD size) {
  if (kind == FileDispositionInfo && refusals > 0) {
    --refusals;
    if (meanwhile) meanwhile();
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return setInformation(file, kind, info, size);
}

}  // namespace refused_deletion

// A source another program has open for writing, or holds without letting it be
// deleted, is not moved: the system's sharing error, both files as they were.
// One whose deletion is refused once its copy is placed takes the copy back, and
// keeps its read-only mark. The copy goes back through a handle on it: a file
// another program put under the destination's name by then stays.
TEST(FileWorkTest, AMoveWhoseSourceMustStayLeavesBothAsTheyWere) {
  const struct {
    const char* name;
    DWORD access;  // of another program's handle; 0: none
    DWORD share;
    bool deletionRefused;
    // Another program moves the placed copy aside and puts its own file in its place.
    bool replacedMeanwhile;
  } cases[] = {
      {"open for writing", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false, false},
      {"open for appending, sharing everything", FILE_APPEND_DATA,
       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false, false},
      {"open for reading, not to be deleted", GENERIC_READ, FILE_SHARE_READ, false, false},
      {"its deletion refused", 0, 0, true, false},
      {"its deletion refused, the destination another's by then", 0, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qh::test::ScratchFolder scratch;
    ReadOnlyCleared cleared{scratch.path()};
    const fs::path source = scratch.Write(L"a.bin", "held");
    const fs::path destination = scratch.path() / L"b.bin";
    if (c.deletionRefused) {
      ASSERT_TRUE(SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    const UniqueHandle held(
        c.access ? CreateFileW(source.c_str(), c.access, c.share, nullptr, OPEN_EXISTING, 0, nullptr) : nullptr);
    ASSERT_EQ(bool(held), c.access != 0);
    std::optional<qh::test::ScopedImportPatch> refuse;
    bool replaced = false;
    if (c.deletionRefused) {
      refused_deletion::refusals = 1;
      refused_deletion::meanwhile = [&] {
        if (!c.replacedMeanwhile) return;
        replaced = MoveFileExW(destination.c_str(), (scratch.path() / L"aside.bin").c_str(), 0) &&
                   scratch.Write(L"b.bin", "theirs") == destination;
      };
      refuse.emplace("kernel32.dll", "SetFileInformationByHandle", reinterpret_cast<void*>(refused_deletion::Set),
                     reinterpret_cast<void**>(&refused_deletion::setInformation));
      ASSERT_TRUE(refuse->patched());
    }
    try {
      MoveFileAcrossVolumes(source.wstring(), destination.wstring(), {});
      ADD_FAILURE() << "moved";
    } catch (const Failure& failure) {
      const std::wstring expected = L"Cannot rename " + source.wstring() + L": " +
                                    SystemErrorText(c.deletionRefused ? ERROR_ACCESS_DENIED : ERROR_SHARING_VIOLATION);
      EXPECT_EQ(failure.message(), expected);
    }
    refuse.reset();
    refused_deletion::meanwhile = nullptr;
    EXPECT_EQ(replaced, c.replacedMeanwhile);
    std::map<std::wstring, std::string> expected{{L"a.bin", "held"}};
    if (c.replacedMeanwhile) expected[L"b.bin"] = "theirs";
    std::map<std::wstring, std::string> files = FilesUnder(scratch.path());
    // Wine deletes through a handle by the name that handle last gave the file,
    // and only while that name is still the file's: the copy another handle
    // moved aside stays there. The system takes it away wherever it is.
    const bool underWine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    if (c.replacedMeanwhile && underWine && files.contains(L"aside.bin")) {
      EXPECT_EQ(files[L"aside.bin"], "held");
      files.erase(L"aside.bin");
    }
    EXPECT_EQ(files, expected);
    EXPECT_EQ(GetFileAttributesW(source.c_str()) & FILE_ATTRIBUTE_READONLY,
              c.deletionRefused ? DWORD{FILE_ATTRIBUTE_READONLY} : 0u);
  }
}

// While its copy is made the source is the move's alone: no one may write it,
// delete it, or rename it and put another file under its name, which would be
// deleted in its stead. The file that was read is the one that goes.
TEST(FileWorkTest, AMovesSourceCannotBeWrittenOrReplacedWhileItIsCopied) {
  qh::test::ScratchFolder scratch;
  const std::string bytes = Pattern((size_t{9} << 20) + 5);
  const fs::path source = scratch.Write(L"a.bin", bytes);
  const fs::path aside = scratch.path() / L"aside.bin";
  int asked = 0;
  std::vector<DWORD> refusals;
  const StopCheck tryOthers = [&] {
    if (++asked != 2) return false;  // within the pieces
    const UniqueHandle writer(CreateFileW(source.c_str(), GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    refusals.push_back(writer ? ERROR_SUCCESS : GetLastError());
    refusals.push_back(MoveFileExW(source.c_str(), aside.c_str(), 0) ? ERROR_SUCCESS : GetLastError());
    refusals.push_back(DeleteFileW(source.c_str()) ? ERROR_SUCCESS : GetLastError());
    return false;
  };
  MoveFileAcrossVolumes(source.wstring(), (scratch.path() / L"b.bin").wstring(), tryOthers);
  EXPECT_EQ(refusals, std::vector<DWORD>(3, ERROR_SHARING_VIOLATION)) << "write, rename, delete";
  EXPECT_EQ(Digests(scratch.path()), Digests({{L"b.bin", bytes}}));
}

// A file system with named streams, played on one without: a path's stream
// "file:name:$DATA" is the plain file "file#name" beside it, and a file's
// streams are those sidecar files.
namespace streams {

const HANDLE kFind = reinterpret_cast<HANDLE>(0x5EA);
std::vector<std::wstring> listed;
size_t next = 0;
decltype(&CreateFileW) createFile = nullptr;
decltype(&FindClose) findClose = nullptr;
decltype(&MoveFileExW) moveFile = nullptr;

void Fill(WIN32_FIND_STREAM_DATA* data) {
  wcscpy_s(data->cStreamName, listed[next++].c_str());
}

HANDLE WINAPI FindFirst(LPCWSTR path, STREAM_INFO_LEVELS, LPVOID data, DWORD) {
  listed = {L"::$DATA"};
  const fs::path file(path);
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    const std::wstring name = entry.path().filename().wstring();
    const std::wstring prefix = file.filename().wstring() + L"#";
    if (name.starts_with(prefix)) listed.push_back(L":" + name.substr(prefix.size()) + L":$DATA");
  }
  next = 0;
  Fill(static_cast<WIN32_FIND_STREAM_DATA*>(data));
  return kFind;
}

BOOL WINAPI FindNext(HANDLE, LPVOID data) {
  if (next == listed.size()) {
    SetLastError(ERROR_HANDLE_EOF);
    return FALSE;
  }
  Fill(static_cast<WIN32_FIND_STREAM_DATA*>(data));
  return TRUE;
}

BOOL WINAPI Close(HANDLE find) { return find == kFind ? TRUE : findClose(find); }

BOOL WINAPI Volume(HANDLE, LPWSTR, DWORD, LPDWORD, LPDWORD, LPDWORD flags, LPWSTR, DWORD) {
  *flags = FILE_NAMED_STREAMS;
  return TRUE;
}

HANDLE WINAPI Create(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                     DWORD flags, HANDLE model) {
  std::wstring name(path);
  if (const size_t colon = name.find(L':', 2); colon != name.npos)
    name = name.substr(0, colon) + L"#" + name.substr(colon + 1, name.find(L':', colon + 1) - colon - 1);
  return createFile(name.c_str(), access, share, security, disposition, flags, model);
}

// A file's streams go where it goes.
BOOL WINAPI Move(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (!moveFile(from, to, flags)) return FALSE;
  const fs::path source(from);
  for (const auto& entry : fs::directory_iterator(source.parent_path())) {
    const std::wstring name = entry.path().filename().wstring();
    const std::wstring prefix = source.filename().wstring() + L"#";
    if (name.starts_with(prefix)) fs::rename(entry.path(), std::wstring(to) + L"#" + name.substr(prefix.size()));
  }
  return TRUE;
}

}  // namespace streams

// The named streams go with the content (among them the mark of a download from
// the internet); where the target keeps none, as under Wine, the copy goes on
// without them.
TEST(FileWorkTest, NamedStreamsAreCopiedWhereTheFileSystemKeepsThem) {
  qh::test::ScratchFolder scratch;
  const fs::path source = scratch.Write(L"a.bin", "content");
  scratch.Write(L"a.bin#Zone.Identifier", "[ZoneTransfer]\r\nZoneId=3\r\n");
  scratch.Write(L"a.bin#notes", "");

  CopyFileWhole(source.wstring(), (scratch.path() / L"plain.bin").wstring(), {});
  EXPECT_EQ(FileBytes(scratch.path() / L"plain.bin"), "content");
  EXPECT_FALSE(fs::exists(scratch.path() / L"plain.bin#Zone.Identifier"));

  using qh::test::ScopedImportPatch;
  const ScopedImportPatch create("kernel32.dll", "CreateFileW", reinterpret_cast<void*>(streams::Create),
                                 reinterpret_cast<void**>(&streams::createFile));
  const ScopedImportPatch first("kernel32.dll", "FindFirstStreamW", reinterpret_cast<void*>(streams::FindFirst));
  const ScopedImportPatch next("kernel32.dll", "FindNextStreamW", reinterpret_cast<void*>(streams::FindNext));
  const ScopedImportPatch close("kernel32.dll", "FindClose", reinterpret_cast<void*>(streams::Close),
                                reinterpret_cast<void**>(&streams::findClose));
  const ScopedImportPatch volume("kernel32.dll", "GetVolumeInformationByHandleW",
                                 reinterpret_cast<void*>(streams::Volume));
  const ScopedImportPatch move("kernel32.dll", "MoveFileExW", reinterpret_cast<void*>(streams::Move),
                               reinterpret_cast<void**>(&streams::moveFile));
  ASSERT_TRUE(create.patched() && first.patched() && next.patched() && close.patched() && volume.patched() &&
              move.patched());

  CopyFileWhole(source.wstring(), (scratch.path() / L"copy.bin").wstring(), {});
  EXPECT_EQ(FileBytes(scratch.path() / L"copy.bin"), "content");
  EXPECT_EQ(FileBytes(scratch.path() / L"copy.bin#Zone.Identifier"), "[ZoneTransfer]\r\nZoneId=3\r\n");
  EXPECT_TRUE(fs::exists(scratch.path() / L"copy.bin#notes"));

  // A stop while the streams are copied takes the whole copy back.
  StopAfter stop{3};  // the content's one piece and its end, then the first stream
  EXPECT_THROW(CopyFileWhole(source.wstring(), (scratch.path() / L"stopped.bin").wstring(), stop.check()), Failure);
  EXPECT_EQ(stop.asked, 3);
  EXPECT_FALSE(fs::exists(scratch.path() / L"stopped.bin"));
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

namespace failing_read {

decltype(&ReadFile) readFile = nullptr;
int calls = 0;

// The first piece comes; then the share is gone.
BOOL WINAPI Read(HANDLE file, void* buffer, DWORD size, DWORD* read, OVERLAPPED* overlapped) {
  if (++calls == 1) return readFile(file, buffer, size, read, overlapped);
  SetLastError(ERROR_NETNAME_DELETED);
  return FALSE;
}

}  // namespace failing_read

// A read error underneath (a share or a stick pulled mid-read) is the read's
// failure, not an error raised in whatever touched a view of the file.
TEST(FileWorkTest, AReadErrorUnderneathIsTheReadsFailure) {
  qh::test::ScratchFolder scratch;
  const fs::path path = scratch.Write(L"far.bin", Pattern(kFilePiece + 10));
  const qh::test::ScopedImportPatch read("kernel32.dll", "ReadFile", reinterpret_cast<void*>(failing_read::Read),
                                         reinterpret_cast<void**>(&failing_read::readFile));
  ASSERT_TRUE(read.patched());
  try {
    ReadWholeFile(path.wstring(), {}, kFilePiece * 2);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_TRUE(failure.message().starts_with(L"Cannot read " + path.wstring() + L": ")) << WideToUtf8(failure.message());
  }
  EXPECT_EQ(failing_read::calls, 2);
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
