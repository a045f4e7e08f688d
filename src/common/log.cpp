#include "common/log.h"

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "common/text.h"

namespace qh {
namespace {

struct LogState {
  std::mutex lock;
  std::vector<std::pair<int, LogSink>> sinks;
  int nextId = 1;
};

LogState& State() {
  static LogState state;
  return state;
}

void AppendToLogFile(std::wstring_view line) {
  static const std::wstring path = GetEnvironmentText(L"QH_LOG_FILE");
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

}  // namespace

void DebugLog(std::wstring_view line) {
  std::wstring text(line);
  OutputDebugStringW(text.c_str());
  AppendToLogFile(text);
  LogState& state = State();
  std::vector<LogSink> sinks;
  {
    std::lock_guard guard(state.lock);
    for (auto& entry : state.sinks) sinks.push_back(entry.second);
  }
  for (auto& sink : sinks) sink(text);
}

ScopedLogSink::ScopedLogSink(LogSink sink) {
  LogState& state = State();
  std::lock_guard guard(state.lock);
  id_ = state.nextId++;
  state.sinks.emplace_back(id_, std::move(sink));
}

ScopedLogSink::~ScopedLogSink() {
  LogState& state = State();
  std::lock_guard guard(state.lock);
  std::erase_if(state.sinks, [this](const auto& entry) { return entry.first == id_; });
}

}  // namespace qh
