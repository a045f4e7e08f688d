#include "dialogs/file_dialog_buffer.h"

#include <algorithm>
#include <string>

#include "common/log.h"

namespace qh {

// The dialog has only 16 bits to report the size it needs, so a choice of more
// than 65,535 characters is reported by its low 16 bits: the size needed is at
// least the smallest one above the buffer with those low bits. Each ask costs
// the user a second choice, so the buffer at least doubles as well, and a very
// large choice needs few asks.
size_t GrownChoiceBuffer(size_t current, unsigned reported) {
  constexpr size_t kReportRange = 0x10000;
  size_t size = reported % kReportRange;
  if (size <= current) size += ((current - size) / kReportRange + 1) * kReportRange;
  return std::max(size, current * 2);
}

bool AskUntilChoiceFits(std::vector<wchar_t>& buffer, std::wstring_view suggested,
                        const std::function<FileDialogAnswer(std::vector<wchar_t>&)>& ask) {
  if (buffer.size() <= suggested.size()) buffer.assign(suggested.size() + 1, L'\0');
  for (;;) {
    std::copy(suggested.begin(), suggested.end(), buffer.begin());
    switch (ask(buffer)) {
      case FileDialogAnswer::Chosen: return true;
      case FileDialogAnswer::Cancelled: return false;
      case FileDialogAnswer::BufferTooSmall: break;
    }
    unsigned reported = buffer.empty() ? 0 : static_cast<unsigned short>(buffer[0]);
    size_t grown = GrownChoiceBuffer(buffer.size(), reported);
    DebugLog(L"FileDialog: the choice did not fit " + std::to_wstring(buffer.size()) + L" characters; asking again with " +
             std::to_wstring(grown));
    buffer.assign(grown, L'\0');
  }
}

}  // namespace qh
