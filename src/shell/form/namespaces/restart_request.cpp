/*
 * Sends a restart request either to the recorder set by a live ScopedRestartRecorder or to
 * RestartApplication with a command line built from the arguments. Recorders nest, and each one
 * restores the one before it when it ends.
 */
#include "shell/form/namespaces/restart_request.h"

#include <utility>

#include "shell/form/main_form.h"
#include "shell/rules/restart_command_line.h"

namespace qh::bridge {
namespace {

ScopedRestartRecorder::Recorder recorder;

}  // namespace

void RestartApplicationWith(const std::vector<std::wstring>& arguments) {
  if (recorder) return recorder(arguments);
  RestartApplication(RestartCommandLine(arguments));
}

ScopedRestartRecorder::ScopedRestartRecorder(Recorder replacement)
    : previous_(std::exchange(recorder, std::move(replacement))) {}
ScopedRestartRecorder::~ScopedRestartRecorder() { recorder = std::move(previous_); }

}  // namespace qh::bridge
