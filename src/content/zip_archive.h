#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qh {

struct ZipEntry {
  std::wstring name;  // as the archive holds it: "/" or "\" between folders
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc32 = 0;
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  uint64_t localHeader = 0;  // offset in the data given to Open
  bool IsFolder() const;
};

// Bounds on what an archive may make us allocate. A declared size is all a
// hostile archive needs to ask for memory, so every size is checked before the
// allocation: per entry, per archive, and against the most its method can
// expand its compressed bytes to.
struct ZipLimits {
  uint64_t maxEntrySize = uint64_t{1} << 30;
  uint64_t maxTotalSize = uint64_t{2} << 30;
};

// An entry that passed every check made before memory is given to it: what
// Expand needs, and nothing that changes while entries are expanded.
struct ZipGrant {
  uint16_t method = 0;
  uint32_t crc32 = 0;
  uint64_t size = 0;
  std::string_view input;  // the entry's stored bytes
};

// A ZIP archive read from memory. The data must outlive the archive. Entries may
// be stored (0), deflated (8) or deflated with the 64 KiB window (9).
class ZipArchive {
public:
  // Finds the central directory (searching backwards past any data appended
  // after the archive) and reads the entry list. Throws qh::Failure when there is
  // no readable central directory.
  static ZipArchive Open(std::string_view data, ZipLimits limits = {});

  const std::vector<ZipEntry>& entries() const { return entries_; }

  // The entry's uncompressed bytes, CRC-checked. Throws qh::Failure (saying why)
  // when the entry is refused: unsupported, damaged or beyond the limits.
  // Admit, then Expand.
  std::string Read(const ZipEntry& entry);

  // The checks made before anything is allocated, in the order entries are
  // admitted: supported, inside the archive, within the limits, and stored data
  // of its own. The entry's declared size counts against the archive's total
  // from here on, whatever Expand then finds. Throws qh::Failure saying why.
  ZipGrant Admit(const ZipEntry& entry);
  // The admitted entry's bytes, CRC-checked, written into `room` (whose
  // capacity a caller may have reserved beforehand). Touches nothing shared,
  // so grants may be expanded on several threads at once. Throws qh::Failure.
  static std::string Expand(const ZipGrant& grant, std::string room = {});

private:
  std::string_view data_;
  ZipLimits limits_;
  uint64_t granted_ = 0;  // declared bytes admitted so far, against maxTotalSize
  // Stored data of the admitted entries, start -> end: never overlapping.
  std::map<uint64_t, uint64_t> claimed_;
  std::vector<ZipEntry> entries_;
};

}  // namespace qh
