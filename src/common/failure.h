#pragma once
#include <exception>
#include <string>

namespace qh {

// Inside an operation a failure is an exception carrying a fixed English message;
// the operation that owns the step catches it and reports the way its caller expects.
class Failure : public std::exception {
public:
  explicit Failure(std::wstring message);
  const std::wstring& message() const noexcept { return message_; }
  // The message in UTF-8, for whoever knows it only as a std::exception.
  const char* what() const noexcept override { return utf8_.c_str(); }

private:
  std::wstring message_;
  std::string utf8_;
};

// What the exception being handled says, whatever was thrown: for a catch (...)
// at a boundary no exception may cross (a window procedure, a COM callback, a
// thread's entry), so that its log line names the real cause.
std::wstring DescribeCurrentException() noexcept;

}  // namespace qh
