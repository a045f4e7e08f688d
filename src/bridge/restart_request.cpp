/*
 * RestartApplicationWith hands its arguments to the recorder that a ScopedRestartRecorder
 * installed, or else only logs them, each in brackets so that empty ones show. Each scope puts
 * back the recorder before it when destroyed, so scopes nest.
 */
#include "bridge/restart_request.h"

#include <utility>

#include "common/log.h"

namespace qh::bridge {
namespace {

ScopedRestartRecorder::Recorder recorder;

}  // namespace

void RestartApplicationWith(const std::vector<std::wstring>& arguments) {
  if (recorder) return recorder(arguments);
  std::wstring line;
  for (const std::wstring& argument : arguments) line += L" [" + argument + L"]";
  DebugLog(L"RestartApplication is not available yet; asked for:" + line);
}

ScopedRestartRecorder::ScopedRestartRecorder(Recorder replacement)
    : previous_(std::exchange(recorder, std::move(replacement))) {}
ScopedRestartRecorder::~ScopedRestartRecorder() { recorder = std::move(previous_); }

}  // namespace qh::bridge
