#include "content/zip_archive.h"

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>

#include "common/failure.h"
#include "common/little_endian.h"
#include "common/text.h"
#include "content/crc32.h"
#include "content/deflate64.h"

namespace qh {
namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr char kEndRecordSignature[] = "PK\x05\x06";
constexpr size_t kEndRecordSize = 22;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagUtf8Name = 0x0800;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
constexpr uint16_t kDeflated64 = 9;
// What the end record's 16-bit count can say (the packer writes one fewer, at
// most 65,534); a directory of 46-byte records could otherwise ask for millions.
constexpr size_t kMaxEntries = 65535;

// Every field is read where Inside() has shown it to lie.
template <typename T>
T Field(std::string_view data, uint64_t offset) {
  return LittleEndianAt<T>(data, offset).value_or(0);
}

// True when [offset, offset + size) lies inside data.
bool Inside(std::string_view data, uint64_t offset, uint64_t size) {
  return offset <= data.size() && size <= data.size() - offset;
}

// Names without the UTF-8 flag are in the archive format's own code page.
std::wstring DecodeName(std::string_view bytes, uint16_t flags) {
  if (flags & kFlagUtf8Name) return Utf8ToWide(bytes);
  if (bytes.empty()) return {};
  int size = static_cast<int>(bytes.size());
  int length = MultiByteToWideChar(437, 0, bytes.data(), size, nullptr, 0);
  std::wstring name(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(437, 0, bytes.data(), size, name.data(), length);
  return name;
}

struct EndRecord {
  uint64_t directoryStart;  // where the central directory really begins in the data
  uint64_t directorySize;
  uint64_t entryCount;
  uint64_t shift;  // bytes in front of the archive that its offsets do not count
};

// The last end record whose central directory is where it says, searching
// backwards so that data appended after the archive (a signature block) and a
// comment are both passed over.
bool FindEndRecord(std::string_view data, EndRecord& found) {
  if (data.size() < kEndRecordSize) return false;
  size_t at = data.size() - kEndRecordSize;
  for (;;) {
    at = data.rfind(std::string_view(kEndRecordSignature, 4), at);
    if (at == std::string_view::npos || !Inside(data, at, kEndRecordSize)) return false;
    uint64_t entries = Field<uint16_t>(data, at + 10);
    uint64_t size = Field<uint32_t>(data, at + 12);
    uint64_t offset = Field<uint32_t>(data, at + 16);
    if (size <= at && offset <= at - size) {
      uint64_t start = at - size;
      bool empty = entries == 0 && size == 0;
      if (empty || (size >= kCentralHeaderSize && Field<uint32_t>(data, start) == kCentralHeaderSignature)) {
        found = {start, size, entries, start - offset};
        return true;
      }
    }
    if (at == 0) return false;
    --at;
  }
}

// Appends what the stream gives to `out`, which must come to exactly `size`
// bytes. The output passes through a buffer of its own, so that the entry's is
// written once (zlib keeps the window it needs itself). The input's size comes
// from a 32-bit field (the 64-bit form is refused), so it is given in one go.
void Inflate(std::string_view input, uint64_t size, std::string& out) {
  // Large enough that zlib's copy of its last 32 KiB into its window after
  // each call costs little, small enough to stay in the processor's cache;
  // one byte more than a small entry needs tells a stream that would go on.
  // One per thread, kept: workers expand thousands of small entries, and
  // asking the heap each time would make them wait on its lock.
  constexpr size_t kChunk = size_t{256} << 10;
  thread_local std::unique_ptr<Bytef[]> chunk;
  if (!chunk) chunk = std::make_unique_for_overwrite<Bytef[]>(kChunk);
  const size_t chunkSize = static_cast<size_t>(std::min<uint64_t>(kChunk, size + 1));
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw Failure(L"the inflater could not start");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  // Finishing in each call spares zlib its window (and the memory for it)
  // when the entry fits one chunk; a full chunk then reads as Z_BUF_ERROR.
  int status = Z_OK;
  bool longer = false;
  do {
    stream.next_out = chunk.get();
    stream.avail_out = static_cast<uInt>(chunkSize);
    status = inflate(&stream, Z_FINISH);
    size_t produced = chunkSize - stream.avail_out;
    if (produced > size - out.size()) {
      longer = true;
      break;
    }
    out.append(reinterpret_cast<const char*>(chunk.get()), produced);
  } while (status == Z_OK || (status == Z_BUF_ERROR && stream.avail_out == 0));
  inflateEnd(&stream);
  if (longer) throw Failure(L"the data expands beyond its declared size");
  if (status == Z_STREAM_END) {
    if (out.size() != size) throw Failure(L"the data is shorter than its declared size");
    return;
  }
  if (status == Z_BUF_ERROR) throw Failure(L"the compressed data ends early");
  throw Failure(L"the compressed data is damaged");
}

// The most a stream of `compressed` bytes can give: a match costs at least two
// bits (a one-bit length code and a one-bit distance code) and gives at most
// 258 bytes; the 64 KiB variant's longest match, 65538 bytes, costs 18 bits.
uint64_t MostExpandedSize(uint16_t method, uint64_t compressed) {
  if (method == kStored) return compressed;
  if (method == kDeflated) return compressed * 8 / 2 * 258 + 258;
  return compressed * 8 / 18 * 65538 + 65538;
}

// The most compressed bytes any sound encoder writes for `size` bytes, with a
// generous margin: stored blocks carry anything for five bytes in 65535, and
// coded blocks cost more than that only when an encoder leaves incompressible
// data coded. Beyond it lies a stream of empty blocks, which costs time to
// read and gives nothing.
uint64_t MostCompressedSize(uint64_t size) { return size + size / 4 + 1024; }

}  // namespace

bool ZipEntry::IsFolder() const {
  return !name.empty() && (name.back() == L'/' || name.back() == L'\\');
}

ZipArchive ZipArchive::Open(std::string_view data, ZipLimits limits) {
  EndRecord end{};
  if (!FindEndRecord(data, end)) throw Failure(L"No ZIP end of central directory record was found");
  ZipArchive archive;
  archive.data_ = data;
  archive.limits_ = limits;
  std::string_view directory = data.substr(end.directoryStart, end.directorySize);
  archive.entries_.reserve(std::min<uint64_t>(end.entryCount, directory.size() / kCentralHeaderSize));
  size_t at = 0;
  while (at < directory.size()) {
    if (archive.entries_.size() == kMaxEntries) throw Failure(L"The ZIP archive holds more entries than allowed");
    if (!Inside(directory, at, kCentralHeaderSize) || Field<uint32_t>(directory, at) != kCentralHeaderSignature)
      throw Failure(L"The ZIP central directory is damaged");
    size_t nameLength = Field<uint16_t>(directory, at + 28);
    size_t extraLength = Field<uint16_t>(directory, at + 30);
    size_t commentLength = Field<uint16_t>(directory, at + 32);
    size_t next = at + kCentralHeaderSize + nameLength + extraLength + commentLength;
    if (next > directory.size()) throw Failure(L"The ZIP central directory is damaged");
    ZipEntry entry;
    entry.flags = Field<uint16_t>(directory, at + 8);
    entry.method = Field<uint16_t>(directory, at + 10);
    entry.crc32 = Field<uint32_t>(directory, at + 16);
    entry.compressedSize = Field<uint32_t>(directory, at + 20);
    entry.size = Field<uint32_t>(directory, at + 24);
    entry.localHeader = uint64_t{Field<uint32_t>(directory, at + 42)} + end.shift;
    entry.name = DecodeName(directory.substr(at + kCentralHeaderSize, nameLength), entry.flags);
    archive.entries_.push_back(std::move(entry));
    at = next;
  }
  return archive;
}

std::string ZipArchive::Read(const ZipEntry& entry) { return Expand(Admit(entry)); }

ZipGrant ZipArchive::Admit(const ZipEntry& entry) {
  if (entry.flags & kFlagEncrypted) throw Failure(L"the entry is protected by a ZIP password");
  if (entry.method != kStored && entry.method != kDeflated && entry.method != kDeflated64)
    throw Failure(L"unsupported compression method " + std::to_wstring(entry.method));
  if (entry.size == 0xFFFFFFFFu || entry.compressedSize == 0xFFFFFFFFu)
    throw Failure(L"the entry needs 64-bit sizes, which are not supported");
  if (!Inside(data_, entry.localHeader, kLocalHeaderSize) ||
      Field<uint32_t>(data_, entry.localHeader) != kLocalHeaderSignature)
    throw Failure(L"the local header is missing");
  uint64_t start = entry.localHeader + kLocalHeaderSize + Field<uint16_t>(data_, entry.localHeader + 26) +
                   Field<uint16_t>(data_, entry.localHeader + 28);
  if (!Inside(data_, start, entry.compressedSize)) throw Failure(L"the entry's data lies outside the archive");

  // Declared sizes are checked before anything is allocated for them.
  if (entry.method == kStored && entry.size != entry.compressedSize)
    throw Failure(L"a stored entry's sizes differ");
  if (entry.size > limits_.maxEntrySize) throw Failure(L"the entry is larger than allowed");
  if (entry.size > MostExpandedSize(entry.method, entry.compressedSize))
    throw Failure(L"the entry claims to expand further than its method can");
  if (entry.method != kStored && entry.compressedSize > MostCompressedSize(entry.size))
    throw Failure(L"the compressed data is larger than its declared size could need");
  if (entry.size > limits_.maxTotalSize - granted_)
    throw Failure(L"the archive expands to more than allowed in total");

  // Thousands of directory entries naming one local header pass every bound
  // above one by one; refusing a second claim on the same bytes keeps the
  // archive's cost within its size. The first entry to claim them keeps them.
  uint64_t end = start + entry.compressedSize;
  auto after = claimed_.lower_bound(end);
  if (after != claimed_.begin() && std::prev(after)->second > entry.localHeader)
    throw Failure(L"the entry's data overlaps another entry's");
  claimed_.emplace(entry.localHeader, end);

  granted_ += entry.size;
  return {entry.method, entry.crc32, entry.size, data_.substr(start, entry.compressedSize)};
}

std::string ZipArchive::Expand(const ZipGrant& grant, std::string room) {
  // The room is filled once, by the entry's bytes, never with zeros first.
  std::string bytes = std::move(room);
  bytes.clear();
  try {
    bytes.reserve(grant.size);
  } catch (const std::bad_alloc&) {
    throw Failure(L"not enough memory for the entry");
  }
  if (grant.method == kStored) {
    bytes.append(grant.input);
  } else if (grant.method == kDeflated) {
    Inflate(grant.input, grant.size, bytes);
  } else {
    switch (InflateDeflate64(grant.input, grant.size, bytes)) {
      case InflateResult::Complete: break;
      case InflateResult::Damaged: throw Failure(L"the compressed data is damaged");
      case InflateResult::LongerThanDeclared: throw Failure(L"the data expands beyond its declared size");
      case InflateResult::ShorterThanDeclared: throw Failure(L"the data is shorter than its declared size");
    }
  }
  if (Crc32(bytes) != grant.crc32) throw Failure(L"CRC-32 mismatch");
  return bytes;
}

}  // namespace qh
