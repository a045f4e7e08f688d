#pragma once
#include <functional>
#include <string>
#include <vector>

namespace qh::bridge {

// Starts the program again with `arguments` after its path (each value quoted
// on the new command line) and ends this one; when the new one cannot start,
// this one goes on with the change already applied.
void RestartApplicationWith(const std::vector<std::wstring>& arguments);

// Tests only: while it lives, restart requests go to `recorder` instead.
class ScopedRestartRecorder {
public:
  using Recorder = std::function<void(const std::vector<std::wstring>& arguments)>;
  explicit ScopedRestartRecorder(Recorder recorder);
  ~ScopedRestartRecorder();
  ScopedRestartRecorder(const ScopedRestartRecorder&) = delete;
  ScopedRestartRecorder& operator=(const ScopedRestartRecorder&) = delete;

private:
  Recorder previous_;
};

}  // namespace qh::bridge
