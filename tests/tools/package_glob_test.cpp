/*
 * Checks, case by case, how package globs match archive paths and how the packer's command line is
 * read and refused.
 */
#include <gtest/gtest.h>

#include "tools/pack_arguments.h"
#include "tools/package_glob.h"

#include "common/failure.h"

namespace qh {
namespace {

TEST(PackageGlobTest, Patterns) {
  struct Case {
    const wchar_t* pattern;
    const wchar_t* path;
    bool matches;
  };
  // The table also fixes these rules: letter case is ignored, a backslash in a pattern stands for
  // "/", a leading "/" ties the pattern to the top folder, and "?" never matches a "/".
  const Case cases[] = {
      {L"*.html", L"index.html", true},
      {L"*.html", L"pages/a.html", true},  // no "/": the file name in any folder
      {L"*.HTML", L"Index.html", true},
      {L"*.html", L"index.htm", false},
      {L"*.html", L"index.html.bak", false},
      {L"pages/*.html", L"pages/a.html", true},
      {L"pages\\*.html", L"pages/a.html", true},
      {L"pages/*.html", L"pages/sub/a.html", false},  // "*" stays in one folder
      {L"pages/**/*.html", L"pages/sub/deep/a.html", true},
      {L"pages/**/*.html", L"pages/a.html", true},  // "**/" also matches no folder
      {L"**", L"any/thing.txt", true},
      {L"/data/*", L"data/x.json", true},
      {L"data/*", L"other/data/x.json", false},
      {L"?.js", L"a.js", true},
      {L"?.js", L"ab.js", false},
      {L"a?b", L"a/b", false},
  };
  for (const Case& c : cases) {
    // Names the failing pattern and path together.
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.pattern) + L" ~ " + c.path));
    EXPECT_EQ(MatchesPackageGlob(c.pattern, c.path), c.matches);
  }
}

TEST(PackArgumentsTest, ReadsOptionsAndRefusesMistakes) {
  // Options come in any order; a repeated --encrypt adds each pattern, in the order given.
  PackRequest request = ParsePackArguments({L"--out", L"o.exe", L"--encrypt", L"*.js", L"--runtime", L"r.exe",
                                            L"--app", L"app", L"--encrypt", L"data/*", L"--project", L"p.json"});
  EXPECT_EQ(request.runtime, L"r.exe");
  EXPECT_EQ(request.app, L"app");
  EXPECT_EQ(request.project, L"p.json");
  EXPECT_EQ(request.out, L"o.exe");
  EXPECT_EQ(request.encrypt, (std::vector<std::wstring>{L"*.js", L"data/*"}));

  // Refused in turn: no arguments, no --out, --out with no value after it, a second --app, and an
  // unknown option.
  const std::vector<std::wstring> wrong[] = {
      {},
      {L"--runtime", L"r.exe", L"--app", L"a", L"--project", L"p.json"},
      {L"--runtime", L"r.exe", L"--app", L"a", L"--project", L"p.json", L"--out"},
      {L"--runtime", L"r.exe", L"--app", L"a", L"--project", L"p.json", L"--out", L"o", L"--app", L"b"},
      {L"--runtime", L"r.exe", L"--app", L"a", L"--project", L"p.json", L"--out", L"o", L"--zip", L"z"},
  };
  for (const auto& args : wrong) {
    SCOPED_TRACE(args.size());
    EXPECT_THROW(ParsePackArguments(args), Failure);
  }
}

}  // namespace
}  // namespace qh
