#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qh {

enum class InflateResult { Complete, Damaged, LongerThanDeclared, ShorterThanDeclared };

// Inflates a raw deflate stream with the 64 KiB window variant (longer matches
// and distances; zlib does not read it) into `out`, emptied first (its room is
// kept), which must come to exactly `size` bytes. It never holds more than
// `size` bytes; room for them is taken before the first is written. Throws
// std::bad_alloc when that room is not there.
InflateResult InflateDeflate64(std::string_view input, size_t size, std::string& out);

}  // namespace qh
