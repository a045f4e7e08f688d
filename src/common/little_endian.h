#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace qh {

// The little-endian integer of type T at `offset` in `bytes` (archive and
// executable headers); nothing when it would reach past the end, so a damaged
// or hostile header can never make a read outside the data.
template <std::integral T>
std::optional<T> LittleEndianAt(std::string_view bytes, uint64_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
  std::make_unsigned_t<T> value = 0;
  for (size_t i = 0; i < sizeof(T); ++i)
    value |= static_cast<std::make_unsigned_t<T>>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
  return static_cast<T>(value);
}

}  // namespace qh
