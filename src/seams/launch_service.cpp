#include "seams/launch_service.h"

#include <objbase.h>
#include <shellapi.h>

#include "common/log.h"
#include "common/text.h"

namespace qh {
namespace {

class ShellLaunchService final : public LaunchService {
public:
  // Also from a worker: the shell's start may hand the file to extensions that
  // need a single-threaded apartment, which a worker joins for the call. The
  // window's thread is in one already, and stays as it was.
  INT_PTR Launch(const LaunchRequest& request) override {
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    const INT_PTR result = Start(request);
    if (com) CoUninitialize();
    return result;
  }

private:
  static INT_PTR Start(const LaunchRequest& request) {
    auto orNull = [](const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); };
    HINSTANCE result = ShellExecuteW(nullptr, orNull(request.verb), request.file.c_str(),
                                     orNull(request.parameters), orNull(request.folder), request.show);
    return reinterpret_cast<INT_PTR>(result);
  }
};

// A whole program started by a test must not open a browser or start programs
// on the machine that runs the tests; the log tells the test what was asked.
// A request whose line holds the text of QH_TEST_LAUNCH_REFUSE fails as the
// shell fails for a file of no known kind.
class LoggingLaunchService final : public LaunchService {
public:
  INT_PTR Launch(const LaunchRequest& request) override {
    const std::wstring line = L"LAUNCH: " + request.verb + L" " + request.file + L" " + request.parameters;
    DebugLog(line);
    if (!refuse_.empty() && line.find(refuse_) != std::wstring::npos) return SE_ERR_NOASSOC;
    return kLaunchAnsweredSuccess;
  }

private:
  std::wstring refuse_ = GetEnvironmentText(L"QH_TEST_LAUNCH_REFUSE");
};

LaunchService*& Current() {
  static std::unique_ptr<LaunchService> shell = CreateShellLaunchService();
  static std::unique_ptr<LaunchService> logging = CreateLoggingLaunchService();
  static LaunchService* current =
      GetEnvironmentText(L"QH_TEST_LAUNCH").empty() ? shell.get() : logging.get();
  return current;
}

}  // namespace

LaunchService& Launcher() { return *Current(); }

ScopedLaunchService::ScopedLaunchService(LaunchService& replacement) : previous_(Current()) {
  Current() = &replacement;
}

ScopedLaunchService::~ScopedLaunchService() { Current() = previous_; }

std::unique_ptr<LaunchService> CreateLoggingLaunchService() {
  return std::make_unique<LoggingLaunchService>();
}

std::unique_ptr<LaunchService> CreateShellLaunchService() {
  return std::make_unique<ShellLaunchService>();
}

}  // namespace qh
