#pragma once
#include <windows.h>

#include <string>

namespace qh {

// The system's own wording of an error code, without its line end; empty when the
// system has none.
std::wstring SystemErrorText(DWORD error);

}  // namespace qh
