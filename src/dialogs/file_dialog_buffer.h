#pragma once
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace qh {

enum class FileDialogAnswer { Chosen, Cancelled, BufferTooSmall };

// Shows a common file dialog through `ask`, which fills the buffer, until what
// the user chose fits it: a choice too big for the buffer is no cancel. When it
// does not fit, the buffer grows to the size the dialog reported in its first
// 16 bits and the dialog is shown again. Each time the buffer begins with the
// suggested name, whole: the buffer is made larger for a longer one. False
// when the user cancelled.
bool AskUntilChoiceFits(std::vector<wchar_t>& buffer, std::wstring_view suggested,
                        const std::function<FileDialogAnswer(std::vector<wchar_t>&)>& ask);

// The buffer size, in characters, to ask again with after a choice did not fit
// `current` characters and the dialog reported `reported`.
size_t GrownChoiceBuffer(size_t current, unsigned reported);

}  // namespace qh
