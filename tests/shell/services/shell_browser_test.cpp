/*
 * Tests how the default browser is read from the registry and how the URL routines hand addresses
 * to the shell. Two scratch registry keys stand for the current user's root and the classes root.
 * Tests either pass them straight to GetDefaultBrowserPathFrom, or make them the process's own
 * predefined roots through RegOverridePredefKey, so that routines reading the real roots see them.
 * Each launch is read back from test::RecordingLauncher as verb, file, parameters and show
 * command, and its answer can be chosen per request. Message boxes are read back from
 * test::AnsweringDialogs.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include "common/unique_handle.h"
#include "seams/internet_check.h"
#include "shell/services/shell_routines.h"
#include "support/answering_dialogs.h"
#include "support/log_capture.h"
#include "support/recording_launcher.h"
#include "support/scratch.h"

namespace qh {
namespace {

// Register writes the ProgId value under this path in the user key, which is where the browser
// lookup starts.
constexpr const wchar_t* kUserChoice =
    L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\http\\UserChoice";

// The result of RegCreateKeyExW is not checked; key starts as null, so a failed create gives no
// usable key rather than a stray handle.
UniqueRegKey OpenScratch(const test::ScratchRegistryKey& scratch) {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, scratch.path().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                  nullptr);
  return UniqueRegKey(key);
}

// The size counts the terminating null as well, as REG_SZ data includes it: "ab" gives (2 + 1) * 2
// = 6 bytes. A null name writes the key's default value, which is how the open command is stored.
void SetText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  RegSetKeyValueW(root, key.c_str(), name, REG_SZ, value.c_str(),
                  static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// Two scratch keys standing for the current user's root and the classes root.
struct BrowserKeys {
  // The scratch keys are declared before the handles, so they exist when the initialisers below
  // open them. They are also destroyed after the handles are closed.
  test::ScratchRegistryKey userScratch, classesScratch;
  UniqueRegKey user = OpenScratch(userScratch);
  UniqueRegKey classes = OpenScratch(classesScratch);

  // A null progId writes no user choice, and a null command writes no open command, so each case
  // can leave out either link of the chain.
  void Register(const wchar_t* progId, const wchar_t* command) const {
    if (progId) SetText(user.get(), kUserChoice, L"ProgId", progId);
    if (command) SetText(classes.get(), std::wstring(progId) + L"\\shell\\open\\command", nullptr, command);
  }
};

// A quoted command gives the text inside the quotes, and an unterminated quote gives everything
// after it. An unquoted command gives the whole trimmed line, arguments included. A missing
// command or an empty ProgId gives an empty path.
TEST(DefaultBrowserPathTest, ReadsTheUsersChoiceAndItsCommand) {
  struct Case {
    const wchar_t* progId;
    const wchar_t* command;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"QhTestHTML", L"\"C:\\Program Files\\Browser\\browser.exe\" --single-argument %1",
       L"C:\\Program Files\\Browser\\browser.exe"},
      {L"QhTestHTML", L"  C:\\Browser\\browser.exe -osint -url \"%1\"  ",
       L"C:\\Browser\\browser.exe -osint -url \"%1\""},
      {L"QhTestHTML", L"\"C:\\unterminated.exe", L"C:\\unterminated.exe"},
      {L"QhTestHTML", nullptr, L""},
      {L"", L"C:\\never.exe", L""},
      {nullptr, nullptr, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command ? c.command : L"(no command)");
    // Fresh keys for each case, so no value left by one case is read in the next.
    BrowserKeys keys;
    keys.Register(c.progId, c.command);
    EXPECT_EQ(GetDefaultBrowserPathFrom(keys.user.get(), keys.classes.get()), c.expected);
  }
}

// The process's current-user and classes roots lead to scratch keys while it lives.
class RedirectedBrowserKeys : public BrowserKeys {
public:
  // Redirection counts as active only when both overrides succeed. The classes root is overridden
  // first, so a failure on the user root can still leave the classes root redirected.
  RedirectedBrowserKeys() {
    active_ = RegOverridePredefKey(HKEY_CLASSES_ROOT, classes.get()) == ERROR_SUCCESS &&
              RegOverridePredefKey(HKEY_CURRENT_USER, user.get()) == ERROR_SUCCESS;
  }
  // Both roots are reset whether or not they were overridden, which also undoes a redirection that
  // only half succeeded.
  ~RedirectedBrowserKeys() {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
  }
  bool active() const { return active_; }

private:
  bool active_ = false;
};

// The parameters are split the way Windows splits a command line, so the test sees the arguments
// the browser would actually receive. LocalFree releases the array that CommandLineToArgvW
// allocates.
std::vector<std::wstring> Split(const std::wstring& commandLine) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(commandLine.c_str(), &count);
  std::vector<std::wstring> result(arguments, arguments + count);
  LocalFree(arguments);
  return result;
}

// The address holds a quote, a switch-like word and a trailing backslash. After quoting, the
// parameters must split into exactly --new-window and the whole address, with no extra argument.
TEST(OpenUrlTest, NewWindowHandsTheAddressToTheBrowserAsOneArgument) {
  RedirectedBrowserKeys keys;
  ASSERT_TRUE(keys.active());
  keys.Register(L"QhTestHTML", L"\"C:\\Browser\\browser.exe\" %1");
  ASSERT_EQ(GetDefaultBrowserPath(), L"C:\\Browser\\browser.exe");
  test::RecordingLauncher launcher;
  const std::wstring address = L"https://example.org/a\" --evil-switch \"b\\";
  OpenUrlInNewBrowserWindow(address);
  ASSERT_EQ(launcher.requests.size(), 1u);
  const LaunchRequest& request = launcher.requests[0];
  EXPECT_EQ(request.verb, L"open");
  EXPECT_EQ(request.file, L"C:\\Browser\\browser.exe");
  EXPECT_EQ(request.show, SW_SHOWNORMAL);
  // A program name is put in front because CommandLineToArgvW parses the first token by different
  // rules than the rest.
  EXPECT_EQ(Split(L"browser.exe " + request.parameters),
            (std::vector<std::wstring>{L"browser.exe", L"--new-window", address}));
}

// With no browser registered, a single request opens the address itself with no parameters. With
// an unquoted command containing spaces, the whole command line becomes the file. The answer makes
// that launch fail, so a second request opens the address itself.
TEST(OpenUrlTest, NewWindowFallsBackToTheShell) {
  RedirectedBrowserKeys keys;
  ASSERT_TRUE(keys.active());
  test::RecordingLauncher launcher;
  {
    SCOPED_TRACE("no browser registered");
    OpenUrlInNewBrowserWindow(L"https://example.org/");
    ASSERT_EQ(launcher.requests.size(), 1u);
    EXPECT_EQ(launcher.requests[0].verb, L"open");
    EXPECT_EQ(launcher.requests[0].file, L"https://example.org/");
    EXPECT_EQ(launcher.requests[0].parameters, L"");
  }
  // Clearing the requests makes the second scenario count its requests from zero.
  launcher.requests.clear();
  {
    SCOPED_TRACE("an unquoted command names no program");
    keys.Register(L"QhTestHTML", L"C:\\Program Files\\Browser\\browser.exe %1");
    launcher.answer = [](const LaunchRequest& request) {
      return request.parameters.empty() ? kLaunchAnsweredSuccess : INT_PTR{ERROR_FILE_NOT_FOUND};
    };
    OpenUrlInNewBrowserWindow(L"mailto:someone@example.org");
    ASSERT_EQ(launcher.requests.size(), 2u);
    EXPECT_EQ(launcher.requests[0].file, L"C:\\Program Files\\Browser\\browser.exe %1");
    EXPECT_EQ(launcher.requests[1].verb, L"open");
    EXPECT_EQ(launcher.requests[1].file, L"mailto:someone@example.org");
  }
}

// With the launcher's default answer, the call returns nullopt and makes one request with an empty
// verb on the address, whose scheme may be upper case. A failing launch returns the shell's code
// instead. No dialog appears until ReportOpenUrlFailure is called, and its text carries
// SE_ERR_NOASSOC as 31.
TEST(OpenUrlTest, DefaultBrowserAnswersTheShellsFailureForItsBoxUnderDebug) {
  test::RecordingLauncher launcher;
  test::AnsweringDialogs dialogs;
  EXPECT_EQ(OpenUrlInDefaultBrowser(L"HTTP://example.org/"), std::nullopt);
  ASSERT_EQ(launcher.requests.size(), 1u);
  EXPECT_EQ(launcher.requests[0].verb, L"");
  EXPECT_EQ(launcher.requests[0].file, L"HTTP://example.org/");
  EXPECT_EQ(launcher.requests[0].show, SW_SHOWNORMAL);
  launcher.answer = [](const LaunchRequest&) { return INT_PTR{SE_ERR_NOASSOC}; };
  const std::optional<INT_PTR> failure = OpenUrlInDefaultBrowser(L"ftp://example.org/");
  ASSERT_EQ(failure, std::optional<INT_PTR>(SE_ERR_NOASSOC));
  // The caller shows it where a dialog may show.
  EXPECT_TRUE(dialogs.asked.empty());
  ReportOpenUrlFailure(nullptr, *failure);
  EXPECT_EQ(dialogs.asked, (std::vector<std::wstring>{L"MESSAGEBOX: Debug: Error opening URL. Error code: 31"}));
}

// Each address is refused by both routines and logs "refused". A LogCapture is made for each
// address, so every address's log is checked on its own. Across all of them, nothing is launched
// and no dialog appears.
TEST(OpenUrlTest, OtherSchemesAreRefused) {
  test::RecordingLauncher launcher;
  test::AnsweringDialogs dialogs;
  const wchar_t* refused[] = {L"file:///C:/Windows/notepad.exe", L"\\\\server\\share\\run.exe",
                              L"C:\\Windows\\notepad.exe", L"javascript:alert(1)", L"ms-settings:privacy",
                              L"example.org", L""};
  for (const wchar_t* address : refused) {
    SCOPED_TRACE(address);
    test::LogCapture log;
    OpenUrlInNewBrowserWindow(address);
    EXPECT_EQ(OpenUrlInDefaultBrowser(address), std::nullopt);
    EXPECT_TRUE(log.Contains(L"refused"));
  }
  EXPECT_TRUE(launcher.requests.empty());
  EXPECT_TRUE(dialogs.asked.empty());
}

// The check that was installed last gives the answer: the offline check is nested under the online
// one, which takes over while it lives.
TEST(InternetAvailableTest, AnswersThroughTheCheck) {
  ScopedInternetCheck offline([] { return false; });
  EXPECT_FALSE(IsInternetAvailable());
  ScopedInternetCheck online([] { return true; });
  EXPECT_TRUE(IsInternetAvailable());
}

}  // namespace
}  // namespace qh
