/*
 * Exercises the ZIP reader, its Deflate64 inflater and its CRC-32. The checks run against archives
 * built in memory by the test package builder, against fixture archives made by another tool, and
 * against zlib. Each archive test opens the bytes with ZipArchive::Open, which throws a Failure
 * when the directory cannot be read. It then reads entries one at a time through Read, which
 * either returns the expanded bytes or throws a Failure for that entry alone. ReadOrWhy turns such
 * a failure into a "refused: " string, so one table of cases can hold good contents and refusals
 * side by side.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>

#include "common/failure.h"
#include "content/crc32.h"
#include "content/deflate64.h"
#include "content/zip_archive.h"
#include "deflate64_streams.h"
#include "fixtures.h"
#include "support/failure_of.h"
#include "support/package_builder.h"
#include "support/scratch.h"

namespace qh {
namespace {

using test::ZipItem;

// The entry's bytes, or the reason it was refused.
std::string ReadOrWhy(ZipArchive& archive, const ZipEntry& entry) {
  // Only Failure is caught. Any other exception escapes and fails the test, so an unexpected error
  // type is never taken for a refusal.
  try {
    return archive.Read(entry);
  } catch (const Failure& failure) {
    // The message is wide text, and each unit is narrowed into a char. That keeps the ASCII
    // reasons intact, and those are all the expected strings use.
    return "refused: " + std::string(failure.message().begin(), failure.message().end());
  }
}

// This adds the same prefix ReadOrWhy adds, so an expected refusal compares with plain string
// equality.
std::string Refused(const char* why) { return std::string("refused: ") + why; }

// Letters that compress, but not so well that a cut stream could be mistaken
// for an impossible expansion.
std::string Varied(size_t size) {
  std::string text(size, ' ');
  // The fixed seed makes the text the same on every run, so the cut stream and the CRC lengths are
  // repeatable.
  uint32_t state = 12345;
  for (char& c : text) {
    // This is a linear congruential step. The letter below is taken from the higher bits, which
    // cycle far longer than the low bits of such a generator.
    state = state * 1103515245 + 12345;
    c = static_cast<char>('a' + (state >> 16) % 26);
  }
  return text;
}

TEST(ZipArchiveTest, ReadsEachEntryOrRefusesItAlone) {
  std::string text = "Hello, world! Hello, world! Hello, world!";
  std::string big(300000, 'z');
  struct Case {
    ZipItem item;
    std::string expected;
  };
  // All cases go into one archive, so refusing one entry must not disturb reading the entries
  // after it. With .payload, those bytes become the compressed data, while .content still gives
  // the CRC. Deflate cannot expand by much more than about 1032 to 1, so bomb.bin's 10 bytes can
  // reach roughly 10 KB, far short of 100,000,000, and the entry is refused up front.
  std::vector<Case> cases = {
      {{.name = "stored.txt", .content = text, .method = 0}, text},
      {{.name = "deflated.txt", .content = text}, text},
      {{.name = "long.bin", .content = std::string(65539, 'a'), .method = 9, .payload = test::LongMatchStream()},
       std::string(65539, 'a')},
      {{.name = "far.bin", .content = test::FarMatchResult(), .method = 9, .payload = test::FarMatchStream()},
       test::FarMatchResult()},
      {{.name = "empty.txt", .content = "", .method = 0}, ""},
      {{.name = "bad-crc.txt", .content = text, .crc = 0x12345678}, Refused("CRC-32 mismatch")},
      {{.name = "bzip2.txt", .content = text, .method = 12, .payload = "BZh9"},
       Refused("unsupported compression method 12")},
      {{.name = "password.txt", .content = text, .flags = 1}, Refused("the entry is protected by a ZIP password")},
      {{.name = "huge.bin", .content = big, .size = 0x80000000u}, Refused("the entry is larger than allowed")},
      {{.name = "bomb.bin", .content = "x", .method = 8, .payload = std::string(10, '\0'), .size = 100000000},
       Refused("the entry claims to expand further than its method can")},
      {{.name = "understated.bin", .content = big, .size = 1000}, Refused("the data expands beyond its declared size")},
      {{.name = "overstated.bin", .content = text, .size = 100}, Refused("the data is shorter than its declared size")},
      {{.name = "garbage.bin", .content = text, .payload = std::string(20, '\xFF')},
       Refused("the compressed data is damaged")},
      {{.name = "cut.bin", .content = Varied(20000), .payload = test::DeflateRaw(Varied(20000)).substr(0, 100)},
       Refused("the compressed data ends early")},
      {{.name = "stored-sizes.bin", .content = text, .method = 0, .size = 5}, Refused("a stored entry's sizes differ")},
      {{.name = "far-back.bin", .content = "x", .method = 9, .payload = test::DistanceTooFarStream(), .size = 4},
       Refused("the compressed data is damaged")},
      {{.name = "long-understated.bin", .content = "a", .method = 9, .payload = test::LongMatchStream(), .size = 1000},
       Refused("the data expands beyond its declared size")},
      {{.name = "empty-blocks.bin", .content = "", .method = 9, .payload = test::EmptyFixedBlocksStream(1000)},
       Refused("the compressed data is larger than its declared size could need")},
  };
  std::vector<ZipItem> items;
  for (const Case& c : cases) items.push_back(c.item);
  // The directory is expected in item order, so entries()[i] lines up with cases[i]; the size
  // check below guards that pairing.
  std::string data = test::BuildZip(items);
  ZipArchive archive = ZipArchive::Open(data);
  ASSERT_EQ(archive.entries().size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].item.name);
    // The CRC of a refused entry is that of its content; the hand-made streams'
    // content is what they expand to.
    EXPECT_EQ(ReadOrWhy(archive, archive.entries()[i]), cases[i].expected);
  }
}

// The end record counts at most 65,535 entries, and the packer writes no more;
// a directory of more records is refused before anything is kept for them.
TEST(ZipArchiveTest, AnArchiveOfMoreThan65535EntriesIsRefused) {
  std::vector<ZipItem> items(65535);
  // Empty stored entries keep the archive small, so the test measures only the count.
  for (size_t i = 0; i < items.size(); ++i) items[i] = {.name = std::to_string(i), .content = "", .method = 0};
  EXPECT_EQ(ZipArchive::Open(test::BuildZip(items)).entries().size(), 65535u);
  // The 65,536th record is one more than the end record's 16-bit count can express, and Open
  // itself must throw, not a later read.
  items.push_back({.name = "one-too-many", .content = "", .method = 0});
  EXPECT_EQ(test::FailureOf([&] { ZipArchive::Open(test::BuildZip(items)); }),
            L"The ZIP archive holds more entries than allowed");
}

TEST(ZipArchiveTest, AnEntryWhoseDataLiesOutsideTheArchiveIsRefused) {
  std::string data = test::BuildZip({{.name = "a.txt", .content = "abc", .method = 0}});
  ZipArchive archive = ZipArchive::Open(data);
  ZipEntry entry = archive.entries()[0];
  // Sizes of 1 MiB on a 3-byte entry point its data past the buffer's end. Both fields are set so
  // that the stored-sizes check does not refuse the entry first.
  entry.compressedSize = entry.size = 1u << 20;
  EXPECT_EQ(ReadOrWhy(archive, entry), Refused("the entry's data lies outside the archive"));
  entry = archive.entries()[0];
  // Ten bytes before the end leave less room than the 30-byte fixed part of a local header.
  entry.localHeader = data.size() - 10;
  EXPECT_EQ(ReadOrWhy(archive, entry), Refused("the local header is missing"));
}

TEST(ZipArchiveTest, TheWholeArchiveHasABudget) {
  std::string data = test::BuildZip({{.name = "a", .content = std::string(600, 'a')},
                                     {.name = "b", .content = std::string(600, 'b')},
                                     {.name = "c", .content = std::string(300, 'c')}});
  // Each entry fits the 1000-byte entry limit alone. But a and b together make 1200, so b is
  // refused. c is still read because the refused b adds nothing to the total: 600 + 300 = 900.
  ZipArchive archive = ZipArchive::Open(data, ZipLimits{.maxEntrySize = 1000, .maxTotalSize = 1000});
  EXPECT_EQ(ReadOrWhy(archive, archive.entries()[0]), std::string(600, 'a'));
  EXPECT_EQ(ReadOrWhy(archive, archive.entries()[1]), Refused("the archive expands to more than allowed in total"));
  EXPECT_EQ(ReadOrWhy(archive, archive.entries()[2]), std::string(300, 'c'));
}

// Directory entries that all name one local header would each pass every
// bound and together expand the same bytes thousands of times.
TEST(ZipArchiveTest, DataClaimedByAnEarlierEntryIsRefused) {
  std::string text = "shared bytes, shared bytes, shared bytes";
  std::vector<ZipItem> items = {{.name = "first.txt", .content = text}, {.name = "own.txt", .content = "own"}};
  // dataOf = 0 makes these directory records name the first item's local header, so three records
  // share its bytes.
  for (int i = 0; i < 3; ++i) items.push_back({.name = "again" + std::to_string(i), .content = text, .dataOf = 0});
  items.push_back({.name = "last.txt", .content = "last"});
  std::string data = test::BuildZip(items);
  ZipArchive archive = ZipArchive::Open(data);
  ASSERT_EQ(archive.entries().size(), items.size());
  // The first entry to claim the data keeps it. Later claimants are refused, and entries after
  // them still read normally.
  const std::string expected[] = {text,
                                  "own",
                                  Refused("the entry's data overlaps another entry's"),
                                  Refused("the entry's data overlaps another entry's"),
                                  Refused("the entry's data overlaps another entry's"),
                                  "last"};
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i].name);
    EXPECT_EQ(ReadOrWhy(archive, archive.entries()[i]), expected[i]);
  }
}

TEST(ZipArchiveTest, FindsTheDirectoryPastWhatSurroundsTheArchive) {
  std::string zip = test::BuildZip({{.name = "a.txt", .content = "alpha"}}, "a comment");
  // Trailing data that even holds a false end record: a signature block, say.
  std::string trailer = "PK\x05\x06" + std::string(200000, '\x5A');
  struct Case {
    const char* what;
    std::string data;
  };
  // The trailer puts a false end record first with 200,000 bytes after it. A backward search meets
  // that false record before the real one, and the real one lies beyond the final 64 KiB. Leading
  // bytes shift every position by 1000 that the recorded offsets do not count, and reading "alpha"
  // shows the reader allows for that shift.
  const Case cases[] = {
      {"plain", zip},
      {"trailing data", zip + trailer},
      {"leading data the offsets do not count", std::string(1000, 'L') + zip},
      {"both", std::string(1000, 'L') + zip + trailer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipArchive archive = ZipArchive::Open(c.data);
    ASSERT_EQ(archive.entries().size(), 1u);
    EXPECT_EQ(archive.Read(archive.entries()[0]), "alpha");
  }
}

TEST(ZipArchiveTest, AnArchiveWithoutReadableDirectoryCannotBeOpened) {
  std::string zip = test::BuildZip({{.name = "a.txt", .content = "alpha"}, {.name = "b.txt", .content = "beta"}});
  std::string damaged = zip;
  size_t directory = damaged.find("PK\x01\x02");
  test::Poke16(damaged, directory + 28, 0xFFFF);  // a name longer than the directory
  // None of these has a readable directory: half an archive, one cut inside its end record, a name
  // length running past the directory, and plain text.
  for (const std::string& data : {zip.substr(0, zip.size() / 2), zip.substr(0, zip.size() - 5), damaged,
                                  std::string("not an archive at all")}) {
    EXPECT_THROW(ZipArchive::Open(data), Failure);
  }
  // An archive with no entries is valid and opens empty, unlike the damaged inputs above.
  EXPECT_TRUE(ZipArchive::Open(test::BuildZip({})).entries().empty());
}

TEST(ZipArchiveTest, NamesFollowTheUtf8Flag) {
  // Only the first name sets flag 0x0800, the UTF-8 marker, so only it is decoded as UTF-8.
  std::string data = test::BuildZip({
      {.name = "caf\xC3\xA9/men\xC3\xBC.html", .content = "x", .flags = 0x0800},
      {.name = "caf\x82.txt", .content = "x"},  // code page 437
      {.name = "css\\site.css", .content = "x"},
      {.name = "img/", .content = "", .method = 0},
  });
  ZipArchive archive = ZipArchive::Open(data);
  const auto& entries = archive.entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, L"caf\u00E9/men\u00FC.html");
  EXPECT_EQ(entries[1].name, L"caf\u00E9.txt");
  // A backslash is kept as it lies and does not make a folder; the trailing slash of img/ does.
  EXPECT_EQ(entries[2].name, L"css\\site.css");
  EXPECT_FALSE(entries[2].IsFolder());
  EXPECT_TRUE(entries[3].IsFolder());
}

// Made at build time by the 7-Zip command line: real streams of the 64 KiB
// window variant, with matches longer than 258 bytes and further than 32 KiB.
TEST(ZipArchiveTest, ReadsArchivesMadeByAnotherTool) {
  // Each fixture entry is compared with the input file of the same name, so any inflate error
  // shows as one differing entry.
  for (const wchar_t* archiveName : {L"deflate64.zip", L"deflate.zip"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(archiveName)));
    std::string data = test::FileBytes(test::FixturePath(archiveName));
    ASSERT_FALSE(data.empty());
    ZipArchive archive = ZipArchive::Open(data);
    size_t files = 0;
    for (const ZipEntry& entry : archive.entries()) {
      if (entry.IsFolder()) continue;
      SCOPED_TRACE(testing::PrintToString(entry.name));
      ++files;
      EXPECT_EQ(archive.Read(entry), test::FileBytes(test::FixturePath(L"archive-input") / entry.name));
    }
    // Requiring at least three files catches a fixture that opens but holds almost nothing, which
    // would let the loop pass trivially.
    EXPECT_GE(files, 3u);
  }
}

TEST(Deflate64Test, NeverWritesPastTheDeclaredSize) {
  std::string stream = test::LongMatchStream();
  std::string out;
  // 100 is far below the 65,539 bytes the stream expands to. The inflater stops with
  // LongerThanDeclared, and what it did write stays within the limit and is still a run of 'a'.
  EXPECT_EQ(InflateDeflate64(stream, 100, out), InflateResult::LongerThanDeclared);
  EXPECT_LE(out.size(), 100u);
  EXPECT_EQ(out, std::string(out.size(), 'a'));
  // The stream's first three bytes end it midway, and that counts as damage rather than as a short
  // result.
  EXPECT_EQ(InflateDeflate64(stream.substr(0, 3), 65539, out), InflateResult::Damaged);
  EXPECT_EQ(InflateDeflate64(std::string("\x07", 1), 10, out), InflateResult::Damaged);  // block type 3
}

// Millions of empty fixed blocks are read at the price of their bits; a stream
// that could hang the window for minutes is answered at once (a generous guard,
// not a measure of speed).
TEST(Deflate64Test, EmptyFixedBlocksCostOnlyTheirBits) {
  // A million blocks against a declared size of zero: every block emits nothing, so the expected
  // result is Complete with empty output.
  const std::string stream = test::EmptyFixedBlocksStream(1'000'000);
  std::string out;
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(InflateDeflate64(stream, 0, out), InflateResult::Complete);
  // One second is a loose bound. Only a per-block cost far above a few bits would exceed it.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

// The folding path takes whole 16-byte blocks from 64 bytes on; the rest goes
// byte by byte. Every length around those edges must agree with zlib.
TEST(Crc32Test, AgreesWithZlibAtEveryLengthAroundTheBlockEdges) {
  std::string bytes = Varied(5000);
  // Overwriting every seventh byte brings in values outside a to z, so the CRC sees more than
  // letter bytes.
  for (size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i * 131);
  // Lengths 0 through 300 from offset 3 cross the 64-byte start of the folding path and many
  // 16-byte block edges, with an unaligned start.
  for (size_t size = 0; size <= 300; ++size) {
    SCOPED_TRACE(size);
    EXPECT_EQ(Crc32(std::string_view(bytes).substr(3, size)),
              crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data() + 3), size));
  }
  // The full 5000 bytes run the folding path for many blocks in a row.
  EXPECT_EQ(Crc32(bytes), crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
  // 0xCBF43926 is the standard CRC-32 check value for this string.
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
}

}  // namespace
}  // namespace qh
