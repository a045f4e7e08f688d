#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/file_read.h"

namespace qh {

// A count of 0xFFFF in the end record tells a reader to look for the 64-bit
// record, which this writer never writes: it holds one entry fewer than the
// classic fields can count.
inline constexpr size_t kMaxZipEntries = 0xFFFE;

// A ZIP archive written to a sink as it is made, for appending to an
// executable: every offset counts from the archive's own first byte, and only
// the central directory is held until the end. Entries are deflated when that
// makes them smaller, stored otherwise.
class ZipWriter {
public:
  using Sink = std::function<void(std::string_view)>;
  explicit ZipWriter(Sink sink, StopCheck stop = {});
  // `name` is UTF-8 with "/" between folders; `dosTime` holds the DOS date in its
  // high and the DOS time in its low 16 bits.
  void Add(std::string_view name, std::string_view bytes, uint32_t dosTime);
  // The central directory and the end record.
  void Finish();

private:
  void Put(std::string_view bytes);

  Sink sink_;
  StopCheck stop_;
  uint64_t written_ = 0;
  std::string directory_;
  size_t count_ = 0;
};

}  // namespace qh
