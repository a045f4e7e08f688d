/*
 * Tests for shell routines: reading the link time stamp of a PE image, walking a window's
 * first-child chain, and deleting folders without following links or touching drive roots. The
 * link-time test works out the expected date on its own, from the raw header bytes through the
 * system's time-zone conversion. Folder tests work inside a ScratchFolder, so anything they delete
 * lies within it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/module_path.h"
#include "shell/shell_routines.h"
#include "support/scratch.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

TEST(ExeLinkTimeTest, ReadsTheStampOfTheRunningImage) {
  // The image's first 4096 bytes, which must hold the DOS header, the PE signature and the file
  // header.
  std::ifstream file(fs::path(RunningExecutablePath()), std::ios::binary);
  std::vector<uint8_t> headers(4096);
  file.read(reinterpret_cast<char*>(headers.data()), static_cast<std::streamsize>(headers.size()));
  uint32_t peOffset = 0, stamp = 0;
  // Offset 60 of the DOS header holds the file offset of the "PE\0\0" signature.
  std::memcpy(&peOffset, headers.data() + 60, 4);
  ASSERT_LT(peOffset + 12u, headers.size());
  // The stamp follows the 4-byte signature and the 2-byte machine and section-count fields, so it
  // starts 8 bytes past the signature and ends at 12.
  std::memcpy(&stamp, headers.data() + peOffset + 8, 4);
  // The expected local time through another road: the system's file-time conversion.
  ULONGLONG ticks = (stamp + 11644473600ull) * 10000000ull;
  FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}, local;
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  double localSeconds = ((static_cast<ULONGLONG>(local.dwHighDateTime) << 32 | local.dwLowDateTime) / 1e7) -
                        11644473600.0;
  // 25569 days lie between the OLE Automation epoch and 1970, so the expected value is a local
  // date in days; the tolerance of 1/86400 day is one second.
  double expected = 25569.0 + localSeconds / 86400.0;
  EXPECT_NEAR(GetExeLinkTime(), expected, 1.0 / 86400.0);
  // Given the same header bytes, the span form must give exactly the running image's value.
  EXPECT_EQ(LinkTimeOfImage(headers), GetExeLinkTime());
}

// LinkTimeOfImage returns 0 for an image it cannot read; each step repairs one more part.
TEST(ExeLinkTimeTest, ZeroWithoutSignatures) {
  std::vector<uint8_t> image(512, 0);
  EXPECT_EQ(LinkTimeOfImage(image), 0);  // no "MZ"
  image[0] = 'M';
  image[1] = 'Z';
  image[60] = 128;
  EXPECT_EQ(LinkTimeOfImage(image), 0);  // no "PE\0\0"
  image[60] = 0xF0;
  image[61] = 0xFF;
  // 0xFFF0 = 65520 as the PE offset, far past the 512 bytes.
  EXPECT_EQ(LinkTimeOfImage(image), 0);  // the header lies beyond the bytes
  image[60] = 128;
  image[61] = 0;
  std::memcpy(image.data() + 128, "PE\0\0", 4);
  // The signature ends at 132 and the stamp would fill 136 to 140, so 136 bytes stop just short of
  // it.
  EXPECT_EQ(LinkTimeOfImage(std::span<const uint8_t>(image).first(136)), 0);  // cut before the stamp
  // The stamp here is zero, yet the result is not: a zero stamp means 1970, about 25569 days,
  // which leaves 0 free to mean failure.
  EXPECT_NE(LinkTimeOfImage(image), 0);
}

// middle has a child while sibling has none, and the expected answer runs through middle. A window
// without children is its own answer, and null gives null.
TEST(FindDeepestChildWindowTest, FollowsTheFirstChildDown) {
  HWND top = CreateWindowExW(0, L"STATIC", L"top", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  HWND middle = CreateWindowExW(0, L"STATIC", L"middle", WS_CHILD, 0, 0, 50, 50, top, nullptr, nullptr, nullptr);
  HWND sibling = CreateWindowExW(0, L"STATIC", L"sibling", WS_CHILD, 0, 0, 50, 50, top, nullptr, nullptr, nullptr);
  HWND deepest = CreateWindowExW(0, L"STATIC", L"deepest", WS_CHILD, 0, 0, 9, 9, middle, nullptr, nullptr, nullptr);
  ASSERT_TRUE(middle && sibling && deepest);
  EXPECT_EQ(FindDeepestChildWindow(top), deepest);
  EXPECT_EQ(FindDeepestChildWindow(deepest), deepest);
  EXPECT_EQ(FindDeepestChildWindow(sibling), sibling);
  EXPECT_EQ(FindDeepestChildWindow(nullptr), nullptr);
  // Destroying top destroys its children with it.
  DestroyWindow(top);
}

void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

TEST(DeleteFolderQuietlyTest, RemovesATreeAndIgnoresAMissingOne) {
  test::ScratchFolder scratch;
  fs::path tree = scratch.path() / L"tree";
  fs::create_directories(tree / L"a" / L"b");
  Touch(tree / L"top.txt");
  Touch(tree / L"a" / L"b" / L"deep.txt");
  Touch(tree / L"a" / L"locked.txt");
  // A read-only file must not stop the removal.
  SetFileAttributesW((tree / L"a" / L"locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  // A trailing backslash is accepted.
  DeleteFolderQuietly(tree.wstring() + L"\\");
  EXPECT_FALSE(fs::exists(tree));
  // Repeat calls on the now-missing folder and on an empty path must do nothing, and the scratch
  // folder itself stays.
  DeleteFolderQuietly(tree.wstring());
  DeleteFolderQuietly(L"");
  EXPECT_TRUE(fs::exists(scratch.path()));
}

TEST(DeleteFolderQuietlyTest, RemovesALinkButNotWhatItPointsTo) {
  test::ScratchFolder scratch;
  fs::path target = scratch.path() / L"target";
  fs::path tree = scratch.path() / L"tree";
  fs::create_directories(target);
  fs::create_directories(tree);
  Touch(target / L"kept.txt");
  // Creating directory links may need a privilege or developer mode, so a failure here skips the
  // test instead of failing it.
  if (!CreateSymbolicLinkW((tree / L"link").c_str(), target.c_str(),
                           SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
    GTEST_SKIP() << "no directory links here (error " << GetLastError() << ")";
  // The link under tree is removed as a link, and the file in its target survives.
  DeleteFolderQuietly(tree.wstring());
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_TRUE(fs::exists(target / L"kept.txt"));
  // The folder given may itself be a link.
  ASSERT_TRUE(CreateSymbolicLinkW((scratch.path() / L"alias").c_str(), target.c_str(),
                                  SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
  DeleteFolderQuietly((scratch.path() / L"alias").wstring());
  // symlink_status looks at the alias itself, so this checks that the link is gone, not its
  // target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(scratch.path() / L"alias")));
  EXPECT_TRUE(fs::exists(target / L"kept.txt"));
}

// A drive letter of its own leads to a scratch folder, so a refusal that failed
// would cost nothing but that folder.
TEST(DeleteFolderQuietlyTest, RefusesADriveRoot) {
  test::ScratchFolder scratch;
  Touch(scratch.path() / L"kept.txt");
  // Bit 0 of the mask is A, so candidate - 'A' picks each letter's bit. The search runs from Z
  // down to N and takes the first free letter.
  DWORD used = GetLogicalDrives();
  wchar_t letter = 0;
  for (wchar_t candidate = L'Z'; candidate > L'M' && !letter; --candidate)
    if (!(used & (1u << (candidate - L'A')))) letter = candidate;
  ASSERT_NE(letter, 0);
  std::wstring drive = {letter, L':'};
  // Maps the drive letter onto the scratch folder. The check through the drive proves the mapping
  // works before any deletion is tried on it.
  if (!DefineDosDeviceW(0, drive.c_str(), scratch.str().c_str()) ||
      GetFileAttributesW((drive + L"\\kept.txt").c_str()) == INVALID_FILE_ATTRIBUTES) {
    DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive.c_str(), nullptr);
    GTEST_SKIP() << "no drive letter can be defined here";
  }
  // Four spellings of the same root, including the bare letter and a forward slash; each must
  // leave kept.txt in place.
  for (const std::wstring& root : {drive + L"\\", drive, drive + L"/", drive + L"\\.\\"}) {
    SCOPED_TRACE(root);
    DeleteFolderQuietly(root);
    EXPECT_TRUE(fs::exists(scratch.path() / L"kept.txt"));
  }
  // Removes the mapping so the letter is free again.
  DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive.c_str(), nullptr);
}

}  // namespace
}  // namespace qh
