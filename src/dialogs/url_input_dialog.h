#pragma once
#include <string>

namespace qh {

namespace ui {
class Form;
}

// Asks for an address in a small modal dialog owned by `owner` (disabled while
// it shows). True and the typed text in `address` when confirmed; false and
// `address` unchanged otherwise. Shown through the dialog service.
bool ShowUrlInputDialog(std::wstring& address, const std::wstring& caption, const std::wstring& prompt,
                        ui::Form* owner);

}  // namespace qh
