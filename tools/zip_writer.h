#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qh {

// A ZIP archive built in memory, for appending to an executable: every offset
// counts from the archive's own first byte. Entries are deflated when that makes
// them smaller, stored otherwise.
class ZipWriter {
public:
  // `name` is UTF-8 with "/" between folders; `dosTime` holds the DOS date in its
  // high and the DOS time in its low 16 bits.
  void Add(std::string_view name, std::string_view bytes, uint32_t dosTime);
  // The entries, the central directory and the end record.
  std::string Finish();

private:
  std::string entries_;
  std::string directory_;
  size_t count_ = 0;
};

}  // namespace qh
