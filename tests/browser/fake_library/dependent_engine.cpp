// An engine library that cannot load without the library beside it: its
// creation export answers what that library says.
#include <windows.h>
#include <unknwn.h>

extern "C" __declspec(dllimport) HRESULT EngineDependencyAnswer();

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    BOOL, BOOL, LPCWSTR, IUnknown*, IUnknown*) {
  return EngineDependencyAnswer();
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_OK; }
