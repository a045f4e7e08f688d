#pragma once
#include <exception>
#include <string>

namespace qh {

// Inside an operation a failure is an exception carrying a fixed English message;
// the operation that owns the step catches it and reports the way its caller expects.
class Failure : public std::exception {
public:
  explicit Failure(std::wstring message) : message_(std::move(message)) {}
  const std::wstring& message() const noexcept { return message_; }
  const char* what() const noexcept override { return "qh::Failure"; }

private:
  std::wstring message_;
};

}  // namespace qh
