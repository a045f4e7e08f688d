/*
 * Tests reading an image's link time, finding the deepest child window, and deleting folders
 * quietly. Link times are compared against a second computation that goes through
 * FileTimeToLocalFileTime. A synthetic image is damaged case by case to find what the stamp
 * depends on. The folder tests work only inside scratch folders, reached through directory links
 * and a temporary drive letter, so a deletion that goes too far costs only scratch content.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/module_path.h"
#include "common/pe_image.h"
#include "common/text_file.h"
#include "shell/services/shell_routines.h"
#include "support/package_builder.h"
#include "support/scratch.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

// The local time of a stamp through another road than the product's: the
// system's file-time conversion.
double ExpectedLocalDays(uint32_t stamp) {
  // The stamp's seconds plus the offset, times 10,000,000, give FILETIME ticks of 100 ns. The ull
  // literals keep stamp + offset from overflowing 32 bits.
  ULONGLONG ticks = (stamp + 11644473600ull) * 10000000ull;
  FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}, local{};
  // The conversion applies the system's current time-zone rules.
  EXPECT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  // Converting ticks back to seconds and removing the same offset leaves only the local shift
  // added to the stamp.
  double localSeconds = ((static_cast<ULONGLONG>(local.dwHighDateTime) << 32 | local.dwLowDateTime) / 1e7) -
                        11644473600.0;
  // The seconds become days of 86400 seconds each, counted from a fixed day number, which is the
  // scale GetExeLinkTime is compared on.
  return 25569.0 + localSeconds / 86400.0;
}

// One second expressed in days, the tolerance for comparing these values.
constexpr double kOneSecond = 1.0 / 86400.0;

// The stamp is parsed from the running executable's own bytes. GetExeLinkTime must agree with it
// to within a second, and LinkTimeOfImage on the same bytes must match exactly.
TEST(ExeLinkTimeTest, ReadsTheStampOfTheRunningImage) {
  std::optional<std::string> file = ReadFileBytes(RunningExecutablePath());
  ASSERT_TRUE(file);
  std::optional<uint32_t> stamp = ReadPeImage(*file).timeDateStamp;
  ASSERT_TRUE(stamp);
  EXPECT_NEAR(GetExeLinkTime(), ExpectedLocalDays(*stamp), kOneSecond);
  EXPECT_EQ(LinkTimeOfImage(*file), GetExeLinkTime());
}

// The stamp counts as long as both signatures and the stamp itself are there;
// what follows it in the headers does not matter for a date.
TEST(ExeLinkTimeTest, ZeroWithoutSignaturesOrStamp) {
  // The known stamp is written into a fresh synthetic image before each case's damage is applied.
  constexpr uint32_t kStamp = 0x66A0B1C2;
  struct Case {
    const char* name;
    void (*damage)(std::string& image);
    bool dated;
  };
  // Damage cases: the MZ signature or the PE signature is overwritten with another value, or the
  // file is cut halfway through the 4-byte PE offset field or three bytes into the 4-byte stamp.
  // The PE offset is also pointed past the end of the bytes or given the sign bit. Cutting at the
  // section table still leaves a date.
  const Case cases[] = {
      {"sound", [](std::string&) {}, true},
      {"no MZ", [](std::string& image) { test::Poke16(image, 0, 0x4D5A); }, false},
      {"shorter than the DOS header", [](std::string& image) { image.resize(test::kPeOffsetField + 2); }, false},
      {"no PE signature", [](std::string& image) { test::Poke32(image, test::kPeHeader, 0x00004551); }, false},
      {"PE header beyond the bytes", [](std::string& image) { test::Poke32(image, test::kPeOffsetField, 0xFFF0); },
       false},
      {"PE offset with the sign bit",
       [](std::string& image) { test::Poke32(image, test::kPeOffsetField, 0x80000040); }, false},
      {"cut before the stamp", [](std::string& image) { image.resize(test::kTimeStampField + 3); }, false},
      {"cut before the section table", [](std::string& image) { image.resize(test::kFirstSection); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string image = test::SyntheticExe();
    test::Poke32(image, test::kTimeStampField, kStamp);
    c.damage(image);
    if (c.dated)
      EXPECT_NEAR(LinkTimeOfImage(image), ExpectedLocalDays(kStamp), kOneSecond);
    else
      EXPECT_EQ(LinkTimeOfImage(image), 0);
  }
}

// The walk is expected to reach deepest through middle, the child that has a child of its own,
// rather than through sibling. A window without children returns itself, and null returns null.
// Destroying top also destroys its child windows.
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
  DestroyWindow(top);
}

// Writes one byte, so each file has content to remove.
void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

// A read-only file inside the tree is still removed, and a trailing backslash is accepted. A path
// that no longer exists and an empty string both do nothing, and the scratch parent survives them.
TEST(DeleteFolderQuietlyTest, RemovesATreeAndIgnoresAMissingOne) {
  test::ScratchFolder scratch;
  fs::path tree = scratch.path() / L"tree";
  fs::create_directories(tree / L"a" / L"b");
  Touch(tree / L"top.txt");
  Touch(tree / L"a" / L"b" / L"deep.txt");
  Touch(tree / L"a" / L"locked.txt");
  SetFileAttributesW((tree / L"a" / L"locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  DeleteFolderQuietly(tree.wstring() + L"\\");
  EXPECT_FALSE(fs::exists(tree));
  DeleteFolderQuietly(tree.wstring());
  DeleteFolderQuietly(L"");
  EXPECT_TRUE(fs::exists(scratch.path()));
}

// A directory link inside the tree is removed without emptying its target. The test is skipped
// where links cannot be created without privileges.
TEST(DeleteFolderQuietlyTest, RemovesALinkButNotWhatItPointsTo) {
  test::ScratchFolder scratch;
  fs::path target = scratch.path() / L"target";
  fs::path tree = scratch.path() / L"tree";
  fs::create_directories(target);
  fs::create_directories(tree);
  Touch(target / L"kept.txt");
  if (!CreateSymbolicLinkW((tree / L"link").c_str(), target.c_str(),
                           SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
    GTEST_SKIP() << "no directory links here (error " << GetLastError() << ")";
  DeleteFolderQuietly(tree.wstring());
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_TRUE(fs::exists(target / L"kept.txt"));
  // The folder given may itself be a link.
  ASSERT_TRUE(CreateSymbolicLinkW((scratch.path() / L"alias").c_str(), target.c_str(),
                                  SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
  DeleteFolderQuietly((scratch.path() / L"alias").wstring());
  // symlink_status looks at the alias itself; exists on the plain path would follow the link to
  // the target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(scratch.path() / L"alias")));
  EXPECT_TRUE(fs::exists(target / L"kept.txt"));
}

// A drive letter of its own leads to a scratch folder, so a refusal that failed
// would cost nothing but that folder.
TEST(DeleteFolderQuietlyTest, RefusesADriveRoot) {
  // Maps an unused drive letter to the scratch folder and checks that kept.txt is visible through
  // it, skipping the test otherwise. Each spelling of that drive's root must leave the file in
  // place, and the mapping is removed at the end.
  test::ScratchFolder scratch;
  Touch(scratch.path() / L"kept.txt");
  DWORD used = GetLogicalDrives();
  wchar_t letter = 0;
  // Bit (letter - 'A') of GetLogicalDrives is set when that drive is in use; for example, Z is bit
  // 25. The search runs from Z down to N.
  for (wchar_t candidate = L'Z'; candidate > L'M' && !letter; --candidate)
    if (!(used & (1u << (candidate - L'A')))) letter = candidate;
  ASSERT_NE(letter, 0);
  std::wstring drive = {letter, L':'};
  if (!DefineDosDeviceW(0, drive.c_str(), scratch.str().c_str()) ||
      GetFileAttributesW((drive + L"\\kept.txt").c_str()) == INVALID_FILE_ATTRIBUTES) {
    DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive.c_str(), nullptr);
    GTEST_SKIP() << "no drive letter can be defined here";
  }
  for (const std::wstring& root : {drive + L"\\", drive, drive + L"/", drive + L"\\.\\"}) {
    SCOPED_TRACE(root);
    DeleteFolderQuietly(root);
    EXPECT_TRUE(fs::exists(scratch.path() / L"kept.txt"));
  }
  DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive.c_str(), nullptr);
}

}  // namespace
}  // namespace qh
