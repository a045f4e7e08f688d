#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace qh {

// One diagnostic line: to the system debug output, to every registered sink and,
// when the environment names one (QH_LOG_FILE), appended to a file so that a test
// can read what a separate process reported.
void DebugLog(std::wstring_view line);

// Whether a line would reach anyone: a debugger or debug-output viewer, a sink
// or the log file. Code that writes many lines on a hot path composes them only
// when this holds.
bool DebugLogActive();

// Text a page sent (or an address it chose), made fit to stand inside one
// line: control characters and line separators escaped as \uXXXX, so that it
// cannot start a line of its own, a backslash doubled, so that a literal
// "\u000A" cannot read as an escaped line feed, and at most the first 200
// characters kept, with the count of the whole.
std::wstring PageTextForLog(std::wstring_view text);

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
