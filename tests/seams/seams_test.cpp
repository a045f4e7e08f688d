/*
 * Checks the seams through which the program reaches the shell and the network, and its quoting of
 * command-line arguments. The logging launch service only writes each request to the log, and it
 * fails only for the host that QH_TEST_LAUNCH_REFUSE names. An installed replacement launcher
 * hears requests for as long as it lives. Scoped internet checks nest, and the test variable
 * answers when no check is installed. Each quoted argument must come back whole when the shell's
 * own parser splits the line.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include "common/command_line.h"
#include "seams/internet_check.h"
#include "seams/launch_service.h"
#include "support/log_capture.h"
#include "support/recording_launcher.h"
#include "support/scratch.h"

namespace qh {
namespace {

TEST(LaunchServiceTest, LoggingServiceWritesEachRequestAndStartsNothing) {
  auto service = CreateLoggingLaunchService();
  test::LogCapture log;
  // By the shell's launch convention a result above 32 means success, so the request is reported
  // as started although the file does not exist.
  EXPECT_GT(service->Launch({.verb = L"open", .file = L"C:\\nowhere\\missing.exe", .parameters = L"--a \"b\""}),
            32);
  // The log line is the verb, the file and the parameters, joined by single blanks after "LAUNCH:
  // ".
  EXPECT_TRUE(log.Contains(L"LAUNCH: open C:\\nowhere\\missing.exe --a \"b\""));

  // A test that needs the shell's failure names what is to fail.
  test::ScopedEnvironment refuse(L"QH_TEST_LAUNCH_REFUSE", L"example.org");
  // Created while the variable is set, the service refuses only addresses of that host;
  // example.com still succeeds.
  auto refusing = CreateLoggingLaunchService();
  EXPECT_EQ(refusing->Launch({.file = L"https://example.org/"}), SE_ERR_NOASSOC);
  EXPECT_GT(refusing->Launch({.file = L"https://example.com/"}), 32);
}

TEST(LaunchServiceTest, ReplacementHearsRequestsWhileInstalled) {
  LaunchService* before = &Launcher();
  {
    test::RecordingLauncher recorder;
    recorder.answer = [](const LaunchRequest&) { return INT_PTR{2}; };
    EXPECT_EQ(Launcher().Launch({.verb = L"open", .file = L"https://example.org/"}), 2);
    ASSERT_EQ(recorder.requests.size(), 1u);
    EXPECT_EQ(recorder.requests[0].file, L"https://example.org/");
    // The request left show unset, so the default reaches the launcher as SW_SHOWNORMAL.
    EXPECT_EQ(recorder.requests[0].show, SW_SHOWNORMAL);
  }
  // Once the recorder is gone, the service that was installed before is back.
  EXPECT_EQ(&Launcher(), before);
}

// The real system check is never asked here: it would reach the network.
TEST(InternetCheckTest, ReplacementAndTheTestVariableAnswer) {
  {
    ScopedInternetCheck offline([] { return false; });
    EXPECT_FALSE(CheckInternetConnection());
    {
      ScopedInternetCheck online([] { return true; });
      EXPECT_TRUE(CheckInternetConnection());
    }
    EXPECT_FALSE(CheckInternetConnection());
  }
  for (const wchar_t* answer : {L"1", L"0"}) {
    test::ScopedEnvironment variable(L"QH_TEST_INTERNET", answer);
    EXPECT_EQ(CheckInternetConnection(), answer[0] == L'1');
  }
}

// Splits the line with the shell's own parser, the one a started program uses for its arguments;
// its array must be freed with LocalFree.
std::vector<std::wstring> Split(const std::wstring& commandLine) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(commandLine.c_str(), &count);
  std::vector<std::wstring> result(arguments, arguments + count);
  LocalFree(arguments);
  return result;
}

TEST(CommandLineQuotingTest, EveryArgumentSplitsBackWhole) {
  // Backslashes are special only before a quote, so the trailing ones check that the closing quote
  // stays unescaped; the last URL checks that an inner quote cannot split off extra arguments.
  const wchar_t* arguments[] = {L"",
                                L"plain",
                                L"with blanks",
                                L"quote\"inside",
                                L"trailing\\",
                                L"C:\\Program Files\\",
                                L"\\\\server\\share\\\"x",
                                L"https://example.org/a\" --evil \"b\\",
                                L"tab\tand\nline"};
  for (const wchar_t* argument : arguments) {
    SCOPED_TRACE(argument);
    // The argument sits between two others, so a quote that is left open or closed too early
    // shifts the count away from exactly three.
    EXPECT_EQ(Split(L"program.exe " + QuoteCommandLineArgument(argument) + L" next"),
              (std::vector<std::wstring>{L"program.exe", argument, L"next"}));
  }
}

}  // namespace
}  // namespace qh
