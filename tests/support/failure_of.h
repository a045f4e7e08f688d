#pragma once
#include <functional>
#include <string>

#include "common/failure.h"

namespace qh::test {

// The message of the qh::Failure that `action` throws, or "(no failure)".
inline std::wstring FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.message();
  }
  return L"(no failure)";
}

}  // namespace qh::test
