#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "common/failure.h"

namespace qh {

// The system's message for an error code, without surrounding blanks and line
// breaks; empty when the system has none.
std::wstring SystemErrorText(DWORD error);

// A failed system call that keeps the system's error, for a caller that names
// the reason in its own words.
class SystemFailure : public Failure {
public:
  SystemFailure(std::wstring message, DWORD error) : Failure(std::move(message)), error_(error) {}
  DWORD error() const noexcept { return error_; }

private:
  DWORD error_;
};

// Throws qh::Failure with the system's wording of the last error, after `what`.
[[noreturn]] void FailWithLastError(std::wstring_view what);

}  // namespace qh
