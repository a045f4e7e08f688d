#include "common/log.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "common/text.h"

namespace qh {
namespace {

// Sinks are called under the lock, so that a sink being removed on another
// thread is never called once its remover has returned (its owner may be gone
// by then). Recursive, because a sink may itself write a line.
struct LogState {
  std::recursive_mutex lock;
  std::vector<std::pair<int, LogSink>> sinks;
  std::atomic<size_t> sinkCount{0};
  int nextId = 1;
};

LogState& State() {
  static LogState state;
  return state;
}

const std::wstring& LogFilePath() {
  static const std::wstring path = GetEnvironmentText(L"QH_LOG_FILE");
  return path;
}

void AppendToLogFile(std::wstring_view line) {
  const std::wstring& path = LogFilePath();
  if (path.empty()) return;
  // Opened per line so that two processes can share one file and nothing is lost
  // when the process ends abruptly.
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string bytes = WideToUtf8(line);
  bytes += '\n';
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// OutputDebugStringW costs tens of microseconds even when nobody listens (it
// raises an exception and then probes for a viewer's shared buffer), which the
// content store's thousands of lines at start-up would pay for nothing. So it is
// called only while a debugger or a debug-output viewer is there to see the line;
// a viewer is looked for at most once a second.
bool SystemDebugOutputWatched() {
  if (IsDebuggerPresent()) return true;
  static std::atomic<uint64_t> checkedAt{0};
  static std::atomic<bool> viewer{false};
  uint64_t now = GetTickCount64();
  uint64_t last = checkedAt.load(std::memory_order_relaxed);
  if (last == 0 || now - last >= 1000) {
    HANDLE ready = OpenEventW(SYNCHRONIZE, FALSE, L"DBWIN_BUFFER_READY");
    viewer.store(ready != nullptr, std::memory_order_relaxed);
    if (ready) CloseHandle(ready);
    checkedAt.store(now ? now : 1, std::memory_order_relaxed);
  }
  return viewer.load(std::memory_order_relaxed);
}

}  // namespace

bool DebugLogActive() {
  return State().sinkCount.load(std::memory_order_relaxed) > 0 || !LogFilePath().empty() ||
         SystemDebugOutputWatched();
}

void DebugLog(std::wstring_view line) {
  std::wstring text(line);
  if (SystemDebugOutputWatched()) OutputDebugStringW(text.c_str());
  AppendToLogFile(text);
  LogState& state = State();
  std::lock_guard guard(state.lock);
  // By position, each sink called through a copy: a sink may add or remove
  // sinks on this thread while it runs, itself included.
  for (size_t i = 0; i < state.sinks.size(); ++i) {
    LogSink sink = state.sinks[i].second;
    sink(text);
  }
}

std::wstring PageTextForLog(std::wstring_view text) {
  constexpr size_t kKept = 200;
  const std::wstring_view kept = CutToLength(text, kKept);
  std::wstring line;
  line.reserve(kept.size() + 32);
  for (const wchar_t c : kept) {
    if (c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029)
      line += UnicodeEscape(c);
    else if (c == L'\\')
      line += L"\\\\";
    else
      line += c;
  }
  if (kept.size() < text.size()) line += L"... (" + std::to_wstring(text.size()) + L" characters)";
  return line;
}

ScopedLogSink::ScopedLogSink(LogSink sink) {
  LogState& state = State();
  std::lock_guard guard(state.lock);
  id_ = state.nextId++;
  state.sinks.emplace_back(id_, std::move(sink));
  state.sinkCount = state.sinks.size();
}

ScopedLogSink::~ScopedLogSink() {
  LogState& state = State();
  std::lock_guard guard(state.lock);
  std::erase_if(state.sinks, [this](const auto& entry) { return entry.first == id_; });
  state.sinkCount = state.sinks.size();
}

}  // namespace qh
