#include "common/file_read.h"

#include <windows.h>

#include <algorithm>

#include "common/system_error.h"
#include "common/text.h"
#include "common/unique_handle.h"

namespace qh {

void ThrowIfStopped(const StopCheck& stop) {
  if (stop && stop()) throw Failure(L"The work was stopped");
}

FileTooLarge::FileTooLarge(uint64_t longest)
    : Failure(L"The file is larger than the limit of " + ByteLimitText(longest)) {}

// Ordinary reads rather than a mapped view: a read error underneath (a share or
// a stick pulled mid-read, a cloud file that cannot come down) is then a failed
// call, where a view would raise it as an in-page error in whatever code touched
// the bytes.
std::string ReadWholeFile(const std::wstring& path, const StopCheck& stop, uint64_t longest) {
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size)) FailWithLastError(L"Cannot open " + path);
  const uint64_t checked = static_cast<uint64_t>(size.QuadPart);
  if (longest && checked > longest) throw FileTooLarge(longest);
  std::string whole(static_cast<size_t>(checked), '\0');
  size_t at = 0;
  while (at < whole.size()) {
    ThrowIfStopped(stop);
    const DWORD asked = static_cast<DWORD>(std::min(kFilePiece, whole.size() - at));
    DWORD read = 0;
    if (!ReadFile(file.get(), whole.data() + at, asked, &read, nullptr)) FailWithLastError(L"Cannot read " + path);
    if (read == 0) break;  // shorter now than when it was opened
    at += read;
  }
  whole.resize(at);
  return whole;
}

}  // namespace qh
