#pragma once
#include <windows.h>

#include <memory>
#include <string>

namespace qh {

// One request to the shell to open or start something.
struct LaunchRequest {
  // Empty for the default verb of the file's kind.
  std::wstring verb;
  std::wstring file;
  std::wstring parameters;
  std::wstring folder;
  int show = SW_SHOWNORMAL;
};

// Every program, document or address the runtime hands to the shell goes
// through this service, so that a test sees what would have been started and
// nothing leaves the machine. The default asks the shell.
class LaunchService {
public:
  virtual ~LaunchService() = default;
  // The shell's answer: above 32 for success, else its error code.
  virtual INT_PTR Launch(const LaunchRequest& request) = 0;
};

LaunchService& Launcher();

// Installs a replacement for as long as the object lives (tests).
class ScopedLaunchService {
public:
  explicit ScopedLaunchService(LaunchService& replacement);
  ~ScopedLaunchService();
  ScopedLaunchService(const ScopedLaunchService&) = delete;
  ScopedLaunchService& operator=(const ScopedLaunchService&) = delete;

private:
  LaunchService* previous_;
};

// What a whole program started by a test uses (QH_TEST_LAUNCH): each request is
// written to the debug log as "LAUNCH: <verb> <file> <parameters>", nothing is
// started, and success is answered; those whose line holds the text of
// QH_TEST_LAUNCH_REFUSE are answered SE_ERR_NOASSOC.
std::unique_ptr<LaunchService> CreateLoggingLaunchService();
std::unique_ptr<LaunchService> CreateShellLaunchService();

// The answer the logging service gives: a success of the shell.
inline constexpr INT_PTR kLaunchAnsweredSuccess = 33;

}  // namespace qh
