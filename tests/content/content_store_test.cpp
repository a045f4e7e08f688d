/*
 * Tests the content store, which loads a ZIP archive appended to an executable and encrypted files
 * found beside it into an in-memory set of named entries. Each entry is judged text or binary by
 * its bytes, and the store hands it out as text, as Base64 or as raw bytes. Loads run with one
 * worker or several, and the tests require identical entries, counts and log lines either way.
 * Lookup goes by exact name, then with slashes turned into backslashes, then by a trailing path
 * segment. The file also checks the text decision, Base64 line breaking and the choice of
 * password.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/base64.h"
#include "common/text.h"
#include "content/content_store.h"
#include "content/html_encryption.h"
#include "content/text_decision.h"
#include "deflate64_streams.h"
#include "fixtures.h"
#include "support/directory_link.h"
#include "support/log_capture.h"
#include "support/package_builder.h"
#include "support/scratch.h"

namespace qh {
namespace {

// Shared by every store and by Enciphered's default, so anything enciphered without a second
// argument deciphers in the stores built here.
constexpr wchar_t kPassword[] = L" content hash ";
// The PNG signature; its first byte 0x89 cannot start a UTF-8 sequence, so any content beginning
// with it is stored as binary.
const std::string kPng = "\x89PNG\r\n\x1A\n";

// Builds a fake packaged program: synthetic executable bytes followed directly by the archive
// bytes, written to the scratch folder. Returns the written path.
std::wstring PackagedExe(const test::ScratchFolder& folder, const std::string& archive,
                         const std::wstring& name = L"app.exe") {
  return folder.Write(name, test::SyntheticExe() + archive).wstring();
}

std::string Enciphered(const std::string& plain, const wchar_t* password = kPassword) {
  return THTMLEncryption::EncryptBytes(plain, password);
}

// One row of the first test: the name to look up, the kind it must have (or none if it must be
// absent), its bytes and a line the log must contain.
struct Expected {
  const wchar_t* name;
  std::optional<ContentKind> kind;  // nothing: absent
  std::string bytes;
  const wchar_t* logged;
};

TEST(ContentStoreTest, LoadsTheAppendedArchiveEntryByEntry) {
  std::string html = "<html>caf\xC3\xA9</html>";
  std::string random(200, '\0');
  // A byte pattern i*73+11, taken modulo 256 by the char cast, enciphered under a different
  // password, so the store deciphers it with the wrong key.
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>(i * 73 + 11);
  std::string wrongPassword = Enciphered(random, L"another password");
  std::vector<test::ZipItem> items = {
      {.name = "index.html", .content = html},
      {.name = "css/site.css", .content = "body{}", .method = 0},
      {.name = "img/logo.png", .content = kPng},
      {.name = "bom.txt", .content = "\xEF\xBB\xBFhi"},
      {.name = "latin1.txt", .content = "caf\xE9"},
      {.name = "replacement.txt", .content = "a\xEF\xBF\xBD"},
      {.name = "empty.txt", .content = ""},
      {.name = "folder/", .content = "", .method = 0},
      {.name = "far.txt", .content = test::FarMatchResult(), .method = 9, .payload = test::FarMatchStream()},
      {.name = "secret.html.qhvx", .content = Enciphered(html)},
      {.name = "SECRET.BIN.QHVX", .content = Enciphered(kPng), .method = 0},
      {.name = "wrong.txt.qhvx", .content = wrongPassword},
      {.name = "broken.js.qhvx", .content = "abc"},
      {.name = "bad-crc.txt", .content = "x", .crc = 1},
      {.name = "bzip2.txt", .content = "x", .method = 12, .payload = "BZh9"},
  };
  // Worked sizes: "<html>caf" + two-byte é + "</html>" is 6+5+7 = 18 bytes; the 8 PNG bytes give
  // 12 Base64 chars and the 4 latin-1 bytes give 8. The entry under the wrong password is not
  // rejected: it is kept as binary, holding whatever deciphering with kPassword yields. Empty
  // files, folders and failed entries leave no entry.
  const Expected expected[] = {
      {L"index.html", ContentKind::Text, html, L"Loaded text file: index.html (18 bytes)"},
      {L"css/site.css", ContentKind::Text, "body{}", L"Loaded text file: css/site.css (6 bytes)"},
      {L"img/logo.png", ContentKind::Binary, kPng, L"Loaded binary file: img/logo.png (8 bytes,  Base64: 12 chars)"},
      {L"bom.txt", ContentKind::Text, "\xEF\xBB\xBFhi", L"Loaded text file: bom.txt (5 bytes)"},
      {L"latin1.txt", ContentKind::Binary, "caf\xE9", L"Loaded binary file: latin1.txt (4 bytes,  Base64: 8 chars)"},
      {L"replacement.txt", ContentKind::Binary, "a\xEF\xBF\xBD", L"Loaded binary file: replacement.txt"},
      {L"empty.txt", std::nullopt, "", L"Loaded binary file: empty.txt (0 bytes,  Base64: 0 chars)"},
      {L"folder/", std::nullopt, "", L"Skipping directory: folder/"},
      {L"far.txt", ContentKind::Text, test::FarMatchResult(), L"Loaded text file: far.txt (40010 bytes)"},
      {L"secret.html", ContentKind::Text, html, L"Decrypted text file: secret.html.qhvx -> secret.html (18 bytes)"},
      {L"SECRET.BIN", ContentKind::Binary, kPng,
       L"Decrypted binary file: SECRET.BIN.QHVX -> SECRET.BIN (8 bytes, Base64: 12 chars)"},
      {L"wrong.txt", ContentKind::Binary, THTMLEncryption::DecryptBytes(wrongPassword, kPassword),
       L"Processing encrypted file: wrong.txt.qhvx -> wrong.txt"},
      {L"broken.js", std::nullopt, "",
       L"ERROR: Failed to decrypt broken.js.qhvx: Invalid encrypted file: too small to contain IV"},
      {L"bad-crc.txt", std::nullopt, "", L"ERROR: Failed to read bad-crc.txt: CRC-32 mismatch"},
      {L"bzip2.txt", std::nullopt, "", L"ERROR: Failed to read bzip2.txt: unsupported compression method 12"},
  };
  test::ScratchFolder folder;
  // The trailing text after the archive means the loader must find the archive even when data
  // follows it.
  std::wstring exe = PackagedExe(folder, test::BuildZip(items) + "trailing signature block");
  test::LogCapture log;
  ContentStore store(kPassword);
  // An empty optional means success; a value carries the failure shown to the user.
  ASSERT_FALSE(store.LoadZipFromExe(exe).has_value());
  for (const Expected& e : expected) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(e.name)));
    const ContentEntry* entry = store.FindExact(e.name);
    // An entry must exist exactly when a kind is expected, so absence is checked as strictly as
    // presence.
    ASSERT_EQ(entry != nullptr, e.kind.has_value());
    if (entry) {
      EXPECT_EQ(entry->kind, *e.kind);
      EXPECT_EQ(entry->bytes, e.bytes);
    }
    EXPECT_TRUE(log.Contains(e.logged)) << "missing: " << testing::PrintToString(std::wstring(e.logged));
  }
  // All 15 items count, the folder and the failing entries included.
  EXPECT_TRUE(log.Contains(L"Zip opened successfully. File count: 15"));
  // Texts: index.html, site.css, bom.txt, far.txt and secret.html. Binaries: logo.png, latin1.txt,
  // replacement.txt, SECRET.BIN and wrong.txt. The empty file is logged as binary but is not
  // counted.
  EXPECT_TRUE(log.Contains(L"Successfully loaded 5 text files and 5 binary files to memory VFS"));
  EXPECT_EQ(store.TextCount(), 5u);
  EXPECT_EQ(store.BinaryCount(), 5u);
  // A text with a byte-order mark keeps it as its first character.
  EXPECT_EQ(store.GetMemoryFileContent(L"bom.txt"), L"\uFEFFhi");
  // The empty entry is known by its name alone; a folder is no file.
  EXPECT_TRUE(store.IsEmptyFile(L"EMPTY.txt"));
  // Only a file can be empty: the folder name matches neither with nor without its slash.
  EXPECT_FALSE(store.IsEmptyFile(L"folder/"));
  EXPECT_FALSE(store.IsEmptyFile(L"folder"));
}

// What a load leaves behind: every stored name's kind and bytes, and the lines.
struct LoadResult {
  // One slot per asked name, in order; nullopt where no entry was found.
  std::vector<std::optional<std::pair<ContentKind, std::string>>> entries;
  size_t texts = 0, binaries = 0;
  std::vector<std::wstring> lines;
};

// Loads exe into a fresh store with the given worker count and records what it holds for each
// name. The log capture is scoped so only lines from the load itself are kept, not lines from the
// lookups afterwards.
LoadResult LoadWith(size_t workers, const std::wstring& exe, const std::vector<std::wstring>& names) {
  LoadResult result;
  ContentStore store(kPassword);
  store.SetLoadWorkers(workers);
  {
    test::LogCapture log;
    EXPECT_FALSE(store.LoadZipFromExe(exe).has_value());
    result.lines = log.Lines();
  }
  for (const std::wstring& name : names) {
    const ContentEntry* entry = store.FindExact(name);
    result.entries.push_back(entry ? std::optional(std::pair(entry->kind, entry->bytes)) : std::nullopt);
  }
  result.texts = store.TextCount();
  result.binaries = store.BinaryCount();
  return result;
}

// Entries are expanded and deciphered on several threads; which finishes first
// must change nothing: not the entries, not a byte, not the order of a line.
TEST(ContentStoreTest, ManyWorkersLoadWhatOneLoads) {
  std::vector<test::ZipItem> many;
  for (int i = 0; i < 300; ++i) {
    // Sizes vary with i: for example i = 5 adds 185 'x' bytes (5*37 % 900).
    std::string text = "<p>page " + std::to_string(i) + std::string(static_cast<size_t>(i * 37 % 900), 'x') + "</p>";
    // Multiples of 3 get the PNG prefix and become binary. Other multiples of 7 (7, 14, 28, …) are
    // enciphered. The rest are plain text.
    if (i % 3 == 0) many.push_back({.name = "img/" + std::to_string(i) + ".png", .content = kPng + text});
    else if (i % 7 == 0) many.push_back({.name = "p" + std::to_string(i) + ".html.qhvx", .content = Enciphered(text)});
    else many.push_back({.name = "p" + std::to_string(i) + ".html", .content = text});
  }
  // Damaged entries among them leave their neighbours loaded.
  many[100] = {.name = "bad-crc.html", .content = "x", .crc = 7};
  // 5000 bytes declared, but the compressed data is two bytes, so expansion cannot produce them.
  many[101] = {.name = "cut.html", .content = std::string(5000, 'y'), .payload = "\x05\x00"};
  many[102] = {.name = "short.html.qhvx", .content = "abc"};
  // 3 << 20 is 3 MiB, so one entry dominates the work rather than many small ones.
  std::string big(3 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i * 7 % 23);
  std::string random(3000, '\0');
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>(i * 73 + 11);
  struct Case {
    const char* what;
    std::vector<test::ZipItem> items;
  };
  // Each case is loaded with 1 worker and then with 2, 8 and 0. Duplicates differ in case or by
  // the .qhvx suffix, so the last one stored must win the same way on every thread count. The size
  // cases declare 2 GiB, or 100000000 bytes from 10 compressed ones. In the overlapping case the
  // second entry takes the first entry's data.
  const Case cases[] = {
      {"many small files", many},
      {"one large file", {{.name = "big.js", .content = big}}},
      {"duplicates",
       {{.name = "a.txt", .content = "one"},
        {.name = "A.TXT", .content = kPng},
        {.name = "a.txt.qhvx", .content = Enciphered("three")},
        {.name = "b.txt", .content = "b"},
        {.name = "a.txt", .content = ""}}},
      {"refused for their size",
       {{.name = "huge.bin", .content = "x", .size = 0x80000000u},
        {.name = "bomb.bin", .content = "x", .payload = std::string(10, '\0'), .size = 100000000},
        {.name = "fine.txt", .content = "fine"}}},
      {"wrong password",
       {{.name = "w1.txt.qhvx", .content = Enciphered(random, L"another password")},
        {.name = "w2.txt.qhvx", .content = Enciphered("text", L"another password")},
        {.name = "right.txt.qhvx", .content = Enciphered("right")}}},
      {"overlapping entries",
       {{.name = "first.txt", .content = "shared"},
        {.name = "second.txt", .content = "shared", .dataOf = 0},
        {.name = "third.txt", .content = "third"}}},
      {"empty archive", {}},
  };
  test::ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring exe = PackagedExe(folder, test::BuildZip(c.items));
    std::vector<std::wstring> names;
    for (const test::ZipItem& item : c.items) {
      std::wstring name = Utf8ToWide(item.name);
      // Lookup names drop a .qhvx suffix, as the store does, but only when something remains
      // before it.
      if (name.size() > 5 && name.ends_with(L".qhvx")) name.resize(name.size() - 5);
      names.push_back(name);
    }
    LoadResult one = LoadWith(1, exe, names);
    for (size_t workers : {size_t{2}, size_t{8}, size_t{0}}) {
      SCOPED_TRACE(workers);
      LoadResult several = LoadWith(workers, exe, names);
      // Comparing whole line lists demands the same log order, not just the same set of lines.
      EXPECT_EQ(several.entries, one.entries);
      EXPECT_EQ(several.texts, one.texts);
      EXPECT_EQ(several.binaries, one.binaries);
      EXPECT_EQ(several.lines, one.lines);
    }
    if (c.items.size() == many.size()) {
      // 300 items minus the three damaged ones at 100 to 102 gives 297 entries.
      EXPECT_EQ(one.texts + one.binaries, many.size() - 3);
      EXPECT_FALSE(one.entries[100] || one.entries[101] || one.entries[102]);
      // The neighbours on both sides of the damaged run still load.
      EXPECT_TRUE(one.entries[99] && one.entries[103]);
    }
  }
}

// Enough external files to be deciphered on the workers: the same entries and
// the same lines, in the order the scan found the files.
TEST(ContentStoreTest, ManyExternalFilesLoadAsOnOneWorker) {
  test::ScratchFolder folder;
  std::vector<std::wstring> names;
  for (int i = 0; i < 24; ++i) {
    // Names where i % 3 is nonzero sit at the top; the rest go to sub0 or sub1 by i % 2. For
    // example, i = 3 gives sub1\f3.txt and i = 6 gives sub0\f6.txt.
    std::wstring name = (i % 3 ? L"" : L"sub" + std::to_wstring(i % 2) + L"\\") + L"f" + std::to_wstring(i) + L".txt";
    // File 5 is too short to decipher. Every fourth file holds PNG bytes (binary); the others hold
    // text.
    folder.Write(name + L".brdx", i == 5 ? std::string("short") : Enciphered(i % 4 ? "text " + std::to_string(i) : kPng));
    names.push_back(name);
  }
  // A nameless file in a subfolder; it must be reported exactly once, whichever worker meets it.
  folder.Write(L"sub1\\.brdx", Enciphered("no name"));
  auto load = [&](size_t workers) {
    LoadResult result;
    ContentStore store(kPassword);
    store.SetLoadWorkers(workers);
    test::LogCapture log;
    store.LoadExternalEncryptedFiles(folder.str() + L"\\");
    result.lines = log.Lines();
    for (const std::wstring& name : names) {
      const ContentEntry* entry = store.FindExact(name);
      result.entries.push_back(entry ? std::optional(std::pair(entry->kind, entry->bytes)) : std::nullopt);
    }
    return result;
  };
  LoadResult one = load(1);
  // Only file 5 fails; every other name is found.
  EXPECT_EQ(std::count(one.entries.begin(), one.entries.end(), std::nullopt), 1);
  EXPECT_FALSE(one.entries[5].has_value());
  EXPECT_EQ(std::count_if(one.lines.begin(), one.lines.end(),
                          [](const std::wstring& line) { return line.starts_with(L"Skipping external file without a name: "); }),
            1);
  LoadResult several = load(8);
  EXPECT_EQ(several.entries, one.entries);
  EXPECT_EQ(several.lines, one.lines);
}

// The real runtime with an archive made by another tool appended, and data
// after it: what a packaged application looks like, signature block included.
TEST(ContentStoreTest, LoadsAnArchiveAppendedToTheRealRuntime) {
  // The built runtime from the program folder, with a fixture archive appended in place of a
  // synthetic executable.
  std::string runtime = test::FileBytes(test::ProgramFolder() / L"quillhaven.exe");
  ASSERT_FALSE(runtime.empty());
  test::ScratchFolder folder;
  std::wstring exe =
      folder.Write(L"packaged.exe", runtime + test::FileBytes(test::FixturePath(L"deflate64.zip")) + "signature")
          .wstring();
  test::LogCapture log;
  ContentStore store(kPassword);
  ASSERT_FALSE(store.LoadZipFromExe(exe).has_value());
  std::filesystem::path input = test::FixturePath(L"archive-input");
  for (const wchar_t* name : {L"long.txt", L"zeros.bin", L"small.txt", L"nested/deeper/data.json"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    std::optional<std::string> bytes = store.GetMemoryFileStream(name);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, test::FileBytes(input / name));
  }
  EXPECT_TRUE(log.Contains(L"Skipping directory: nested/"));
  // The logged bytes are the ZIP local file header signature, so the overlay was found where the
  // archive starts.
  EXPECT_TRUE(log.Contains(L"ExtractAppendedZipToStream: First 4 bytes of overlay: 50 4B 03 04"));
}

TEST(ContentStoreTest, AMissingOrUnreadableArchiveIsReportedAndLeavesTheStoreEmpty) {
  test::ScratchFolder folder;
  std::string zip = test::BuildZip({{.name = "index.html", .content = "<p>"}});
  struct Case {
    const char* what;
    std::wstring exe;
    const wchar_t* shown;
    const wchar_t* logged;
  };
  const Case cases[] = {
      {"no such file", (folder.path() / L"none.exe").wstring(), L"Exe file not found: ",
       L"ERROR: Exe file not found: "},
      {"nothing appended", folder.Write(L"bare.exe", test::SyntheticExe()).wstring(),
       L"Failed to extract appended zip from: ", L"ERROR: Failed to extract appended zip from: "},
      {"truncated archive", PackagedExe(folder, zip.substr(0, zip.size() - 8), L"cut.exe"),
       L"Failed to extract appended zip from: ", L"ERROR: Failed to open appended zip from: "},
      {"not an archive", PackagedExe(folder, "PK\x03\x04 and nothing more", L"junk.exe"),
       L"Failed to extract appended zip from: ", L"ERROR: Failed to open appended zip from: "},
  };
  // One store serves every case. Reloading a good archive before each failure shows that a failed
  // load also drops what an earlier load stored.
  ContentStore store(kPassword);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reload the good archive so the failing load below has something it must discard.
    EXPECT_FALSE(store.LoadZipFromExe(PackagedExe(folder, zip, L"good.exe")).has_value());
    ASSERT_NE(store.FindExact(L"index.html"), nullptr);
    test::LogCapture log;
    std::optional<ArchiveLoadFailure> failure = store.LoadZipFromExe(c.exe);
    EXPECT_EQ(store.FindExact(L"index.html"), nullptr);
    EXPECT_EQ(store.TextCount() + store.BinaryCount(), 0u);
    ASSERT_TRUE(failure.has_value());
    // rfind(prefix, 0) == 0 means the message starts with the shown text followed by the path. A
    // truncated archive is shown as an extraction failure but logged as an open failure.
    EXPECT_EQ(failure->message.rfind(c.shown + c.exe, 0), 0u) << testing::PrintToString(failure->message);
    // The caption is the file name without its folder or extension, for example "cut" for cut.exe.
    EXPECT_EQ(failure->caption, std::filesystem::path(c.exe).stem().wstring());
    EXPECT_TRUE(log.Contains(c.logged + c.exe));
  }
}

TEST(ContentStoreTest, ExternalFilesAreFoundInNestedFoldersAndReplaceArchiveEntries) {
  test::ScratchFolder folder;
  std::wstring exe = PackagedExe(folder, test::BuildZip({
                                             {.name = "page.html", .content = "<p>archive</p>"},
                                             {.name = "logo.png", .content = kPng},
                                             {.name = "sub/data.json", .content = "{\"from\":\"archive\"}"},
                                         }));
  // The extension matches regardless of case (see LOGO.PNG.BRDX), and an external file replaces
  // the archive entry of the same name even when its kind changes.
  folder.Write(L"page.html.brdx", Enciphered(kPng));                  // binary replaces text
  folder.Write(L"LOGO.PNG.BRDX", Enciphered("now text"));             // text replaces binary
  folder.Write(L"sub\\more.json.brdx", Enciphered("{\"n\":1}"));
  folder.Write(L"a\\b\\c\\deep.txt.brdx", Enciphered("deep"));
  folder.Write(L"a\\b\\broken.txt.brdx", "short");
  folder.Write(L"a\\plain.txt", "not enciphered, not loaded");
  // A folder whose name ends in .brdx must be passed over, not read.
  std::filesystem::create_directories(folder.path() / L"dir.brdx");  // a folder, not a file
  folder.Write(L".brdx", Enciphered("no name"));
  folder.Write(L"sub\\.BRDX", Enciphered("no name"));
  test::LogCapture log;
  ContentStore store(kPassword);
  ASSERT_FALSE(store.LoadZipFromExe(exe).has_value());
  store.LoadExternalEncryptedFiles(folder.str() + L"\\");

  struct Lookup {
    const wchar_t* asked;
    const wchar_t* found;  // nothing: not found
    ContentKind kind;
    std::string bytes;
  };
  const Lookup lookups[] = {
      {L"page.html", L"page.html", ContentKind::Binary, kPng},
      {L"logo.png", L"logo.png", ContentKind::Text, "now text"},
      {L"sub/data.json", L"sub/data.json", ContentKind::Text, "{\"from\":\"archive\"}"},
      {L"sub/more.json", L"sub\\more.json", ContentKind::Text, "{\"n\":1}"},
      {L"a/b/c/deep.txt", L"a\\b\\c\\deep.txt", ContentKind::Text, "deep"},
      {L"a\\b\\broken.txt", nullptr, {}, ""},
      {L"a\\plain.txt", nullptr, {}, ""},
      {L"dir", nullptr, {}, ""},
  };
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(l.asked)));
    // Find turns forward slashes into backslashes, so "sub/more.json" reaches the entry stored as
    // "sub\more.json".
    const ContentEntry* entry = store.Find(l.asked);
    ASSERT_EQ(entry != nullptr, l.found != nullptr);
    if (!entry) continue;
    EXPECT_EQ(entry->name, l.found);
    EXPECT_EQ(entry->kind, l.kind);
    EXPECT_EQ(entry->bytes, l.bytes);
  }
  std::wstring root = folder.str() + L"\\";
  EXPECT_TRUE(log.Contains(L"Scanning for external encrypted (.brdx) files in: " + root));
  EXPECT_TRUE(log.Contains(L"Loading external encrypted file: " + root + L"a\\b\\c\\deep.txt.brdx -> a\\b\\c\\deep.txt"));
  EXPECT_TRUE(log.Contains(L"Loaded external binary file: page.html (8 bytes)"));
  EXPECT_TRUE(log.Contains(L"Loaded external text file: a\\b\\c\\deep.txt (4 bytes)"));
  EXPECT_TRUE(log.Contains(L"ERROR: Failed to decrypt external file " + root +
                           L"a\\b\\broken.txt.brdx: Invalid encrypted file: too small to contain IV"));
  EXPECT_TRUE(log.Contains(L"Skipping external file without a name: " + root + L".brdx"));
  EXPECT_TRUE(log.Contains(L"Skipping external file without a name: " + root + L"sub\\.BRDX"));
  // Four files load: page.html, logo.png, more.json and deep.txt. The broken, plain and nameless
  // files do not count.
  EXPECT_TRUE(log.Contains(L"Loaded 4 external encrypted files"));
  // Text: logo.png, data.json, more.json and deep.txt; the only binary is page.html after its
  // replacement.
  EXPECT_EQ(store.TextCount(), 4u);
  EXPECT_EQ(store.BinaryCount(), 1u);

  log.Clear();
  // A missing folder is only logged; nothing is thrown or returned.
  store.LoadExternalEncryptedFiles(folder.str() + L"\\missing");
  EXPECT_TRUE(log.Contains(L"LoadExternalEncryptedFiles: Directory not found: " + folder.str() + L"\\missing"));
}

TEST(ContentStoreTest, TheScanDoesNotFollowLinks) {
  test::ScratchFolder outside, folder;
  outside.Write(L"secret.txt.brdx", Enciphered("outside"));
  folder.Write(L"inside.txt.brdx", Enciphered("inside"));
  // A directory link inside the scanned folder points at another folder holding an enciphered
  // file.
  test::ScopedDirectoryLink link(folder.path() / L"linked", outside.path());
  ASSERT_TRUE(link.made()) << "no directory link could be made here";
  ContentStore store(kPassword);
  // The return value is the number of files loaded; the file behind the link is not among them.
  EXPECT_EQ(store.ScanExternalEncryptedFiles(folder.str(), folder.str()), 1);
  EXPECT_NE(store.FindExact(L"inside.txt"), nullptr);
  EXPECT_EQ(store.FindExact(L"linked\\secret.txt"), nullptr);
}

// The data folder and the engine's user-data folder may lie below the program's
// folder; a file a page planted there is never loaded, whichever name the
// folder is given.
TEST(ContentStoreTest, TheScanSkipsTheFoldersItIsTold) {
  test::ScratchFolder folder;
  folder.Write(L"page.html.brdx", Enciphered("kept"));
  folder.Write(L"sub\\inner.html.brdx", Enciphered("kept too"));
  folder.Write(L"Application Data Folder\\planted.html.brdx", Enciphered("planted"));
  folder.Write(L"Application Data Folder\\EdgeCache\\deeper.html.brdx", Enciphered("planted"));
  folder.Write(L"Engine Profile\\planted.js.brdx", Enciphered("planted"));
  // The skipped list names this folder by its short 8.3 path, the engine folder in different
  // letter case with a trailing backslash, and an empty entry. Each must match, or be harmless,
  // for exactly the two kept files to load.
  const std::wstring data = folder.str() + L"\\Application Data Folder";
  wchar_t shortData[MAX_PATH];
  ASSERT_NE(GetShortPathNameW(data.c_str(), shortData, MAX_PATH), 0u);
  // Ensures the short form really differs, so the test exercises matching across name forms.
  ASSERT_NE(std::wstring(shortData), data);
  const std::wstring skipped[] = {shortData, folder.str() + L"\\engine profile\\", L""};
  ContentStore store(kPassword);
  test::LogCapture log;
  store.LoadExternalEncryptedFiles(folder.str() + L"\\", skipped);
  EXPECT_TRUE(log.Contains(L"Loaded 2 external encrypted files"));
  EXPECT_NE(store.FindExact(L"page.html"), nullptr);
  EXPECT_NE(store.FindExact(L"sub\\inner.html"), nullptr);
  EXPECT_EQ(store.FindExact(L"Application Data Folder\\planted.html"), nullptr);
  EXPECT_EQ(store.FindExact(L"Application Data Folder\\EdgeCache\\deeper.html"), nullptr);
  EXPECT_EQ(store.FindExact(L"Engine Profile\\planted.js"), nullptr);
}

// Store fills five text entries and one binary entry (the PNG), which the first log line of every
// lookup reports.
TEST(ContentStoreTest, LooksUpDirectlyThenWithBackslashesThenByATrailingPart) {
  ContentStore store;
  store.Store(L"index.html", "<p>");
  store.Store(L"css/site.css", "body{}");
  store.Store(L"img/logo.png", kPng);
  store.Store(L"sub\\data.json", "{}");
  store.Store(L"data.js", "var data;");
  store.Store(L"js/app.js", "app();");
  struct Case {
    const wchar_t* asked;
    const wchar_t* found;
    const wchar_t* logged;
  };
  // The direct step ignores letter case. The normalised step's log line shows each backslash
  // doubled. The partial step matches only text entries, respects case and matches whole trailing
  // segments, so "a.js" and "ta.js" miss "data.js".
  const Case cases[] = {
      {L"index.html", L"index.html", L"GetMemoryFileContent: Found direct text match: index.html"},
      {L"CSS/SITE.CSS", L"css/site.css", L"GetMemoryFileContent: Found direct text match: CSS/SITE.CSS"},
      {L"img/logo.png", L"img/logo.png", L"GetMemoryFileContent: Found direct binary match: img/logo.png"},
      {L"sub/data.json", L"sub\\data.json", L"GetMemoryFileContent: Found normalized text match: sub\\\\data.json"},
      {L"site.css", L"css/site.css", L"GetMemoryFileContent: Found partial match: css/site.css"},
      {L"app.js", L"js/app.js", L"GetMemoryFileContent: Found partial match: js/app.js"},
      // The trailing-part step knows text entries only, respects letter case and
      // only takes whole path segments.
      {L"logo.png", nullptr, L"GetMemoryFileContent: NOT FOUND: logo.png"},
      {L"Site.css", nullptr, L"GetMemoryFileContent: NOT FOUND: Site.css"},
      {L"a.js", nullptr, L"GetMemoryFileContent: NOT FOUND: a.js"},
      {L"ta.js", nullptr, L"GetMemoryFileContent: NOT FOUND: ta.js"},
      {L"", nullptr, L"GetMemoryFileContent: NOT FOUND: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.asked)));
    test::LogCapture log;
    const ContentEntry* entry = store.Find(c.asked);
    ASSERT_EQ(entry != nullptr, c.found != nullptr);
    if (entry) {
      EXPECT_EQ(entry->name, c.found);
    }
    std::vector<std::wstring> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), L"GetMemoryFileContent: Looking for \"" + std::wstring(c.asked) +
                                 L"\" (Text: 5 files, Binary: 1 files)");
    // The last line names the step that matched, or NOT FOUND.
    EXPECT_EQ(lines.back(), c.logged);
  }
  test::LogCapture log;
  store.Find(L"nothing");
  EXPECT_TRUE(log.Contains(L"GetMemoryFileContent: Available files:"));
  // A miss lists the stored names with bracketed indices; js/app.js appears as [4].
  EXPECT_TRUE(log.Contains(L"  [4] \"js/app.js\""));
}

TEST(ContentStoreTest, HandsOutTextAsTextAndBinaryAsBase64OrBytes) {
  ContentStore store;
  std::string binary(100, '\x01');
  // The leading 0x89 makes the data binary.
  binary[0] = '\x89';
  store.Store(L"bin/file.dat", binary);
  store.Store(L"page.html", "caf\xC3\xA9");
  EXPECT_EQ(store.GetMemoryFileContent(L"page.html"), L"caf\u00E9");
  std::wstring base64 = store.GetMemoryFileContent(L"bin/file.dat");
  // 100 bytes give more than one 76-character line, so a CRLF sits at offset 76, after the first
  // 57 input bytes.
  EXPECT_EQ(base64.size(), Base64EncodedLength(binary.size()));
  EXPECT_EQ(base64.substr(76, 2), L"\r\n");
  EXPECT_EQ(Base64Decode(base64), binary);
  // Byte lookup ignores case but does not turn slashes into backslashes, unlike Find.
  EXPECT_EQ(store.GetMemoryFileStream(L"bin\\file.dat"), std::nullopt);
  EXPECT_EQ(store.GetMemoryFileStream(L"BIN/FILE.DAT"), binary);
  // Text entries come back as their stored UTF-8 bytes, not converted.
  EXPECT_EQ(store.GetMemoryFileStream(L"page.html"), "caf\xC3\xA9");
  EXPECT_EQ(store.GetMemoryFileContent(L"none"), L"");
  EXPECT_EQ(store.GetMemoryFileStream(L"none"), std::nullopt);
}

TEST(ContentStoreTest, OneNameHoldsOneEntryWhateverItsKind) {
  ContentStore store;
  // Names differing only in case share one entry. The later store replaces it and moves the count
  // from text to binary.
  store.Store(L"Data.bin", "text first");
  store.Store(L"data.BIN", kPng);
  const ContentEntry* entry = store.FindExact(L"DATA.bin");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->kind, ContentKind::Binary);
  EXPECT_EQ(entry->bytes, kPng);
  EXPECT_EQ(store.TextCount(), 0u);
  EXPECT_EQ(store.BinaryCount(), 1u);
  // Storing empty bytes removes the entry and lowers the count.
  store.Store(L"data.bin", "");
  EXPECT_EQ(store.FindExact(L"data.bin"), nullptr);
  EXPECT_EQ(store.BinaryCount(), 0u);
  store.Store(L"data.bin", "back");
  EXPECT_EQ(store.Find(L"data.bin")->bytes, "back");
}

// The store holds no bytes for an empty file, only its name, found by the
// lookup's first two steps and in their order.
TEST(ContentStoreTest, AnEmptyFileIsKnownByItsName) {
  ContentStore store;
  store.Store(L"css/empty.css", "");
  store.Store(L"sub\\empty.txt", "");
  store.Store(L"was.txt", "full");
  // An empty store after a full one turns the name empty; a full store after an empty one turns it
  // back.
  store.Store(L"was.txt", "");
  store.Store(L"back.txt", "");
  store.Store(L"back.txt", "full again");
  store.Store(L"a/b.txt", "direct entry");
  store.Store(L"a\\b.txt", "");
  store.Store(L"c/d.txt", "");
  store.Store(L"c\\d.txt", "normalised entry");
  // Text entries are back.txt, a/b.txt and c\d.txt.
  EXPECT_EQ(store.TextCount(), 3u);
  EXPECT_EQ(store.BinaryCount(), 0u);
  // An exact hit wins over the normalised one: "a/b.txt" finds the full direct entry, while
  // "c/d.txt" finds its empty direct name before the full "c\d.txt". The trailing-part step is not
  // used, so "empty.css" is not empty.
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"css/empty.css", true}, {L"CSS/EMPTY.CSS", true}, {L"sub/empty.txt", true}, {L"sub\\empty.txt", true},
      {L"was.txt", true},       {L"back.txt", false},     {L"a/b.txt", false},      {L"a\\b.txt", true},
      {L"c/d.txt", true},       {L"empty.css", false},    {L"", false},
  };
  for (auto [name, empty] : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    EXPECT_EQ(store.IsEmptyFile(name), empty);
    if (empty) {
      EXPECT_EQ(store.FindExact(name), nullptr);
    }
  }
  // Clear forgets empty names as well as entries.
  store.Clear();
  EXPECT_FALSE(store.IsEmptyFile(L"css/empty.css"));
}

TEST(ContentStoreTest, ThePasswordIsTheHashAsStoredUnlessItIsBlank) {
  // Surrounding spaces are kept; only an empty or all-whitespace hash falls back to the second
  // argument.
  EXPECT_EQ(ContentPasswordFor(L" abc ", L"{GUID}"), L" abc ");
  EXPECT_EQ(ContentPasswordFor(L"  \t ", L"{GUID}"), L"{GUID}");
  EXPECT_EQ(ContentPasswordFor(L"", L"{GUID}"), L"{GUID}");
}

TEST(TextDecisionTest, TextIsNonEmptyValidUtf8WithoutReplacementCharacters) {
  struct Case {
    const char* what;
    std::string bytes;
    bool text;
  };
  // Zero bytes count as text, but empty input does not. Overlong forms, surrogate halves, values
  // above U+10FFFF and U+FFFD are all rejected. The last two cases place the fault after the first
  // 16 ASCII bytes, past the first block of the ASCII check.
  const Case cases[] = {
      {"ascii", "plain text, long enough to take the sixteen-byte steps", true},
      {"two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"byte-order mark", "\xEF\xBB\xBF<html>", true},
      {"zero bytes", std::string(20, '\0'), true},
      {"empty", "", false},
      {"latin-1", "caf\xE9", false},
      {"replacement character", "ok \xEF\xBF\xBD", false},
      {"lone continuation byte", "abc\x80", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"surrogate half", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"cut short at the end", "abcdefghijklmnopq\xE2\x82", false},
      {"non-ASCII after sixteen ASCII bytes", "0123456789abcdef\xFF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsStoredAsText(c.bytes), c.text);
  }
}

TEST(Base64Test, EncodesInLinesAndDecodesBack) {
  // 57 bytes fill exactly one 76-char line, so a CRLF first appears at 58 bytes; sizes 0 to 3 test
  // padding.
  for (size_t size : {0u, 1u, 2u, 3u, 56u, 57u, 58u, 200u}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 37);
    std::wstring text = Base64Encode(bytes);
    EXPECT_EQ(text.size(), Base64EncodedLength(size));
    EXPECT_EQ(text.find(L"\r\n"), size > 57 ? 76 : std::wstring::npos);
    EXPECT_EQ(Base64Decode(text), bytes);
  }
  EXPECT_EQ(Base64Encode("Man is"), L"TWFuIGlz");
  EXPECT_EQ(Base64Encode("Ma"), L"TWE=");
  // Missing padding, padding in the middle, too much padding, a character outside the alphabet,
  // and data after padding are all rejected.
  for (const wchar_t* bad : {L"TWE", L"TW=E", L"T===", L"TWFu*Glz", L"TWE=TWE="}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(bad)));
    EXPECT_EQ(Base64Decode(bad), std::nullopt);
  }
}

}  // namespace
}  // namespace qh
