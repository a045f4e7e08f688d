/*
 * Checks THTMLEncryption's stored form, eight IV bytes followed by a ciphertext exactly as long as
 * the plaintext, against vectors made outside the program, then its round trips and its in-place,
 * stream and file forms, and the messages it fails with. One test replaces the BCryptGenRandom
 * import with RecordingGenerator, which logs each call into globals and returns a chosen status,
 * to check where the IV comes from. FailureOf turns a thrown failure into its message text, or
 * "(no failure)" when nothing was thrown. The last tests cover the scrambling of the password
 * resource.
 */
#include <windows.h>
#include <bcrypt.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/text_file.h"
#include "content/html_encryption.h"
#include "content/password_resource.h"
#include "support/failure_of.h"
#include "support/import_patch.h"
#include "support/scratch.h"

namespace qh {
namespace {

using test::FailureOf;

// Turns each pair of hex digits into one byte; with an odd count the last digit is dropped,
// because the loop needs i + 1 < size.
std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

constexpr wchar_t kPassword[] = L"pass word";
// Hex text of the eight IV bytes that each stored form begins with; the vectors' sixteen-byte IV
// is these followed by eight zeros, so DecryptBytes has to widen the stored eight itself.
constexpr char kIv8[] = "0102030405060708";

// Vectors made independently with the OpenSSL command line: key = `openssl dgst
// -sha256` of "pass word"; whole blocks with `openssl enc -aes-256-cbc -nopad` and
// IV 0102030405060708 followed by eight zero bytes; the tail with `openssl enc
// -aes-256-cfb8` whose IV is the last whole ciphertext block (or that same IV
// when there is none).
TEST(HtmlEncryptionTest, DeciphersIndependentVectors) {
  struct Case {
    const char* plain;
    const char* cipherHex;
  };
  const Case cases[] = {
      {"fifteen bytes!!", "368ce7d8b27389728c037f85199102"},
      {"sixteen bytes!!!", "d8cdee589920bbd4983fd1837879d586"},
      {"The quick brown fox jumps over the lazy dog!",
       "650d2cf58a9c0d683193f1a99a3d8bec56adcbb1bcff00ee2d9235b3780fa27b"
       "af077d76934dd3e366f304b3"},
  };
  // The plaintexts cover each size class: 15 bytes is a tail alone, 16 is one whole block with no
  // tail, and 44 is two blocks (32 bytes) then a 12-byte tail fed by the second ciphertext block.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    std::string stored = FromHex(kIv8) + FromHex(c.cipherHex);
    EXPECT_EQ(THTMLEncryption::DecryptBytes(stored, kPassword), c.plain);
  }
}

// The key must match an outside SHA-256 byte for byte; the second call shows that a leading blank
// changes the key, so blanks are part of it even though an all-blank password is refused further
// down.
TEST(HtmlEncryptionTest, KeyIsSha256OfThePasswordExactlyAsGiven) {
  auto key = THTMLEncryption::DeriveKey(kPassword);
  EXPECT_EQ(std::string(key.begin(), key.end()),
            FromHex("78980e257f412437fbf9343787bc00ec5b10636429bc000b290107335b089786"));
  auto blank = THTMLEncryption::DeriveKey(L" pass word");
  EXPECT_EQ(std::string(blank.begin(), blank.end()),
            FromHex("e6ac35d74f0c93500082375cca3db2d11385a616cb78b94d23b352d7f130dd8f"));
}

TEST(HtmlEncryptionTest, RoundTripsEverySizeClassWithAFreshIv) {
  // Each size must store 8 + size bytes, the IV and an unpadded ciphertext; two encryptions of one
  // plaintext must carry different IVs and both decipher.
  for (size_t size : {0u, 1u, 15u, 16u, 17u, 1u << 20}) {
    SCOPED_TRACE(size);
    std::string plain(size, '\0');
    for (size_t i = 0; i < size; ++i) plain[i] = static_cast<char>(i * 131 + 7);
    std::string first = THTMLEncryption::EncryptBytes(plain, L"  blanks count too ");
    std::string second = THTMLEncryption::EncryptBytes(plain, L"  blanks count too ");
    ASSERT_EQ(first.size(), size + 8);
    EXPECT_NE(first.substr(0, 8), second.substr(0, 8));
    EXPECT_EQ(THTMLEncryption::DecryptBytes(first, L"  blanks count too "), plain);
    EXPECT_EQ(THTMLEncryption::DecryptBytes(second, L"  blanks count too "), plain);
  }
}

// The library's own generator, on a process's first random bytes, asked the
// system for the list of every handle on the machine (under Wine, a walk that
// crashed the server): the IV is the system generator's, asked with no
// algorithm of our own, and its failure fails the enciphering rather than
// leaving a predictable IV.
struct GeneratorCall {
  BCRYPT_ALG_HANDLE algorithm;
  ULONG size;
  ULONG flags;
};
// Globals, because RecordingGenerator is installed as a plain function pointer with nowhere else
// to keep its log; each case clears the log and sets the answer before enciphering.
std::vector<GeneratorCall> gGeneratorCalls;
NTSTATUS gGeneratorAnswer = 0;

NTSTATUS WINAPI RecordingGenerator(BCRYPT_ALG_HANDLE algorithm, PUCHAR buffer, ULONG size, ULONG flags) {
  gGeneratorCalls.push_back({algorithm, size, flags});
  // The buffer is filled even when a failure status follows, so the enciphering must go by the
  // status and not by the bytes; on success the IV reads a0 a1 up to a7, as checked below.
  for (ULONG i = 0; i < size; ++i) buffer[i] = static_cast<UCHAR>(0xA0 + i);
  return gGeneratorAnswer;
}

TEST(HtmlEncryptionTest, TheIvIsTheSystemGeneratorsAndItsFailureFailsTheEnciphering) {
  // Without the replaced import the log would stay empty and every check below would be
  // meaningless, so the test stops here.
  test::ScopedImportPatch generator("bcrypt.dll", "BCryptGenRandom", reinterpret_cast<void*>(&RecordingGenerator));
  ASSERT_TRUE(generator.patched());
  const struct {
    const char* what;
    NTSTATUS answer;
  } cases[] = {{"the generator gives bytes", 0}, {"the generator fails", static_cast<NTSTATUS>(0xC0000001)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gGeneratorCalls.clear();
    gGeneratorAnswer = c.answer;
    std::string stored;
    const std::wstring failure = FailureOf([&] { stored = THTMLEncryption::EncryptBytes("seventeen bytes!!", kPassword); });
    ASSERT_EQ(gGeneratorCalls.size(), 1u);
    // A null algorithm handle together with BCRYPT_USE_SYSTEM_PREFERRED_RNG is how the system's
    // preferred generator is asked for; eight bytes is exactly the IV.
    EXPECT_EQ(gGeneratorCalls[0].algorithm, nullptr);
    EXPECT_EQ(gGeneratorCalls[0].size, 8u);
    EXPECT_EQ(gGeneratorCalls[0].flags, static_cast<ULONG>(BCRYPT_USE_SYSTEM_PREFERRED_RNG));
    if (c.answer == 0) {
      EXPECT_EQ(failure, L"(no failure)");
      EXPECT_EQ(stored.substr(0, 8), FromHex("a0a1a2a3a4a5a6a7"));
      EXPECT_EQ(THTMLEncryption::DecryptBytes(stored, kPassword), "seventeen bytes!!");
    } else {
      EXPECT_EQ(failure, L"The system gave no random bytes");
      // The lambda's assignment never ran, because EncryptBytes failed before it could return.
      EXPECT_TRUE(stored.empty());
    }
  }
}

// In place, the last ciphertext block feeds the tail after the blocks before it
// were overwritten: sizes around the block edges show a wrong feedback.
TEST(HtmlEncryptionTest, DecipheringInPlaceGivesWhatASecondBufferGives) {
  // Sizes one either side of 16 and 32, then 1000 (62 blocks and an 8-byte tail) and 1 MiB + 5, so
  // the tail's feedback block is needed both when it exists and when it does not.
  for (size_t size : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 1000u, (1u << 20) + 5}) {
    SCOPED_TRACE(size);
    std::string plain(size, '\0');
    for (size_t i = 0; i < size; ++i) plain[i] = static_cast<char>(i * 197 + 3);
    std::string bytes = THTMLEncryption::EncryptBytes(plain, kPassword);
    THTMLEncryption::DecryptInPlace(bytes, kPassword);
    EXPECT_EQ(bytes, plain);
  }
  std::string vector = FromHex(kIv8) + FromHex("650d2cf58a9c0d683193f1a99a3d8bec56adcbb1bcff00ee2d9235b3780fa27b"
                                               "af077d76934dd3e366f304b3");
  THTMLEncryption::DecryptInPlace(vector, kPassword);
  EXPECT_EQ(vector, "The quick brown fox jumps over the lazy dog!");
}

TEST(HtmlEncryptionTest, StreamsWorkFromTheirCurrentPosition) {
  std::string stored = THTMLEncryption::EncryptBytes("payload", kPassword);
  std::istringstream input("junk" + stored);
  // Skips "junk": DecryptStream must start reading here and write after "head:" rather than rewind
  // either stream.
  input.seekg(4);
  std::ostringstream output;
  output << "head:";
  THTMLEncryption::DecryptStream(&input, &output, kPassword);
  EXPECT_EQ(output.str(), "head:payload");
}

TEST(HtmlEncryptionTest, RefusesBadInputWithItsMessage) {
  // Five bytes and seven bytes, both fewer than the eight an IV needs.
  std::istringstream input("12345");
  std::string shortBytes = "1234567";
  std::ostringstream output;
  struct Case {
    const char* name;
    std::function<void()> action;
    std::wstring message;
  };
  const Case cases[] = {
      {"no input", [&] { THTMLEncryption::DecryptStream(nullptr, &output, kPassword); },
       L"Input stream is nil"},
      {"no output", [&] { THTMLEncryption::EncryptStream(&input, nullptr, kPassword); },
       L"Output stream is nil"},
      {"blank password", [&] { THTMLEncryption::EncryptBytes("x", L"   "); },
       L"Password cannot be empty"},
      {"too short", [&] { THTMLEncryption::DecryptStream(&input, &output, kPassword); },
       L"Invalid encrypted file: too small to contain IV"},
      {"too short in place", [&] { THTMLEncryption::DecryptInPlace(shortBytes, kPassword); },
       L"Invalid encrypted file: too small to contain IV"},
      {"missing file", [&] { THTMLEncryption::DecryptFile(L"C:\\no\\such.qhvx", L"C:\\out", kPassword); },
       L"Encrypted file does not exist: C:\\no\\such.qhvx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FailureOf(c.action), c.message);
  }
  // Exactly eight bytes is an IV with nothing after it, which gives an empty plaintext rather than
  // a failure, so seven is the largest size refused.
  EXPECT_EQ(THTMLEncryption::DecryptBytes(std::string(8, 'i'), kPassword), "");
}

TEST(HtmlEncryptionTest, FilesRoundTrip) {
  test::ScratchFolder folder;
  auto source = folder.Write(L"page.html", "<p>hello</p>");
  THTMLEncryption::EncryptFile(source, folder.path() / L"page.qhvx", kPassword);
  THTMLEncryption::DecryptFile(folder.path() / L"page.qhvx", folder.path() / L"back.html", kPassword);
  EXPECT_EQ(ReadFileBytes(folder.path() / L"back.html"), std::optional<std::string>("<p>hello</p>"));
  // One file as source and destination, enciphered and deciphered in place.
  THTMLEncryption::EncryptFile(source, source, kPassword);
  EXPECT_EQ(ReadFileBytes(source).value_or("").size(), 8 + std::string("<p>hello</p>").size());
  THTMLEncryption::DecryptFile(source, source, kPassword);
  EXPECT_EQ(ReadFileBytes(source), std::optional<std::string>("<p>hello</p>"));
}

TEST(HtmlEncryptionTest, AFailedFileTransformLeavesTheDestinationAsItWas) {
  test::ScratchFolder folder;
  auto tooShort = folder.Write(L"short.qhvx", "1234567");
  auto dest = folder.Write(L"dest.html", "previous");
  EXPECT_NE(FailureOf([&] { THTMLEncryption::DecryptFile(tooShort, dest, kPassword); }).find(L"too small"),
            std::wstring::npos);
  EXPECT_NE(FailureOf([&] { THTMLEncryption::EncryptFile(tooShort, dest, L" "); }).find(L"empty"),
            std::wstring::npos);
  EXPECT_EQ(ReadFileBytes(dest), std::optional<std::string>("previous"));
  // Only the two files written remain, so neither failure left a partial or temporary file in the
  // folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

TEST(PasswordResourceTest, ScramblingKeepsTheLengthAndHidesTheText) {
  std::wstring password = L"{6D1C2E4A-8B57-4F0E-9A3C-2B7D5E1F0A94}";
  std::string stored = ScramblePassword(password);
  EXPECT_EQ(stored.size(), password.size() * 2);
  // The bytes '6', zero, 'D' are how "6D" sits in a UTF-16 little-endian copy of the text, so they
  // must not appear in the stored form.
  EXPECT_EQ(stored.find("6\0D", 0, 3), std::string::npos);
  EXPECT_EQ(UnscramblePassword(stored), password);
}

TEST(PasswordResourceTest, MissingResourceIsReported) {
  // With no encryption resource found, GetPassword must fail with this exact message.
  EXPECT_EQ(FailureOf([] { THTMLEncryption::GetPassword(); }), L"Encryption resource not found");
}

}  // namespace
}  // namespace qh
