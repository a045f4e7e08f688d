#pragma once
#include <windows.h>

#include <string>

namespace qh {

// The system's message for an error code, without surrounding blanks and line
// breaks; empty when the system has none.
std::wstring SystemErrorText(DWORD error);

}  // namespace qh
