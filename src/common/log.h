#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace qh {

// One diagnostic line: to the system debug output, to every registered sink and,
// when the environment names one (QH_LOG_FILE), appended to a file so that a test
// can read what a separate process reported.
void DebugLog(std::wstring_view line);

using LogSink = std::function<void(std::wstring_view)>;

// Registers a sink for as long as the object lives.
class ScopedLogSink {
public:
  explicit ScopedLogSink(LogSink sink);
  ~ScopedLogSink();
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
  int id_;
};

}  // namespace qh
