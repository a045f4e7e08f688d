/*
 * Turns engine failure codes into fixed English explanations for the start-up messages, and
 * formats a code as a hexadecimal line. There is one table per kind of failed call, because the
 * same code can mean different things: 0x8007139F is a mismatch of shared options for an
 * environment but a folder already in use for a controller. Each public function hands its own
 * table to Lookup. Lookup compares the code as an unsigned 32-bit bit pattern and falls back to a
 * fixed text.
 */
#include "browser/loader/error_texts.h"

#include <span>

#include "common/text.h"

namespace qh {
namespace {

// The code is held as uint32_t because literals such as 0x80004005 do not fit the signed HRESULT
// range, and storing them in one would be a narrowing error in this brace initialisation.
struct CodeText {
  uint32_t code;
  const wchar_t* text;
};

constexpr CodeText kEnvironmentTexts[] = {
    {0x80004005, L"Edge runtime unable to start."},
    {0x80010106, L"CoInitializeEx was previously called with COINIT_MULTITHREADED."},
    {0x800401F0, L"CoInitializeEx was not called."},
    {0x80070005, L"Unable to create user data folder, Access Denied."},
    {0x80070032, L"\\Edge\\Application path used in browserExecutableFolder."},
    {0x8007139F,
     L"Specified options do not match the options of the WebViews that are currently running in "
     L"the shared browser process."},
    {0x80070070, L"There are too many previous WebView2 Runtime versions."},
    {0x8007064E,
     L"Webview depends upon an installed WebView2 Runtime version and it is uninstalled."},
    {0x80070002, L"Could not find Edge installation."},
    {0x80070050,
     L"User data folder cannot be created because a file with the same name already exists."},
};

constexpr CodeText kControllerTexts[] = {
    {0x80004004, L"The parent window was destroyed before the controller creation was finished."},
    {0x8000FFFF, L"The runtime does not have permissions to the user data folder."},
    {0x8007139F, L"Another browser is using the same user data folder."},
    {0x80070032, L"The request is not supported."},
    {0x80070002, L"The system cannot find the file specified."},
};

constexpr CodeText kControllerOptionsTexts[] = {
    {0x80004001, L"Not implemented."},
    {0x80070057, L"Invalid profile name."},
    {0x802A000C, L"This method can only be called from the thread that created the object."},
};

constexpr CodeText kCompositionControllerTexts[] = {
    {0x80004004,
     L"The parent window was destroyed before the composition controller creation was finished."},
    {0x8000FFFF, L"The runtime does not have permissions to the user data folder."},
    {0x8007139F, L"Another browser is using the same user data folder."},
};

// A linear scan where the first match wins. The cast compares bit patterns, so an HRESULT of
// -2147467259 becomes 2147500037 and matches the 0x80004005 row.
wvstring Lookup(std::span<const CodeText> table, HRESULT code) {
  for (const CodeText& entry : table)
    if (entry.code == static_cast<uint32_t>(code)) return entry.text;
  // Any code missing from the given table gets this text, so callers always receive something to
  // show.
  return L"Unexpected error result.";
}

}  // namespace

wvstring EnvironmentErrorText(HRESULT aErrorCode) { return Lookup(kEnvironmentTexts, aErrorCode); }

wvstring ControllerErrorText(HRESULT aErrorCode) { return Lookup(kControllerTexts, aErrorCode); }

wvstring ControllerOptionsErrorText(HRESULT aErrorCode) {
  return Lookup(kControllerOptionsTexts, aErrorCode);
}

wvstring CompositionControllerErrorText(HRESULT aErrorCode) {
  return Lookup(kCompositionControllerTexts, aErrorCode);
}

wvstring ErrorCodeLine(HRESULT aErrorCode) {
  // The cast makes a negative HRESULT print as its bit pattern, so E_FAIL gives "Error code :
  // 0x80004005" instead of a signed value.
  return L"Error code : 0x" + Hex8(static_cast<uint32_t>(aErrorCode));
}

}  // namespace qh
