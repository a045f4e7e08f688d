#pragma once
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/log.h"

namespace qh::test {

// Collects every diagnostic line written while it lives.
class LogCapture {
public:
  LogCapture();
  std::vector<std::wstring> Lines() const;
  bool Contains(std::wstring_view fragment) const;
  void Clear();

private:
  mutable std::mutex lock_;
  std::vector<std::wstring> lines_;
  ScopedLogSink sink_;
};

}  // namespace qh::test
