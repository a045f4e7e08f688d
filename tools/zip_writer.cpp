/*
 * Writes a ZIP archive to a caller-supplied sink as it is built. Each Add sends one entry's local
 * header and data straight to the sink and appends the matching central directory record to a
 * string kept in memory. Finish then sends that directory and the end record. Every offset comes
 * from `written_`, the running count kept by Put, so offsets start at the archive's own first
 * byte. Narrow32 checks keep every size and offset within the 32-bit fields.
 */
#include "tools/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "common/failure.h"
#include "content/crc32.h"

namespace qh {
namespace {

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflate = 8;
constexpr uint16_t kVersion = 20;  // 2.0: deflate, folders
constexpr uint16_t kFlagUtf8Name = 1 << 11;

void Put16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Little-endian: 0x04034B50 goes out as the bytes 50 4B 03 04.
void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Sizes, offsets and counts must fit the classic fields: this writer has no
// 64-bit extension records.
uint32_t Narrow32(uint64_t value) {
  // The check also rejects exactly 0xFFFFFFFF, because that value in a classic field tells a
  // reader to look for a 64-bit extension record.
  if (value >= std::numeric_limits<uint32_t>::max())
    throw Failure(L"The application is too large for a ZIP archive (4 GiB)");
  return static_cast<uint32_t>(value);
}

// In pieces: zlib counts bytes in 32-bit units on Windows, and an entry may be
// larger than that.
std::string Deflate(std::string_view bytes, const StopCheck& stop) {
  constexpr size_t kPiece = size_t{1} << 20;
  z_stream stream{};
  // Negative window bits give raw deflate with no zlib header or trailer, which is what ZIP method
  // 8 expects.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw Failure(L"The compressor could not be set up");
  std::string out;
  size_t consumed = 0;
  int result = Z_OK;
  int flush = Z_NO_FLUSH;
  while (result == Z_OK && flush != Z_FINISH) {
    if (stop && stop()) {
      deflateEnd(&stream);
      ThrowIfStopped(stop);
    }
    // Each pass feeds at most one piece. For 2.5 MiB the pieces are 1, 1 and 0.5 MiB, and only the
    // last is sent with Z_FINISH.
    size_t piece = std::min(bytes.size() - consumed, kPiece);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + consumed));
    stream.avail_in = static_cast<uInt>(piece);
    consumed += piece;
    flush = consumed == bytes.size() ? Z_FINISH : Z_NO_FLUSH;
    // The output grows by one piece at a time and the unused tail is trimmed. The loop repeats
    // while deflate filled the whole buffer, since more output may still be pending.
    do {
      size_t had = out.size();
      out.resize(had + kPiece);
      stream.next_out = reinterpret_cast<Bytef*>(out.data() + had);
      stream.avail_out = static_cast<uInt>(kPiece);
      result = deflate(&stream, flush);
      out.resize(had + kPiece - stream.avail_out);
    } while (result == Z_OK && stream.avail_out == 0);
  }
  deflateEnd(&stream);
  // Only Z_STREAM_END shows that the finishing call emitted all its output.
  if (result != Z_STREAM_END) throw Failure(L"An entry could not be compressed");
  return out;
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

ZipWriter::ZipWriter(Sink sink, StopCheck stop) : sink_(std::move(sink)), stop_(std::move(stop)) {}

// Every byte that reaches the sink is counted here, so `written_` is the offset of the next
// header.
void ZipWriter::Put(std::string_view bytes) {
  sink_(bytes);
  written_ += bytes.size();
}

void ZipWriter::Add(std::string_view name, std::string_view bytes, uint32_t dosTime) {
  if (count_ == kMaxZipEntries) throw Failure(L"The application has too many files for a ZIP archive");
  uint32_t size = Narrow32(bytes.size());
  uint32_t crc = Crc32(bytes);
  std::string deflated = bytes.empty() ? std::string() : Deflate(bytes, stop_);
  // If deflating does not shrink the entry, the original bytes are stored: 10 bytes that deflate
  // to 12 stay stored.
  bool stored = deflated.size() >= bytes.size();
  std::string_view data = stored ? bytes : std::string_view(deflated);
  uint16_t method = stored ? kMethodStored : kMethodDeflate;
  uint16_t flags = IsAscii(name) ? 0 : kFlagUtf8Name;
  uint32_t offset = Narrow32(written_);
  // The local header is 30 bytes, so this check makes sure the whole entry ends within 4 GiB.
  Narrow32(written_ + 30 + name.size() + data.size());
  // The local header and the central record share these fields in the same order.
  auto common = [&](std::string& out) {
    Put16(out, kVersion);
    Put16(out, flags);
    Put16(out, method);
    Put32(out, dosTime);
    Put32(out, crc);
    Put32(out, static_cast<uint32_t>(data.size()));
    Put32(out, size);
    Put16(out, static_cast<uint32_t>(name.size()));
    Put16(out, 0);  // extra field length
  };

  std::string header;
  Put32(header, 0x04034B50);
  common(header);
  header.append(name);
  Put(header);
  Put(data);

  Put32(directory_, 0x02014B50);
  Put16(directory_, kVersion);  // made by: MS-DOS attributes, version 2.0
  common(directory_);
  Put16(directory_, 0);  // comment length
  Put16(directory_, 0);  // disk number
  Put16(directory_, 0);  // internal attributes
  Put32(directory_, 0);  // external attributes
  Put32(directory_, offset);
  directory_.append(name);
  ++count_;
}

void ZipWriter::Finish() {
  uint32_t directoryOffset = Narrow32(written_);
  uint32_t directorySize = Narrow32(directory_.size());
  // The end record is 22 bytes, and it too must fit below the limit.
  Narrow32(written_ + directory_.size() + 22);
  std::string end;
  Put32(end, 0x06054B50);
  Put16(end, 0);  // this disk
  Put16(end, 0);  // disk of the directory
  Put16(end, static_cast<uint32_t>(count_));
  Put16(end, static_cast<uint32_t>(count_));
  Put32(end, directorySize);
  Put32(end, directoryOffset);
  Put16(end, 0);  // comment length
  Put(directory_);
  Put(end);
  directory_.clear();
}

}  // namespace qh
