#pragma once
#include <string_view>

namespace qh {

// Whether the store keeps bytes as a text entry: not empty, valid UTF-8, and no
// U+FFFD in it. A decoder that turns bad sequences into U+FFFD could not tell a
// replaced sequence from a genuine one, so a genuine U+FFFD makes the bytes
// binary as well; either way the bytes themselves are kept unchanged.
bool IsStoredAsText(std::string_view bytes);

}  // namespace qh
