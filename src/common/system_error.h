#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace qh {

// The system's message for an error code, without surrounding blanks and line
// breaks; empty when the system has none.
std::wstring SystemErrorText(DWORD error);

// Throws qh::Failure with the system's wording of the last error, after `what`.
[[noreturn]] void FailWithLastError(std::wstring_view what);

}  // namespace qh
