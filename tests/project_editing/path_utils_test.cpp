/*
 * Checks TPathUtils, which turns project paths between absolute and home-relative forms, derives
 * output file names and tests path strings. CalculateRelativePath, ResolveFullPath and the Derive
 * methods check that paths exist, so fixture tests build a real folder tree in scratch. Each
 * refusal is checked by the exact message FailureOf reports for the failing call. PathRulesTest
 * cases work on strings alone and need no files.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "project_editing/path_utils.h"
#include "support/failure_of.h"
#include "support/scratch.h"

namespace qh {
namespace {

using test::FailureOf;

// A home folder "proj" with img\a.png, a..b\c.png and sub\a.txt inside, and a
// sibling "project2" whose name only begins like the home's.
class PathUtilsTest : public testing::Test {
protected:
  PathUtilsTest() {
    scratch.Write(L"proj\\img\\a.png", "a");
    scratch.Write(L"proj\\a..b\\c.png", "c");
    scratch.Write(L"proj\\sub\\a.txt", "t");
    scratch.Write(L"project2\\a.png", "p");
  }
  // Joins a relative name onto the scratch folder and returns it as a wide string.
  std::wstring At(const std::wstring& relative) const { return (scratch.path() / relative).wstring(); }

  test::ScratchFolder scratch;
  // home is initialised through At, which reads scratch, so it must stay declared after scratch.
  std::wstring home = At(L"proj");
};

TEST_F(PathUtilsTest, CalculateRelativePath) {
  std::wstring forward = At(L"proj\\img\\a.png");
  // This is the same path with forward slashes, and its result must still use backslashes.
  for (wchar_t& c : forward) c = c == L'\\' ? L'/' : c;
  struct Case {
    std::wstring home, full, expected;
  } cases[] = {
      {home, At(L"proj\\img\\a.png"), L"img\\a.png"},
      {home, forward, L"img\\a.png"},
      {home + L"\\", At(L"proj\\img\\a.png"), L"img\\a.png"},  // trailing separator on the home
      {home, At(L"proj\\sub"), L"sub"},                       // a folder
  };
  // A folder gives its name without a trailing separator, and a trailing separator on the home
  // makes no difference.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.home + L" | " + c.full));
    EXPECT_EQ(TPathUtils::CalculateRelativePath(c.home, c.full), c.expected);
  }
}

TEST_F(PathUtilsTest, CalculateRelativePathFromADriveRoot) {
  std::wstring full = At(L"proj\\img\\a.png");
  // This assumes the scratch folder sits under a drive letter, so its first three characters form
  // the drive root and the relative path is the rest of the full path.
  std::wstring root = full.substr(0, 3);  // "C:\"
  EXPECT_EQ(TPathUtils::CalculateRelativePath(root, full), full.substr(3));
}

TEST_F(PathUtilsTest, CalculateRelativePathRefusals) {
  std::wstring outside = At(L"project2\\a.png");
  struct Case {
    std::wstring home, full, message;
  } cases[] = {
      {L"  ", At(L"proj\\img\\a.png"), L"HomePath cannot be empty"},
      {home, L" ", L"FullPath cannot be empty"},
      {home, At(L"proj\\none.png"), L"Path does not exist: " + At(L"proj\\none.png")},
      {At(L"nohome"), At(L"proj\\img\\a.png"), L"HomePath directory does not exist: " + At(L"nohome")},
      {home, outside, L"File path is outside project directory: " + outside + L" not within " + home},
      {home, L"Z:\\", L"Paths are on different drives: " + home + L" and Z:\\"},
      {home, At(L"proj\\a..b\\c.png"), L"Invalid relative path calculated: a..b\\c.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.message));
    EXPECT_EQ(FailureOf([&] { TPathUtils::CalculateRelativePath(c.home, c.full); }), c.message);
  }
}

TEST_F(PathUtilsTest, ResolveFullPath) {
  // Either separator is accepted, the result uses backslashes, and a trailing separator on the
  // home changes nothing.
  EXPECT_EQ(TPathUtils::ResolveFullPath(home, L"sub/a.txt"), At(L"proj\\sub\\a.txt"));
  EXPECT_EQ(TPathUtils::ResolveFullPath(home + L"\\", L"sub\\a.txt"), At(L"proj\\sub\\a.txt"));
  struct Case {
    std::wstring home, relative, message;
  } cases[] = {
      {L"", L"a", L"HomePath cannot be empty"},
      {home, L"\t", L"RelativePath cannot be empty"},
      {At(L"nohome"), L"a", L"HomePath directory does not exist: " + At(L"nohome")},
      {home, L"..\\x", L"Invalid relative path: ..\\x"},
      {home, L"C:x", L"Invalid relative path: C:x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.message));
    EXPECT_EQ(FailureOf([&] { TPathUtils::ResolveFullPath(c.home, c.relative); }), c.message);
  }
}

TEST_F(PathUtilsTest, DerivedPaths) {
  // The name is trimmed and each character not allowed in a file name becomes "_", so " My:App? "
  // gives "My_App_.exe".
  EXPECT_EQ(TPathUtils::DeriveExePath(home, L" My:App? "), home + L"\\My_App_.exe");
  EXPECT_EQ(TPathUtils::DeriveZipPath(home + L"\\", L"demo"), home + L"\\demo.zip");
  EXPECT_EQ(FailureOf([&] { TPathUtils::DeriveExePath(At(L"none"), L"a"); }),
            L"HomePath directory does not exist: " + At(L"none"));
  // DeriveZipPath's missing-folder message carries a "DeriveZipPath: " prefix that DeriveExePath's
  // lacks.
  EXPECT_EQ(FailureOf([&] { TPathUtils::DeriveZipPath(At(L"none"), L"a"); }),
            L"DeriveZipPath: HomePath directory does not exist: " + At(L"none"));
  EXPECT_EQ(FailureOf([&] { TPathUtils::DeriveZipPath(L" ", L"a"); }), L"HomePath cannot be empty");
  EXPECT_EQ(FailureOf([&] { TPathUtils::DeriveExePath(home, L" "); }), L"ProjectName cannot be empty");
}

TEST(PathRulesTest, ValidRelativePaths) {
  // Refused paths: empty or blank, drive-relative, rooted with either separator, holding "*", "|"
  // or a quote, and any ".." even inside a name.
  for (const wchar_t* path : {L"", L"   ", L"C:x", L"\\a", L"/a", L"a*b", L"a|b", L"..\\x", L"a..b", L"a\"b"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(path)));
    EXPECT_FALSE(TPathUtils::IsValidRelativePath(path));
  }
  // Either separator is valid, and spaces around a name do not make it invalid.
  for (const wchar_t* path : {L"a\\b.txt", L"a/b.txt", L" a.txt "}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(path)));
    EXPECT_TRUE(TPathUtils::IsValidRelativePath(path));
  }
}

TEST(PathRulesTest, SameDriveAndNormalising) {
  // Drive letters compare without case, and a network path or a string with no drive letter counts
  // as the same drive, so only two different letters give false.
  EXPECT_TRUE(TPathUtils::PathsAreOnSameDrive(L"c:\\a", L"C:\\b"));
  EXPECT_TRUE(TPathUtils::PathsAreOnSameDrive(L"C:\\a", L"\\\\srv\\x"));
  EXPECT_TRUE(TPathUtils::PathsAreOnSameDrive(L"C", L"D:\\a"));
  EXPECT_FALSE(TPathUtils::PathsAreOnSameDrive(L"C:\\a", L"D:\\a"));
  struct Case {
    const wchar_t* path;
    const wchar_t* expected;
  } cases[] = {
      {L"C://a///b", L"C:\\a\\b"},
      {L"\\\\server\\share\\\\x", L"\\\\server\\share\\x"},  // a network path keeps its "\\"
      {L"//server/share", L"\\\\server\\share"},
      {L"a\\\\b/", L"a\\b\\"},
  };
  // Forward slashes become backslashes and runs collapse to one, except a leading pair that marks
  // a network path; a trailing separator is kept.
  for (const Case& c : cases) EXPECT_EQ(TPathUtils::NormalizePathSeparators(c.path), c.expected) << c.path;
  // Unlike DeriveExePath, SanitizeFileName keeps surrounding spaces and only replaces each
  // forbidden character with "_".
  EXPECT_EQ(TPathUtils::SanitizeFileName(L" a/b\\c:d*e?f\"g<h>i|j "), L" a_b_c_d_e_f_g_h_i_j ");
}

TEST_F(PathUtilsTest, ValidateHomePath) {
  EXPECT_TRUE(TPathUtils::ValidateHomePath(home));
  // A file is not accepted as a home path; only an existing folder is.
  EXPECT_FALSE(TPathUtils::ValidateHomePath(At(L"proj\\img\\a.png")));
  EXPECT_FALSE(TPathUtils::ValidateHomePath(L"  "));
}

}  // namespace
}  // namespace qh
