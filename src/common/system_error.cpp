/*
 * Turns a system error code into the system's trimmed message text, and throws qh::Failure
 * carrying that text after the caller's words.
 */
#include "common/system_error.h"

#include "common/failure.h"
#include "common/text.h"

namespace qh {

std::wstring SystemErrorText(DWORD error) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length && buffer ? Trim(std::wstring_view(buffer, length)) : std::wstring();
  if (buffer) LocalFree(buffer);
  return text;
}

void FailWithLastError(std::wstring_view what) {
  // Taken before building the message, whose calls can replace the last error.
  const DWORD error = GetLastError();
  throw Failure(std::wstring(what) + L": " + SystemErrorText(error));
}

}  // namespace qh
