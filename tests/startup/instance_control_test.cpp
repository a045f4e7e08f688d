/*
 * Table-driven tests fix the start-up rules for running a single instance. DecideOneInstance
 * combines the project's switch text, an optional mode-file text and the command-line arguments
 * into a yes or no. ChooseHandOver turns the arguments into a request for an instance that is
 * already running. The last test checks the mutex name built from a project identifier, and the
 * close-request check. Each row's name goes to SCOPED_TRACE, so the output shows which row failed.
 */
#include <gtest/gtest.h>

#include "startup/instance_control.h"

namespace qh {
namespace {

using Args = std::vector<std::wstring>;

TEST(DecideOneInstanceTest, ProjectSwitchModeFileAndCommandLine) {
  // One row holds the switch text, the mode file's contents (nullopt when there is no mode file),
  // the arguments and the expected answer.
  struct Case {
    const char* name;
    std::wstring projectSwitch;
    std::optional<std::wstring> modeFile;
    Args args;
    bool oneInstance;
  };
  // From the rows: --NEW-WINDOW in any case and position gives false, even against a single mode
  // file. --STYLE or --STYLE-FILE counts only in upper case and as the first argument. A mode file
  // is compared trimmed and case-insensitively: multi gives false and any other word gives true.
  // With no mode file, only the exact switch text True gives true.
  const Case cases[] = {
      {"project on", L"True", std::nullopt, {}, true},
      {"project off", L"False", std::nullopt, {}, false},
      {"switch compares exactly", L"true", std::nullopt, {}, false},
      {"mode file single, mixed case and blanks", L"False", L"  SiNgLe \r\n", {}, true},
      {"mode file multi", L"True", L"multi", {}, false},
      {"mode file other word", L"True", L"double", {}, true},
      {"mode file empty", L"False", L"", {}, false},
      {"lower-case switch, mode file single", L"true", L"single", {}, true},
      {"--NEW-WINDOW any case, any position", L"True", std::nullopt, {L"a.txt", L"--new-Window"}, false},
      {"--NEW-WINDOW beats the mode file", L"True", L"single", {L"--NEW-WINDOW"}, false},
      {"--STYLE first", L"True", std::nullopt, {L"--STYLE", L"\"DARK\""}, false},
      {"--STYLE-FILE first", L"True", std::nullopt, {L"--STYLE-FILE", L"x.vsf"}, false},
      {"--style in lower case", L"True", std::nullopt, {L"--style", L"DARK"}, true},
      {"--STYLE not first", L"True", std::nullopt, {L"x", L"--STYLE"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecideOneInstance(c.projectSwitch, c.modeFile, c.args), c.oneInstance);
  }
}

TEST(ChooseHandOverTest, PicksCloseThenFirstPathThenActivate) {
  using Kind = HandOverRequest::Kind;
  struct Case {
    const char* name;
    Args args;
    Kind kind;
    std::wstring path;
  };
  // From the rows: /CLOSE in exact upper case as the first argument gives Close with no path, even
  // when a path follows. Otherwise the first argument that is not empty, does not start with a
  // dash and is not /CLOSE becomes the OpenFile path. When no such argument is left, the request
  // is Activate.
  const Case cases[] = {
      {"nothing", {}, Kind::Activate, L""},
      {"only options", {L"-a", L"--b"}, Kind::Activate, L""},
      {"option, empty, path", {L"-x", L"", L"C:\\a\\b.txt"}, Kind::OpenFile, L"C:\\a\\b.txt"},
      {"close then path", {L"/CLOSE", L"C:\\a.txt"}, Kind::Close, L""},
      {"close in lower case is a path", {L"/close"}, Kind::OpenFile, L"/close"},
      {"close not first is skipped", {L"x.txt", L"/CLOSE"}, Kind::OpenFile, L"x.txt"},
      {"close later never chosen as path", {L"-a", L"/CLOSE", L"y.txt"}, Kind::OpenFile, L"y.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandOverRequest request = ChooseHandOver(c.args);
    EXPECT_EQ(request.kind, c.kind);
    EXPECT_EQ(request.path, c.path);
  }
}

TEST(InstanceControlTest, MutexNameAndCloseRequest) {
  // The identifier is appended to the fixed prefix as given, braces included.
  EXPECT_EQ(SingleInstanceMutexName(L"{AB-12}"), L"Brindlecart_{AB-12}");
  // Only the first argument is looked at, and an empty list is no close request.
  EXPECT_TRUE(IsCloseRequest(Args{L"/CLOSE"}));
  EXPECT_FALSE(IsCloseRequest(Args{L"a", L"/CLOSE"}));
  EXPECT_FALSE(IsCloseRequest(Args{}));
}

}  // namespace
}  // namespace qh
