/*
 * Checks that the main bridge's bar-separated messages, a command name and an argument, reach the
 * shell's launch routine with the decoded address, and that malformed ones launch nothing. Each
 * case dispatches the text with the main tables and compares the last request the recording
 * launcher saw.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/dispatcher.h"
#include "shell/form/namespaces/namespace_list.h"
#include "support/recording_launcher.h"

namespace qh::bridge {
namespace {

// Whether the shell was asked to open exactly this address, by itself or as the
// browser's argument.
bool Opened(const LaunchRequest& request, const std::wstring& address) {
  // Matches a request whose file is the address, or one whose parameters hold the address in
  // double quotes, as when a browser is started with it.
  return request.file == address || request.parameters.find(L"\"" + address + L"\"") != std::wstring::npos;
}

TEST(PairCommandsTest, OpenTheDecodedAddressThroughTheShellRoutines) {
  struct Case {
    const wchar_t* message;
    const wchar_t* address;  // null: nothing is opened
  };
  const Case cases[] = {
      {L"UserMain.OpenWithDefaultBrowser|example.org/a%20b+c", L"https://example.org/a b c"},
      {L"UserMain.OpenUrlNewWindow|a%20b", L"https://a b"},
      {L"UserMain.OpenUrlNewWindow|a|b", nullptr},
      {L"UserMain.OpenUrlNewWindow|example.org/%zz", nullptr},
      {L"UserMain.OpenUrlInOtherWindow|example.org", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.message)));
    // A new launcher for each case, so requests left from an earlier case cannot satisfy this one.
    test::RecordingLauncher launcher;
    DispatchWebMessage(c.message, MainBridgeTables(), nullptr, {});
    if (!c.address) {
      EXPECT_TRUE(launcher.requests.empty());
      continue;
    }
    ASSERT_FALSE(launcher.requests.empty());
    EXPECT_TRUE(Opened(launcher.requests.back(), c.address))
        << testing::PrintToString(launcher.requests.back().file) << " "
        << testing::PrintToString(launcher.requests.back().parameters);
  }
}

}  // namespace
}  // namespace qh::bridge
