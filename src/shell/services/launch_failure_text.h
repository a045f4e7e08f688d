#pragma once
#include <windows.h>

#include <string>

namespace qh {

// What the page is told when the shell answers 32 or less: one text for
// starting a file, another for showing a path in Explorer.
std::wstring ExecuteFailureText(INT_PTR code);
std::wstring ShowInExplorerFailureText(INT_PTR code);

}  // namespace qh
