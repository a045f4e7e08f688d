#pragma once
#include <windows.h>
#include <unknwn.h>

#include <cstdint>
#include <exception>
#include <string_view>

#include "browser/types.h"

namespace qh {

// The runtime version the engine layer targets, and the version it expects of
// the vendor's loader library when that is used instead of the built-in locator.
wvstring ExpectedRuntimeVersion();
wvstring ExpectedLoaderDllVersion();

// The framework's colour value: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
using TColor = uint32_t;
// The framework's value for "no colour".
inline constexpr TColor clNone = 0x1FFFFFFF;

// The engine's colour record (bytes alpha, red, green, blue) read as a
// little-endian number, and back.
TColor EngineColorToColor(uint32_t aColor);
uint32_t ColorToEngineColor(TColor aColor);

int GetScreenDpi();
float GetScreenScale();

// The layer's debug-output hook; the shipped program keeps these lines to itself.
void OutputDebugMessage(std::wstring_view aText);

// Called from the handler of every guarded operation: hands what the exception
// being handled says, whatever was thrown, to the debug hook and the program's
// log, and answers whether the caller must raise it again (the process's loader
// asks for that through ReRaiseExceptions).
bool LogWrapperException(std::wstring_view aWhere);

// The layer's exception guard: a failure inside `aOperation` is logged under
// `aWhere` and the operation ends with `aFallback`, unless it must be raised again.
template <class R, class F>
R WithExceptionGuard(std::wstring_view aWhere, R aFallback, F&& aOperation) {
  try {
    return aOperation();
  } catch (const std::exception&) {
    if (LogWrapperException(aWhere)) throw;
    return aFallback;
  }
}

// QueryInterface that notes the first refusal of each interface in the debug log.
bool QueryInterfaceWithLog(IUnknown* aObject, REFIID aIID, void** aResult);
// Whether a refusal of `aIID` has been noted in this process.
bool RefusalNoted(REFIID aIID);

// Text escaped for a JSON string literal, without the surrounding quotes; every
// code unit outside printable ASCII becomes a \u escape.
wvstring EscapeJsonText(std::wstring_view aText);

// A zero-terminated copy in COM task memory for the engine to own; nullptr for
// an empty text.
wchar_t* StringToCoTaskMem(std::wstring_view aText);

// The folder of the program's executable, with a trailing backslash.
wvstring GetModulePath();

// Loads the library at the full path `aPath`. What it needs in turn comes from
// its own folder and the system's, never from the program's folder or the
// current one, where a planted copy would run as part of the program.
HMODULE LoadLibraryByFullPath(const wvstring& aPath);

bool FileExists(const wvstring& aPath);

// The calling thread's last Windows error as an HRESULT; E_FAIL when a failed
// call left no error behind, so a failure never reads as success.
HRESULT LastErrorAsHResult();
wvstring IncludeTrailingPathDelimiter(wvstring aFolder);

}  // namespace qh
