#pragma once
#include <cstdint>
#include <string_view>

namespace qh {

// The CRC-32 of ZIP archives (zlib's crc32). On processors with carry-less
// multiplication it folds 64 bytes at a time, several times faster than a table.
uint32_t Crc32(std::string_view bytes);

}  // namespace qh
