/*
 * Finds the process's application user model identity through system functions looked up at run
 * time, with a process-wide replacement slot for tests. CurrentAppModelFunctions returns the
 * installed replacement when a ScopedAppModelFunctions has set one, else builds a fresh set from
 * the real system version and from libraries already loaded. Scopes nest, each restoring the
 * pointer it found, so they must end in reverse order. GetAppUserModelId then takes the Windows 8
 * road or the Windows 7 road according to the version flags.
 */
#include "browser/loader/app_model.h"

#include <objbase.h>

#include "common/text.h"
#include "engine_api/entry.h"

namespace qh {
namespace {

// A function-local static, so the slot exists on first use regardless of the order in which other
// statics start.
const AppModelFunctions*& Replacement() {
  static const AppModelFunctions* replacement = nullptr;
  return replacement;
}


// Only in a library the process has loaded already.
template <class Fn>
void LookUp(Fn& function, const wchar_t* module, const char* name) {
  // GetModuleHandleW neither loads the library nor takes a reference on it, so an absent library
  // simply leaves the pointer null.
  HMODULE handle = GetModuleHandleW(module);
  function = handle ? LookUpExport<Fn>(handle, name) : nullptr;
}

AppModelFunctions SystemAppModelFunctions() {
  AppModelFunctions functions;
  OSVERSIONINFOW version = TrueSystemVersion();
  DWORD major = version.dwMajorVersion;
  DWORD minor = version.dwMinorVersion;
  // For example, 6.1 sets only windows7OrLater, while 6.2 and 10.0 set both flags.
  functions.windows8OrLater = major > 6 || (major == 6 && minor >= 2);
  functions.windows7OrLater = major > 6 || (major == 6 && minor >= 1);
  LookUp(functions.getCurrentApplicationUserModelId, L"Kernel32.dll",
         "GetCurrentApplicationUserModelId");
  LookUp(functions.getCurrentProcessExplicitAppUserModelID, L"shell32.dll",
         "GetCurrentProcessExplicitAppUserModelID");
  LookUp(functions.getCurrentPackageInfo, L"kernelbase.dll", "GetCurrentPackageInfo");
  return functions;
}

}  // namespace

OSVERSIONINFOW TrueSystemVersion() {
  // dwOSVersionInfoSize, the first member, must hold the structure's size before either call.
  OSVERSIONINFOW version{sizeof(version)};
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  auto rtlGetVersion = LookUpExport<RtlGetVersionFn>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
  // RtlGetVersion answers 0 on success; any other answer or a missing export falls back to
  // GetVersionExW on the same structure.
  if (!rtlGetVersion || rtlGetVersion(&version) != 0) GetVersionExW(&version);
  return version;
}

AppModelFunctions CurrentAppModelFunctions() {
  return Replacement() ? *Replacement() : SystemAppModelFunctions();
}

ScopedAppModelFunctions::ScopedAppModelFunctions(const AppModelFunctions& replacement)
    : previous_(Replacement()), replacement_(replacement) {
  // The slot points at this object's own copy, so the replacement lives exactly as long as the
  // scope.
  Replacement() = &replacement_;
}

ScopedAppModelFunctions::~ScopedAppModelFunctions() { Replacement() = previous_; }

HRESULT GetAppUserModelId(std::wstring& aId) {
  aId.clear();
  AppModelFunctions functions = CurrentAppModelFunctions();
  if (functions.windows8OrLater) {
    if (!functions.getCurrentApplicationUserModelId) return E_NOTIMPL;
    UINT32 length = 0;
    // The sizing call with a null buffer must report ERROR_INSUFFICIENT_BUFFER along with the
    // needed length; any other answer, success included, becomes E_NOTIMPL.
    if (functions.getCurrentApplicationUserModelId(&length, nullptr) != ERROR_INSUFFICIENT_BUFFER)
      return E_NOTIMPL;
    std::wstring id(length, L'\0');
    if (functions.getCurrentApplicationUserModelId(&length, id.data()) != ERROR_SUCCESS)
      return E_NOTIMPL;
    aId = Trim(id);
    return S_OK;
  }
  // The explicit ID's own HRESULT is passed back as is, success or failure.
  if (functions.windows7OrLater && functions.getCurrentProcessExplicitAppUserModelID) {
    PWSTR id = nullptr;
    HRESULT result = functions.getCurrentProcessExplicitAppUserModelID(&id);
    if (SUCCEEDED(result) && id) aId = id;
    // The string comes from the COM task allocator and is freed whether or not the call succeeded.
    if (id) CoTaskMemFree(id);
    return result;
  }
  return E_NOTIMPL;
}

}  // namespace qh
