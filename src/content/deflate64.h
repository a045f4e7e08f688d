#pragma once
#include <cstddef>
#include <string_view>

namespace qh {

enum class InflateResult { Complete, Damaged, LongerThanDeclared, ShorterThanDeclared };

// Inflates a raw deflate stream with the 64 KiB window variant (longer matches
// and distances; zlib does not read it) into exactly `size` bytes at `out`.
// Nothing is ever written past out + size.
InflateResult InflateDeflate64(std::string_view input, char* out, size_t size);

}  // namespace qh
