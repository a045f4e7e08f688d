// The stand-in engine library: the exports the runtime locator calls, and the
// test control.
#include <windows.h>

#include "common/failure.h"
#include "common/log.h"
#include "engine_api/engine_api.h"
#include "standin/engine/control.h"
#include "standin/engine/dispatcher.h"
#include "standin/engine/environment.h"
#include "standin/engine/limits.h"
#include "standin/engine/page_window.h"

extern "C" {

HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    BOOL checkRuntime, BOOL explicitFolder, LPCWSTR userDataFolder, IUnknown* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  try {
    return qh::standin::StartEnvironmentCreation(checkRuntime, explicitFolder, userDataFolder, environmentOptions,
                                                 handler);
  } catch (...) {
    qh::DebugLog(L"Stand-in: creating an environment failed: " + qh::DescribeCurrentException());
    return E_UNEXPECTED;
  }
}

STDAPI DllCanUnloadNow() { return qh::standin::CanUnloadNow(); }

HRESULT STDAPICALLTYPE QuillhavenStandinControl(IQuillhavenStandinControl** control) {
  try {
    return qh::standin::GetControl(control);
  } catch (...) {
    qh::DebugLog(L"Stand-in: the control failed: " + qh::DescribeCurrentException());
    return E_UNEXPECTED;
  }
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // Read before the host's first call, so that even its first query meets them.
  if (reason == DLL_PROCESS_ATTACH) {
    try {
      qh::standin::ApplyLimitsFromEnvironment();
    } catch (...) {
      qh::DebugLog(L"Stand-in: applying the limits failed: " + qh::DescribeCurrentException());
    }
  }
  // Window classes point at this library's code; a later load at another address
  // must register them afresh. At process end (reserved set) nothing matters.
  if (reason == DLL_PROCESS_DETACH && !reserved) {
    qh::standin::Dispatcher::UnregisterWindowClass();
    qh::standin::UnregisterPageWindowClass();
  }
  return TRUE;
}

}  // extern "C"
