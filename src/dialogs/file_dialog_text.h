#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qh {

// "Text|*.txt|All Files|*.*" as the common dialogs want it: each part ended by a
// zero, and one more zero at the end.
std::wstring FilterToList(std::wstring_view filter);

// What a multiple-choice open dialog writes: one full path, or the folder
// followed by the file names, each ended by a zero, with a zero after the last.
std::vector<std::wstring> SplitSelection(const wchar_t* buffer);

}  // namespace qh
