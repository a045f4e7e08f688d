/*
 * Keeps every line the log sink hands it, under one lock, so that a test can read, search or clear
 * them while other threads still write.
 */
#include "support/log_capture.h"

namespace qh::test {

LogCapture::LogCapture()
    : sink_([this](std::wstring_view line) {
        std::lock_guard guard(lock_);
        lines_.emplace_back(line);
      }) {}

std::vector<std::wstring> LogCapture::Lines() const {
  std::lock_guard guard(lock_);
  return lines_;
}

bool LogCapture::Contains(std::wstring_view fragment) const {
  std::lock_guard guard(lock_);
  // A fragment found anywhere in any line counts.
  for (const auto& line : lines_)
    if (line.find(fragment) != std::wstring::npos) return true;
  return false;
}

void LogCapture::Clear() {
  std::lock_guard guard(lock_);
  lines_.clear();
}

}  // namespace qh::test
