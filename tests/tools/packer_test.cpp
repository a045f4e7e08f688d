/*
 * Drives the packer end to end and reads back what it made. Projects are packed into copies of the
 * runtime executable, then inspected through the resource APIs, the project manager, the ZIP
 * archive appended after the PE image, or by running the packaged program. Project JSON is built
 * either by raw splicing (ProjectJson, which takes text already escaped) or through json::Value,
 * and ReadAppendedArchive walks the central directory while checking offsets and CRCs. Failing
 * requests go both through PackApplication, whose message FailureOf returns, and through the
 * packer program, whose exit code is checked. Some tests patch kernel32 imports; the hooks forward
 * to the real functions held in global pointers that the patch fills.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <map>
#include <regex>

#include "common/failure.h"
#include "common/json.h"
#include "common/little_endian.h"
#include "common/text.h"
#include "common/text_file.h"
#include "common/unique_handle.h"
#include "content/html_encryption.h"
#include "content/password_resource.h"
#include "content/zip_archive.h"
#include "startup/language_table.h"
#include "startup/project_ids.h"
#include "startup/project_json.h"
#include "startup/project_manager.h"
#include "support/app_user_state.h"
#include "support/child_process.h"
#include "support/directory_link.h"
#include "support/drive_letter.h"
#include "support/fake_runtime.h"
#include "support/import_patch.h"
#include "support/packaged_app.h"
#include "support/failure_of.h"
#include "support/scratch.h"
#include "support/standin_run.h"
#include "tools/packer.h"
#include "tools/zip_writer.h"
#include "common/pe_image.h"

namespace qh {
namespace {

using test::FailureOf;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A distinct value per field, with characters that need escaping and a non-ASCII
// one, so a field read from the wrong key or mangled on the way shows.
// The GUID must stay usable as a folder name.
std::wstring DistinctValue(const ProjectTextField& field) {
  // Unlike the generic value below, this one holds no quote or backslash, yet a blank and a
  // non-ASCII letter still have to survive the trip.
  if (field.member == &TProjectItem::FGUID) return L"v-guid \u00e9";
  // A local home page must be a file of the packed folder; a web address is taken as it is.
  if (field.member == &TProjectItem::FHomePage) return L"https://example.com/v-homePage?q=\"q\"&b=\\\u00e9";
  return std::wstring(L"v-") + field.jsonKey + L" \"q\" \\ \u00e9";
}

// The project JSON as the packaging side writes it: every key, in table order.
std::string FullProjectJson() {
  // Rows of the Project section land at the top level of project. Each change of section opens a
  // new nested object named by JsonSectionName, and later rows go into that object until the
  // section changes again.
  json::Value project = json::Value::Object();
  // The table's rows come section by section.
  ProjectSection current = ProjectSection::Project;
  json::Value* target = &project;
  for (const ProjectTextField& field : ProjectTextFields()) {
    // Rows without a section have no key in the project JSON, so they are skipped here and in the
    // readback test alike.
    if (field.section == ProjectSection::None) continue;
    if (field.section != current) {
      current = field.section;
      // Add returns the new member, and target writes into it until the next section begins.
      target = &project.Add(JsonSectionName(current), json::Value::Object());
    }
    target->Add(WideToUtf8(field.jsonKey), json::Value::String(DistinctValue(field)));
  }
  // requireInternet is a boolean rather than a text row, so it is added apart from the table; the
  // readback test expects false.
  project.Add("requireInternet", json::Value::Boolean(false));
  json::Value root = json::Value::Object();
  // The project is wrapped in a root that also carries a fileVersion string, the layout the
  // packaging side writes.
  root.Add("fileVersion", json::Value::String(std::string("2.0")));
  root.Add("project", std::move(project));
  return json::Write(root);
}

// The guid and hash are spliced in raw, so callers pass text already escaped for JSON. For
// example, " \\t " in C++ becomes a tab between blanks once parsed, and "..\\\\x" becomes ..\x.
std::string ProjectJson(const std::string& contentHash, const std::string& guid) {
  return R"({"project":{"appTitle":"T","guid":")" + guid + R"(","contentHash":")" + contentHash + R"("}})";
}

// Goes through json::Write, so a home page holding backslashes or quotes comes out escaped, unlike
// in ProjectJson; the guid is fixed at {G}.
std::string HomePageProjectJson(const std::wstring& homePage) {
  json::Value project = json::Value::Object();
  project.Add("guid", json::Value::String(std::string("{G}")));
  project.Add("homePage", json::Value::String(homePage));
  json::Value root = json::Value::Object();
  root.Add("project", std::move(project));
  return json::Write(root);
}

// A read past the end gives 0, so a truncated archive fails the signature checks rather than
// reading beyond the bytes.
uint32_t Le32(std::string_view bytes, size_t at) { return LittleEndianAt<uint32_t>(bytes, at).value_or(0); }
uint16_t Le16(std::string_view bytes, size_t at) { return LittleEndianAt<uint16_t>(bytes, at).value_or(0); }

// Negative window bits select raw deflate with no zlib header, as ZIP entries hold it. The output
// is sized to the uncompressed size from the central directory, and a stream that does not end
// exactly there fails the expectation.
std::string Inflate(std::string_view data, size_t size) {
  std::string out(size, '\0');
  z_stream stream{};
  inflateInit2(&stream, -MAX_WBITS);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int result = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  EXPECT_EQ(result, Z_STREAM_END);
  return out;
}

// One archive entry as the central directory gives it: method 0 means stored and 8 means deflated,
// flags bit 11 marks a UTF-8 name, and bytes holds the content after any inflating.
struct Entry {
  uint16_t method;
  uint16_t flags;
  std::string bytes;
};

// Reads the archive appended to a packaged executable through its central
// directory, checking that every offset counts from the archive's first byte
// and every entry's checksum.
std::map<std::string, Entry> ReadAppendedArchive(const fs::path& exe) {
  std::string file = ReadFileBytes(exe).value_or("");
  // The archive is taken to start at the PE image's end, so the check that it opens with a local
  // header signature shows nothing lies between the two.
  std::string_view zip = std::string_view(file).substr(static_cast<size_t>(ReadPeImage(file).end));
  std::map<std::string, Entry> entries;
  EXPECT_TRUE(zip.starts_with("PK\x03\x04"));
  // 22 bytes is an end record with no comment. The record is looked for only at the very end, so
  // an archive comment would fail the signature check below.
  if (zip.size() < 22) return entries;
  size_t end = zip.size() - 22;
  // The end record holds the entry count at offset 10, the directory's size at 12 and its offset
  // at 16. Offset plus size lands exactly on the end record only when offsets count from the
  // archive's first byte, not the file's.
  EXPECT_EQ(Le32(zip, end), 0x06054B50u);
  uint16_t count = Le16(zip, end + 10);
  size_t at = Le32(zip, end + 16);
  EXPECT_EQ(at + Le32(zip, end + 12), end);
  for (uint16_t i = 0; i < count; ++i) {
    EXPECT_EQ(Le32(zip, at), 0x02014B50u);
    // Central header layout: flags at 8, method at 10, CRC at 16, compressed and uncompressed
    // sizes at 20 and 24, name length at 28, local header offset at 42, and the name itself from
    // 46.
    uint16_t flags = Le16(zip, at + 8), method = Le16(zip, at + 10);
    uint32_t crc = Le32(zip, at + 16), packed = Le32(zip, at + 20), size = Le32(zip, at + 24);
    uint16_t nameLength = Le16(zip, at + 28);
    size_t local = Le32(zip, at + 42);
    std::string name(zip.substr(at + 46, nameLength));
    EXPECT_EQ(Le32(zip, local), 0x04034B50u);
    EXPECT_EQ(zip.substr(local + 30, nameLength), name);
    // Data follows the local header's 30 fixed bytes, the name and the local extra field. That
    // field's length is read from the local header at 28, since it need not equal the central one.
    std::string_view data = zip.substr(local + 30 + nameLength + Le16(zip, local + 28), packed);
    // Any method other than 0 is inflated, so an entry stored under some third method would fail
    // the size or CRC check.
    std::string bytes = method == 0 ? std::string(data) : Inflate(data, size);
    // The CRC is computed over the decompressed bytes; the name is printed with a mismatch.
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())), crc)
        << name;
    // The map keeps names sorted byte-wise, and a duplicate name would keep only its last entry.
    entries[name] = Entry{method, flags, std::move(bytes)};
    // Skips the 46 fixed bytes, the name, the extra field (length at 30) and the comment (length
    // at 32). For example, a 10-byte name with neither extra nor comment puts the next header 56
    // bytes on.
    at += 46 + nameLength + Le16(zip, at + 30) + Le16(zip, at + 32);
  }
  return entries;
}

// Sorted order, because the names come from the map's keys.
std::vector<std::string> ArchiveNames(const fs::path& exe) {
  std::vector<std::string> names;
  for (const auto& [name, entry] : ReadAppendedArchive(exe)) names.push_back(name);
  return names;
}

// The built packer run as a user runs it, expected to succeed: what it printed.
std::string RunPackerProgram(const std::vector<std::wstring>& args, const fs::path& output) {
  // The output file captures what the program printed, and it is attached to the exit-code check;
  // an empty optional fails that check too.
  const std::optional<unsigned long> exitCode = test::RunPacker(args, output);
  const std::string printed = test::FileBytes(output);
  EXPECT_EQ(exitCode, std::optional<unsigned long>(0)) << printed;
  return printed;
}

// Packs a project where every text row has a distinct value and loads it the way the runtime does,
// so each field must come back under its own key.
TEST(PackerTest, TheRuntimeReadsBackTheRecordThatWentIn) {
  test::ScratchFolder folder;
  fs::path exe = test::PackTestApplication(folder.path(), L"full.exe", {FullProjectJson()});
  test::ResourceModule module(exe);
  ASSERT_NE(module.get(), nullptr);
  TProjectManager manager;
  ASSERT_TRUE(manager.LoadProjectFromModule(module.get(), kSettingsResourceName));
  const TProjectItem& record = *manager.FCurrent;
  for (const ProjectTextField& field : ProjectTextFields()) {
    if (field.section == ProjectSection::None) continue;
    SCOPED_TRACE(testing::PrintToString(std::wstring(field.name)));
    EXPECT_EQ(record.*field.member, DistinctValue(field));
  }
  EXPECT_FALSE(record.FRequireInternet);
  // FName has no JSON key of its own and comes back equal to the title, while FContent stays
  // empty.
  EXPECT_EQ(record.FName, record.FAppTitle);
  EXPECT_EQ(record.FContent, L"");

  // The settings password: a fresh GUID text per package, 76 bytes scrambled.
  HRSRC password = FindResourceW(module.get(), kPasswordResourceName, RT_RCDATA);
  ASSERT_NE(password, nullptr);
  // 76 bytes is 38 two-byte characters: 36 for the GUID's digits and dashes plus the two braces
  // that the regex below expects.
  EXPECT_EQ(SizeofResource(module.get(), password), 76u);
  std::wstring first = THTMLEncryption::GetPassword(module.get());
  EXPECT_TRUE(std::regex_match(first, std::wregex(L"\\{[0-9A-F-]{36}\\}")));
  // A second pack of the same project must draw another password, so the password cannot be
  // derived from the project.
  fs::path again = test::PackTestApplication(folder.path(), L"again.exe", {FullProjectJson()});
  test::ResourceModule other(again);
  EXPECT_NE(THTMLEncryption::GetPassword(other.get()), first);
}

TEST(PackerTest, AppendsTheApplicationAsAnArchiveAfterTheImage) {
  test::ScratchFolder folder;
  std::string secret = R"({"secret":"value"})";
  std::string binary;
  // Varied bytes from a multiply and shift, so this entry is not a long run; only an exact round
  // trip is checked.
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 7919) >> 3));
  test::TestApplication app{ProjectJson(" hash with blanks ", "{G}"),
                            {{L"index.html", std::string(2000, 'a')},
                             {L"css/site.css", "body{}"},
                             {L"img/noise.bin", binary},
                             {L"data/secret.json", secret},
                             {L"empty.txt", ""},
                             {L"\u00fcber.txt", "u"}},
                            {L"DATA/*.JSON"}};
  fs::path exe = test::PackTestApplication(folder.path(), L"app.exe", app);
  auto entries = ReadAppendedArchive(exe);
  std::vector<std::string> names;
  for (const auto& [name, entry] : entries) names.push_back(name);
  // Byte-wise order puts the UTF-8 ü (C3 BC) after every ASCII name. The empty file is still
  // listed, and the enciphered file appears only under its suffixed name.
  EXPECT_EQ(names, (std::vector<std::string>{"css/site.css", "data/secret.json.qhvx", "empty.txt",
                                             "img/noise.bin", "index.html", "\xC3\xBC" "ber.txt"}));
  EXPECT_EQ(entries["index.html"].method, 8);  // deflated: it shrinks
  EXPECT_EQ(entries["index.html"].bytes, std::string(2000, 'a'));
  EXPECT_EQ(entries["css/site.css"].method, 0);  // stored: deflating would not help
  EXPECT_EQ(entries["img/noise.bin"].bytes, binary);
  EXPECT_EQ(entries["\xC3\xBC" "ber.txt"].flags & (1 << 11), 1 << 11);  // UTF-8 name
  // The enciphering key is the contentHash exactly as stored, leading and trailing blanks kept.
  EXPECT_EQ(THTMLEncryption::DecryptBytes(entries["data/secret.json.qhvx"].bytes, L" hash with blanks "),
            secret);
  // Packaging the packaged file again replaces its archive rather than stacking one.
  test::TestApplication again{ProjectJson("h", "{G}"), {{L"only.txt", "x"}}};
  // PackTestApplication lays out src/app and src/project.json under repack. The direct
  // PackApplication call reuses them, with the earlier package exe standing as its runtime.
  fs::path src = folder.path() / L"repack";
  fs::path repacked = test::PackTestApplication(src, L"repacked.exe", again);
  PackApplication({exe, src / L"src" / L"app", src / L"src" / L"project.json", repacked, {}});
  auto replaced = ReadAppendedArchive(repacked);
  // One entry only: the six from exe are gone rather than kept ahead of the new archive.
  EXPECT_EQ(replaced.size(), 1u);
  EXPECT_EQ(replaced.count("only.txt"), 1u);
}

// The runtime offers a choice of language only through the index the package carries.
TEST(PackerTest, WritesTheLanguageIndexWhenTheProjectOffersAllLanguages) {
  struct Case {
    const char* allLanguages;  // null: not in the project
    const wchar_t* index;
  };
  // Only "true" in any letter case yields the index. Any other text, or no key at all, yields an
  // empty one.
  const Case cases[] = {
      {"True", L"English,Spanish"}, {"true", L"English,Spanish"}, {"TRUE", L"English,Spanish"},
      {"False", L""},               {"yes", L""},                 {nullptr, L""},
  };
  test::ScratchFolder folder;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allLanguages ? c.allLanguages : "(absent)");
    // With a null value the advanced section is left out entirely, not written empty.
    std::string advanced = c.allLanguages ? std::string(R"(,"advanced":{"allLanguages":")") + c.allLanguages + "\"}" : "";
    std::string project = R"({"project":{"appTitle":"T","guid":"{G}")" + advanced + "}}";
    // Each case packs into its own numbered sub-folder, so no case can read back an earlier case's
    // output.
    fs::path exe = test::PackTestApplication(folder.path() / std::to_wstring(++n), L"app.exe", {project});
    test::ResourceModule module(exe);
    ASSERT_NE(module.get(), nullptr);
    // ReadLanguageIndex and LoadLanguage take no module, so they are called while languages is in
    // scope for this package.
    ScopedLanguageModule languages(module.get());
    EXPECT_EQ(ReadLanguageIndex(), c.index);
    // Every name offered loads its table.
    if (*c.index) {
      EXPECT_TRUE(LoadLanguage(L"Spanish"));
    }
  }
}

// A resource supplied by the test is written before the archive is appended; both must come back
// intact.
TEST(PackerTest, TestResourcesGoInBeforeTheArchive) {
  test::ScratchFolder folder;
  test::TestApplication app{R"({"project":{"appTitle":"T","guid":"{G}","advanced":{"allLanguages":"True"}}})",
                            {{L"index.html", "<p>x</p>"}}};
  // The supplied Language_index is what is read back, rather than the English,Spanish index
  // allLanguages True would otherwise give.
  app.resources = {{L"Language_index", " French , English"}};
  fs::path exe = test::PackTestApplication(folder.path(), L"app.exe", app);
  auto entries = ReadAppendedArchive(exe);
  EXPECT_EQ(entries["index.html"].bytes, "<p>x</p>");
  test::ResourceModule module(exe);
  ScopedLanguageModule languages(module.get());
  EXPECT_EQ(ReadLanguageIndex(), L" French , English");
  TProjectManager manager;
  // The settings resource still loads beside the added one.
  EXPECT_TRUE(manager.LoadProjectFromModule(module.get(), kSettingsResourceName));
}

// The content password is the content hash exactly as stored when it is not
// blank, else the GUID.
TEST(PackerTest, EnciphersWithTheProjectsContentPassword) {
  struct Case {
    const char* what;
    std::string json;
    std::wstring password;
  };
  // "  h " keeps its blanks. " \t " (a JSON tab between blanks) counts as blank, as does a missing
  // key, and both fall back to the guid {G}.
  const Case cases[] = {
      {"hash with blanks", ProjectJson("  h ", "{G}"), L"  h "},
      {"blank hash", ProjectJson(" \\t ", "{G}"), L"{G}"},
      {"no hash key", R"({"project":{"guid":"{G}"}})", L"{G}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchFolder folder;
    // The pattern *.html enciphers page.html, so its entry exists only under the .qhvx name.
    fs::path exe = test::PackTestApplication(folder.path(), L"app.exe",
                                             {c.json, {{L"page.html", "<p>secret</p>"}}, {L"*.html"}});
    auto entries = ReadAppendedArchive(exe);
    ASSERT_EQ(entries.count("page.html.qhvx"), 1u);
    EXPECT_EQ(THTMLEncryption::DecryptBytes(entries["page.html.qhvx"].bytes, c.password), "<p>secret</p>");
  }
}

// Listing order, file names only; used to show the output folder holds app.exe and nothing left
// beside it.
std::vector<fs::path> FolderContents(const fs::path& folder) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// Spells a request as the packer program's arguments, one --encrypt per pattern, so each failing
// case runs through the program as well.
std::vector<std::wstring> CommandLineOf(const PackRequest& request) {
  std::vector<std::wstring> args = {L"--runtime", request.runtime.wstring(), L"--app", request.app.wstring(),
                                    L"--project", request.project.wstring(), L"--out", request.out.wstring()};
  for (const std::wstring& pattern : request.encrypt) args.insert(args.end(), {L"--encrypt", pattern});
  return args;
}

// Every failure names its cause, and whatever stood at the output before is
// still there, byte for byte, with nothing left beside it.
TEST(PackerTest, ErrorsLeaveTheOutputAsItWas) {
  test::ScratchFolder folder;
  fs::path runtime = test::ProgramFolder() / L"quillhaven.exe";
  fs::path app = folder.path() / L"app";
  folder.Write(L"app\\index.html", "<p>x</p>");
  fs::create_directories(folder.path() / L"empty");
  fs::path good = folder.Write(L"good.json", ProjectJson("h", "{G}"));
  // An earlier package, which is all the output may replace.
  const fs::path out = folder.path() / L"out" / L"app.exe";
  fs::create_directories(out.parent_path());
  // This first pack must succeed, and its bytes are the reference every failing case is compared
  // against.
  PackApplication({runtime, app, good, out, {}});
  const std::optional<std::string> previous = ReadFileBytes(out);
  // Passes the first look at its headers, fails once its resources are written,
  // after the temporary output exists.
  std::string headersOnly(64, '\0');
  // An MZ stub whose header offset at 60 points to 64, followed by the PE signature and a zeroed
  // 20-byte file header.
  headersOnly[0] = 'M', headersOnly[1] = 'Z', headersOnly[60] = 64;
  headersOnly += std::string("PE\0\0", 4) + std::string(20, '\0');
  fs::path hollow = folder.Write(L"hollow.exe", headersOnly);
  // Files the runtime's reader would refuse, sparse so that they cost no disk.
  constexpr uint64_t kGiB = uint64_t{1} << 30;
  fs::path oversized = folder.path() / L"oversized";
  // One byte over 1 GiB, so the per-entry limit is crossed by the least amount.
  test::SparseFile(oversized / L"big.bin", kGiB + 1);
  fs::path heavy = folder.path() / L"heavy";
  // Each file is exactly 1 GiB and passes the per-entry limit, but the sum crosses 2 GiB at the
  // third, c.bin, which the message names.
  for (const wchar_t* name : {L"a.bin", L"b.bin", L"c.bin"}) test::SparseFile(heavy / name, kGiB);
  fs::path nameless = folder.path() / L"nameless";
  // The name is the suffix alone, with nothing before it.
  folder.Write(L"nameless\\.qhvx", "plain");
  // The program opens a local home page by its file name at the top of the
  // packed files: one kept in a sub-folder would start without its own files.
  fs::path viewer = folder.path() / L"viewer";
  folder.Write(L"viewer\\index.html", "<p>x</p>");
  folder.Write(L"viewer\\web\\viewer.html", "<script src=\"viewer.js\"></script>");
  const fs::path web = viewer / L"web";
  folder.Write(L"viewer\\web\\index.html", "<p>not the one at the top</p>");
  // A link inside the folder would pack whatever it leads to: the user's own
  // files, or the folder itself over and over.
  fs::path linked = folder.path() / L"linked";
  folder.Write(L"linked\\index.html", "<p>x</p>");
  test::ScratchFolder outside;
  outside.Write(L"private.txt", "the user's own");
  test::ScopedDirectoryLink link(linked / L"documents", outside.path());
  ASSERT_TRUE(link.made()) << "no directory link could be made here";
  // The runtime takes a name of the cipher suffix for an enciphered entry.
  fs::path suffixed = folder.path() / L"suffixed";
  folder.Write(L"suffixed\\data.js.qhvx", "plain");
  fs::path twice = folder.path() / L"twice";
  folder.Write(L"twice\\a.js", "enciphered");
  // Enciphering a.js would give a.js.qhvx, the very name of the plain file beside it.
  folder.Write(L"twice\\a.js.qhvx", "plain");
  // Writes a project holding only a guid and the given home page, and returns its path.
  auto home = [&](const wchar_t* json, const std::wstring& homePage) {
    return folder.Write(json, HomePageProjectJson(homePage));
  };
  // Builds the start of a refusal. For example, refused(L"viewer.html", L" a file at the top of")
  // gives: The home page "viewer.html" is not a file at the top of the application folder,
  // followed by viewer's path in quotes.
  auto refused = [&](const std::wstring& homePage, const std::wstring& where) {
    return L"The home page \"" + homePage + L"\" is not" + where + L" the application folder \"" + viewer.wstring() +
           L"\"";
  };
  struct Case {
    const char* what;
    PackRequest request;
    std::wstring message;
  };
  // Each case changes one part of a good request. Messages are matched as substrings, so only the
  // part naming the cause is given.
  const Case cases[] = {
      {"missing runtime", {folder.path() / L"none.exe", app, good, out, {}}, L"Runtime executable not found"},
      {"runtime that is no executable", {good, app, good, out, {}}, L"not a Windows executable"},
      {"runtime with headers only", {hollow, app, good, out, {}}, L"resources"},
      {"missing folder", {runtime, folder.path() / L"none", good, out, {}}, L"Application folder not found"},
      {"empty folder", {runtime, folder.path() / L"empty", good, out, {}}, L"holds no files"},
      {"missing project", {runtime, app, folder.path() / L"none.json", out, {}}, L"Project file not found"},
      {"bad JSON", {runtime, app, folder.Write(L"bad.json", "{\"project\":"), out, {}}, L"not valid JSON"},
      {"invalid UTF-8", {runtime, app, folder.Write(L"ansi.json", "{\"project\":{\"appTitle\":\"\xE9\"}}"), out, {}},
       L"not valid JSON"},
      {"no project object", {runtime, app, folder.Write(L"np.json", "{\"projects\":{}}"), out, {}},
       L"no \"project\" object"},
      {"section that is no object", {runtime, app, folder.Write(L"ns.json", "{\"project\":{\"window\":1}}"), out, {}},
       L"\"window\" is not an object"},
      {"pattern that matches nothing", {runtime, app, good, out, {L"*.htm"}}, L"matches no file: *.htm"},
      {"no GUID", {runtime, app, folder.Write(L"g0.json", ProjectJson(" ", "")), out, {L"*"}}, L"no \"guid\""},
      // Shared with other packages or leading out of the data folder.
      {"GUID leading upwards", {runtime, app, folder.Write(L"g1.json", ProjectJson("h", "..\\\\x")), out, {}},
       L"\"guid\" must be usable as one folder name: \"..\\x\""},
      {"GUID with a folder", {runtime, app, folder.Write(L"g2.json", ProjectJson("h", "a/b")), out, {}},
       L"\"guid\" must be usable as one folder name: \"a/b\""},
      {"GUID naming a device", {runtime, app, folder.Write(L"g3.json", ProjectJson("h", "CON")), out, {}},
       L"\"guid\" must be usable as one folder name: \"CON\""},
      {"entry beyond the runtime's limit", {runtime, oversized, good, out, {}},
       L"larger than the runtime reads (1 GiB): " + (oversized / L"big.bin").wstring()},
      {"archive beyond the runtime's limit", {runtime, heavy, good, out, {}},
       L"together are larger than the runtime reads (2 GiB), passed at: " + (heavy / L"c.bin").wstring()},
      {"file named only by the cipher suffix", {runtime, nameless, good, out, {}}, L"named just \".qhvx\""},
      {"missing output folder", {runtime, app, good, folder.path() / L"none\\app.exe", {}}, L"Output folder not found"},
      {"home page through a sub-folder", {runtime, viewer, home(L"h1.json", L"web/viewer.html"), out, {}},
       refused(L"web/viewer.html", L" at the top of") + L" but in \"" + web.wstring() + L"\"" +
           L", and the program opens \"viewer.html\" at the top of the packed files, where the page's relative "
           L"addresses would miss. Pack the folder \"" + web.wstring() + L"\" instead, with the home page "
           L"\"viewer.html\"."},
      {"home page through a sub-folder, backslashed", {runtime, viewer, home(L"h2.json", L"web\\viewer.html"), out, {}},
       L"Pack the folder \"" + web.wstring() + L"\" instead, with the home page \"viewer.html\"."},
      {"home page upwards", {runtime, web, home(L"h3.json", L"../index.html"), out, {}},
       L"Pack the folder \"" + viewer.wstring() + L"\" instead, with the home page \"index.html\"."},
      {"home page through a sub-folder of a long path",
       {runtime, L"\\\\?\\" + viewer.wstring(), home(L"h8.json", L"./web/viewer.html"), out, {}},
       L"Pack the folder \"\\\\?\\" + web.wstring() + L"\" instead, with the home page \"viewer.html\"."},
      {"home page named from below the top", {runtime, viewer, home(L"h4.json", L"viewer.html"), out, {}},
       refused(L"viewer.html", L" a file at the top of") +
           L", where the program opens it as \"viewer.html\". Pack the folder \"" + web.wstring() + L"\" instead."},
      {"home page elsewhere on the disk",
       {runtime, viewer, home(L"h5.json", (web / L"viewer.html").wstring()), out, {}},
       L"Pack the folder \"" + web.wstring() + L"\" instead."},
      {"home page nowhere", {runtime, viewer, home(L"h6.json", L"C:\\site\\start.html"), out, {}},
       refused(L"C:\\site\\start.html", L" a file at the top of") +
           L", where the program opens it as \"start.html\". Pack the folder that holds \"start.html\" at its top "
           L"instead."},
      {"rooted home page below the top, a namesake at the top",
       {runtime, viewer, home(L"h7.json", (web / L"index.html").wstring()), out, {}},
       refused((web / L"index.html").wstring(), L" a file at the top of") +
           L", where the program opens it as \"index.html\". Pack the folder \"" + web.wstring() + L"\" instead."},
      {"link inside the folder", {runtime, linked, good, out, {}},
       L"holds a link, which the packer does not follow: " + (linked / L"documents").wstring()},
      {"plain file with the cipher suffix", {runtime, suffixed, good, out, {}},
       L"ends in \".qhvx\", which the runtime takes for an enciphered one: " + (suffixed / L"data.js.qhvx").wstring()},
      {"plain file named as an enciphered one is stored", {runtime, twice, good, out, {L"a.js"}},
       L"ends in \".qhvx\", which the runtime takes for an enciphered one: " + (twice / L"a.js.qhvx").wstring()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // FailureOf gives the failure's text, which must contain the expected part.
    std::wstring message = FailureOf([&] { PackApplication(c.request); });
    EXPECT_NE(message.find(c.message), std::wstring::npos) << testing::PrintToString(message);
    // The packer program reports the same failure by its exit code.
    EXPECT_EQ(test::RunPacker(CommandLineOf(c.request)), std::optional<unsigned long>(1));
    // After both runs the earlier package is unchanged and the folder holds nothing else, so
    // neither path leaves a temporary output behind.
    EXPECT_EQ(ReadFileBytes(out), previous);
    EXPECT_EQ(FolderContents(out.parent_path()), std::vector<fs::path>{L"app.exe"});
  }
  // The missing folders given by the cases, such as the output folder, must not have been created
  // along the way.
  EXPECT_FALSE(fs::exists(folder.path() / L"none"));
}

// Windows gives a path written "\\?\..." back as it is written, "." and ".."
// and all, where Wine tidies it.
decltype(&GetFullPathNameW) gFullPath = nullptr;

DWORD WINAPI FullPathAsWindows(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* filePart) {
  if (wcsncmp(path, L"\\\\?\\", 4) != 0) return gFullPath(path, size, buffer, filePart);
  const size_t length = wcslen(path);
  // For example, a 20-character path with size 20 returns 21 and writes nothing.
  if (size <= length) return static_cast<DWORD>(length + 1);
  wcscpy(buffer, path);
  // filePart points just after the last backslash, at the final name.
  if (filePart) *filePart = wcsrchr(buffer, L'\\') + 1;
  return static_cast<DWORD>(length);
}

// What the program finds at the top of its files, and web addresses, pass.
TEST(PackerTest, AHomePageAtTheTopOrOnTheWebIsPacked) {
  // The hook is placed on the import of the code under test, and gFullPath receives the real
  // function it forwards to.
  test::ScopedImportPatch fullPath("kernel32.dll", "GetFullPathNameW", reinterpret_cast<void*>(&FullPathAsWindows),
                                   reinterpret_cast<void**>(&gFullPath));
  ASSERT_TRUE(fullPath.patched());
  test::ScratchFolder folder;
  fs::path runtime = test::ProgramFolder() / L"quillhaven.exe";
  fs::path app = folder.Write(L"app\\index.html", "<p>x</p>").parent_path();
  folder.Write(L"app\\web\\viewer.html", "<p>v</p>");
  const fs::path longApp = L"\\\\?\\" + app.wstring();
  // Passing cases: a name in another letter case, a query after the name, the full path of the top
  // file, a web address, no home page at all, and long-path forms where .\web\.. leads back to the
  // top.
  const struct {
    fs::path app;
    std::wstring homePage;
  } cases[] = {
      {app, L"index.html"},
      {app, L"./INDEX.html"},
      {app, L"index.html?start=1"},
      {app, (app / L"index.html").wstring()},
      {app, L"https://example.com/web/viewer.html"},
      {app, L""},
      {longApp, L"./index.html"},
      {longApp, L".\\web\\..\\index.html"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.app.wstring() + L" " + c.homePage));
    fs::path project = folder.Write(L"p" + std::to_wstring(++n) + L".json", HomePageProjectJson(c.homePage));
    fs::path out = folder.path() / (L"out" + std::to_wstring(n) + L".exe");
    // Each case writes its own project and output; "(no failure)" is what FailureOf gives when
    // PackApplication completes.
    EXPECT_EQ(FailureOf([&] { PackApplication({runtime, c.app, project, out, {}}); }), L"(no failure)");
    EXPECT_TRUE(fs::exists(out));
  }
}

// An empty file of the application is packed, and the program answers it as
// an empty file rather than as a missing one.
TEST(PackerTest, APackedProgramServesAnEmptyFile) {
  test::FakeRuntime runtime;
  test::ScratchFolder folder;
  // A freshly generated GUID gives this run a guid of its own, which the project below uses.
  test::ScopedAppUserState state(NewGuidString());
  test::TestApplication app{test::ProjectJson("Empty", state.guid()),
                            {{L"index.html", "<p>x</p>"}, {L"css/empty.css", ""}}};
  fs::path exe = test::PackTestApplication(folder.path(), L"empty.exe", app);
  // Once index.html loads, the script raises one request for the empty file and one for a file
  // never packed, then posts web.app.close so the program exits.
  test::WritePageScript(folder.path(), R"([{"match": "index.html", "steps": [
    {"raise": "WebResourceRequested", "args": {"uri": "file:///css/empty.css"}},
    {"raise": "WebResourceRequested", "args": {"uri": "file:///css/missing.css"}},
    {"post": "web.app.close"}
  ]}])");
  test::ChildProcess program(exe, {}, test::StandinProgramEnvironment(folder.path()));
  ASSERT_TRUE(program.started());
  // The program must exit with 0 within 30 seconds.
  EXPECT_EQ(program.WaitForExit(30s), std::optional<unsigned long>(0));
  std::vector<std::wstring> answers;
  for (const json::Value& line : test::RecordLines(folder.path() / L"record.jsonl", "resource"))
    answers.push_back(test::RecordMember(line, "uri") + L" " + test::RecordMember(line, "status") + L" " +
                      test::RecordMember(line, "contentType") + L" " + test::RecordMember(line, "length"));
  // The empty file answers 200 with length 0 and a content type, while the missing one answers 404
  // with none, so the two cases stay apart.
  EXPECT_EQ(answers, (std::vector<std::wstring>{L"file:///index.html 200 text/html; charset=utf-8 8",
                                                L"file:///css/empty.css 200 text/css; charset=utf-8 0",
                                                L"file:///css/missing.css 404  0"}));
}

// By default the output and the project file lie in the folder that is
// packed, and either may be named otherwise than the folder's listing names
// it: neither goes into the package, nor a temporary file that an ended save
// or pack left there (a project's holds its content password in clear), each
// of which gets a line of its own. Every package holds the application's files
// alone, run after run.
TEST(PackerTest, ThePackerLeavesItsOwnFilesOutOfThePackage) {
  const std::wstring runtime = (test::ProgramFolder() / L"quillhaven.exe").wstring();
  test::ScratchFolder scratch;
  const fs::path folder = scratch.path() / L"Packed Application";
  const std::string project = R"({"project": {"appTitle": "Demo", "guid": "{G}", "contentHash": "secret",)"
                              R"( "homePage": "index.html"}})";
  scratch.Write(L"Packed Application\\index.html", "<p>x</p>");
  scratch.Write(L"Packed Application\\sub\\page.html", "<p>y</p>");
  // The project file demo.web lies inside the folder being packed.
  scratch.Write(L"Packed Application\\demo.web", project);
  // A save that was ended, and a pack that still runs (this test's process).
  const std::vector<fs::path> temporaries = {
      scratch.Write(L"Packed Application\\demo.web.qh-4000000000-1.tmp", project),
      scratch.Write(L"Packed Application\\demo.exe.qh-" + std::to_wstring(GetCurrentProcessId()) + L"-2.tmp",
                    "half an output"),
  };
  // The drive letter, the short name and the plain path are three spellings of one folder. Each
  // case names the project or the output through one of them, and the packer must still recognise
  // its own files.
  const test::ScopedDriveLetter drive(folder);
  ASSERT_FALSE(drive.root().empty()) << "no drive letter can be made here";
  const std::wstring shortFolder = test::ShortPathName(folder);
  ASSERT_FALSE(shortFolder.empty());
  // Without 8.3 names the short spelling would equal the long one and the case would test nothing,
  // so the test stops.
  ASSERT_NE(shortFolder, folder.wstring()) << "no short names here";
  const std::wstring ordinary = folder.wstring() + L"\\";
  struct Case {
    const char* what;
    std::wstring project;
    std::wstring app;  // empty: the project's
    std::wstring out;  // empty: the project's
    const wchar_t* written;
  };
  // written is relative to folder. With no --out, the output is named after the project file as
  // spelled, so DEMO.WEB gives DEMO.exe beside it.
  const Case cases[] = {
      {"default output, the project in other letter case", ordinary + L"DEMO.WEB", L"", L"", L"DEMO.exe"},
      {"output named inside", ordinary + L"demo.web", L"", ordinary + L"sub\\out.exe", L"sub\\out.exe"},
      {"output through a drive letter that maps the folder", ordinary + L"demo.web", L"", drive.root() + L"demo.exe",
       L"demo.exe"},
      {"project and its default output through the drive letter", drive.root() + L"demo.web", folder.wstring(), L"",
       L"demo.exe"},
      {"output by its short name", ordinary + L"demo.web", L"", shortFolder + L"\\demo.exe", L"demo.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::wstring> args = {L"--runtime", runtime, L"--project", c.project};
    if (!c.app.empty()) args.insert(args.end(), {L"--app", c.app});
    if (!c.out.empty()) args.insert(args.end(), {L"--out", c.out});
    // On the second run the first run's output lies in the folder and must be left out too.
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      const std::string printed = RunPackerProgram(args, scratch.path() / L"output.txt");
      // Only the application's two files go in: never demo.web, the output or the temporaries.
      EXPECT_EQ(ArchiveNames(folder / c.written), (std::vector<std::string>{"index.html", "sub/page.html"}));
      for (const fs::path& temporary : temporaries)
        EXPECT_NE(printed.find("qhpack: left out " + WideToUtf8(temporary.wstring()) +
                               ", a temporary file of an unfinished save or pack\n"),
                  std::string::npos)
            << printed;
    }
    // Removed so that the next case starts with only the application's files and its own output.
    fs::remove(folder / c.written);
  }
}

// Paths written "\\?\C:\..." are taken as the system takes them, and the
// packer's own files are still known under them.
TEST(PackerTest, ArgumentsMayBeWrittenAsLongPaths) {
  test::ScratchFolder scratch;
  const std::wstring app = L"\\\\?\\" + scratch.str() + L"\\app";
  scratch.Write(L"app\\index.html", "<p>x</p>");
  scratch.Write(L"app\\project.json", HomePageProjectJson(L"index.html"));
  const std::vector<std::wstring> args = {
      L"--runtime", L"\\\\?\\" + (test::ProgramFolder() / L"quillhaven.exe").wstring(),
      L"--app", app, L"--project", app + L"\\project.json", L"--out", app + L"\\app.exe"};
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    RunPackerProgram(args, scratch.path() / L"output.txt");
    // Only index.html goes in: project.json and app.exe are still recognised under the long
    // spelling, on the second run too.
    EXPECT_EQ(ArchiveNames(scratch.path() / L"app" / L"app.exe"), std::vector<std::string>{"index.html"});
  }
}

// What the system answers for chosen entries of a listing, as a volume that
// keeps them so would: Wine makes no reparse point but a link of the host's,
// which tells no kind.
struct MarkedEntry {
  const wchar_t* name;
  DWORD attributes;
  DWORD reparseTag;
};
// Set for one case and cleared after it, so listings outside a case pass unchanged.
const MarkedEntry* gMarked = nullptr;
decltype(&FindFirstFileExW) gFindFirst = nullptr;
decltype(&FindNextFileW) gFindNext = nullptr;

// Only the entry with the marked name changes; with gMarked null, each entry passes as the system
// gave it.
void Mark(WIN32_FIND_DATAW& entry) {
  if (gMarked && !wcscmp(entry.cFileName, gMarked->name)) {
    entry.dwFileAttributes |= gMarked->attributes;
    entry.dwReserved0 = gMarked->reparseTag;
  }
}

HANDLE WINAPI MarkingFindFirst(LPCWSTR name, FINDEX_INFO_LEVELS level, LPVOID data, FINDEX_SEARCH_OPS search,
                               LPVOID filter, DWORD flags) {
  // The real function runs first through gFindFirst; the entry it filled is marked only when the
  // search opened.
  HANDLE find = gFindFirst(name, level, data, search, filter, flags);
  if (find != INVALID_HANDLE_VALUE) Mark(*static_cast<WIN32_FIND_DATAW*>(data));
  return find;
}

BOOL WINAPI MarkingFindNext(HANDLE find, LPWIN32_FIND_DATAW data) {
  // Forwards to the real function and marks an entry only when one was found.
  const BOOL found = gFindNext(find, data);
  if (found) Mark(*data);
  return found;
}

// Only a link is refused: a file that the system keeps compressed,
// deduplicated or in the cloud holds its own content, and is packed as it
// reads.
TEST(PackerTest, OnlyALinkAmongTheReparsePointsIsRefused) {
  test::ScopedImportPatch first("kernel32.dll", "FindFirstFileExW", reinterpret_cast<void*>(&MarkingFindFirst),
                                reinterpret_cast<void**>(&gFindFirst));
  test::ScopedImportPatch next("kernel32.dll", "FindNextFileW", reinterpret_cast<void*>(&MarkingFindNext),
                               reinterpret_cast<void**>(&gFindNext));
  ASSERT_TRUE(first.patched() && next.patched());
  constexpr DWORD kReparse = FILE_ATTRIBUTE_REPARSE_POINT, kFolder = FILE_ATTRIBUTE_DIRECTORY;
  // The cases mark an entry of the folder below. Tags the cases call links, and a reparse point
  // with tag 0, must be refused with the entry's path; the other tags must pack as read.
  const struct {
    const char* what;
    MarkedEntry entry;
    bool packed;
  } cases[] = {
      {"compressed by the file system", {L"compressed.js", FILE_ATTRIBUTE_COMPRESSED, 0}, true},
      {"compressed behind a reparse point", {L"compressed.js", kReparse, 0x80000017}, true},
      {"deduplicated", {L"deduplicated.js", kReparse, 0x80000013}, true},
      {"held in the cloud", {L"cloud.js", kReparse | FILE_ATTRIBUTE_OFFLINE, 0x9000101A}, true},
      {"a folder held in the cloud", {L"cloud", kReparse | kFolder, 0x9000601A}, true},
      {"symbolic link to a file", {L"compressed.js", kReparse, IO_REPARSE_TAG_SYMLINK}, false},
      {"symbolic link to a folder", {L"cloud", kReparse | kFolder, IO_REPARSE_TAG_SYMLINK}, false},
      {"junction or mount point", {L"cloud", kReparse | kFolder, IO_REPARSE_TAG_MOUNT_POINT}, false},
      {"reparse point that tells no kind", {L"cloud", kReparse | kFolder, 0}, false},
  };
  test::ScratchFolder folder;
  const fs::path app = folder.path() / L"app";
  const std::map<std::wstring, std::string> files = {{L"index.html", "<p>x</p>"},
                                                     {L"compressed.js", "compressed"},
                                                     {L"deduplicated.js", "deduplicated"},
                                                     {L"cloud.js", "in the cloud"},
                                                     {L"cloud/inner.js", "inner"}};
  for (const auto& [name, bytes] : files) folder.Write(L"app/" + name, bytes);
  const fs::path project = folder.Write(L"project.json", ProjectJson("h", "{G}"));
  const fs::path out = folder.path() / L"out.exe";
  const PackRequest request{test::ProgramFolder() / L"quillhaven.exe", app, project, out, {}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // gMarked points at this case's entry for the one pack only.
    gMarked = &c.entry;
    const std::wstring message = FailureOf([&] { PackApplication(request); });
    gMarked = nullptr;
    if (!c.packed) {
      EXPECT_NE(message.find(L"holds a link, which the packer does not follow: " + (app / c.entry.name).wstring()),
                std::wstring::npos)
          << testing::PrintToString(message);
      continue;
    }
    // A packed case must succeed outright; otherwise the archive check below would read an older
    // output.
    ASSERT_EQ(message, L"(no failure)");
    std::map<std::wstring, std::string> packed;
    // Names go back to wide text to compare with files; cloud/inner.js shows that the marked
    // folder's content was listed and packed.
    for (const auto& [name, entry] : ReadAppendedArchive(out)) packed[Utf8ToWide(name)] = entry.bytes;
    EXPECT_EQ(packed, files);
  }
}

// An --encrypt pattern with many stars against a long name is answered at
// once: trying every split at every star took longer the more stars there were,
// without end in sight. A "*" after a "**" picks the same files as ever.
TEST(PackerTest, PatternsWithManyStarsAreMatchedAtOnce) {
  test::ScratchFolder folder;
  // 184 characters ending .txt: a name of a's only, which no pattern ending b.txt can match. The
  // matched file lies in sub.
  const std::wstring longName = std::wstring(180, L'a') + L".txt";
  const std::wstring matched = std::wstring(20, L'a') + L"b.txt";
  folder.Write(L"app\\" + longName, "long");
  folder.Write(L"app\\sub\\" + matched, "matched");
  std::wstring inName, across;
  // inName is *a repeated twenty times and across is **a repeated twenty times; each pattern then
  // gets b.txt at its end.
  for (int i = 0; i < 20; ++i) inName += L"*a", across += L"**a";
  const fs::path out = folder.path() / L"out.exe";
  // The run must end, encipher only the file in sub, and leave the long name plain.
  RunPackerProgram({L"--runtime", (test::ProgramFolder() / L"quillhaven.exe").wstring(), L"--app",
                    (folder.path() / L"app").wstring(), L"--project",
                    folder.Write(L"p.json", ProjectJson("h", "{G}")).wstring(), L"--out", out.wstring(), L"--encrypt",
                    inName + L"*b.txt", L"--encrypt", across + L"**b.txt", L"--encrypt", L"**a*b.txt"},
                   folder.path() / L"output.txt");
  EXPECT_EQ(ArchiveNames(out),
            (std::vector<std::string>{WideToUtf8(longName), "sub/" + WideToUtf8(matched) + ".qhvx"}));
}

// A count of 0xFFFF in the end record sends readers looking for a 64-bit
// record, which the packer never writes: its archive stops one entry short.
TEST(PackerTest, AnArchiveHoldsAtMost65534Entries) {
  std::string archive;
  // Each block the writer produces is appended, so archive holds the whole ZIP in memory.
  ZipWriter writer([&](std::string_view bytes) { archive.append(bytes); });
  // Empty contents keep the 65534 entries down to headers and names.
  for (int i = 0; i < 65534; ++i) writer.Add("f" + std::to_string(i), "", 0);
  // The 65535th entry is refused as it is added, before Finish, with a message naming the cause.
  EXPECT_EQ(FailureOf([&] { writer.Add("one-too-many", "", 0); }),
            L"The application has too many files for a ZIP archive");
  writer.Finish();
  // The end record is the last 22 bytes because it carries no comment.
  const size_t end = archive.size() - 22;  // the end record, without a comment
  ASSERT_EQ(archive.substr(end, 4), "PK\x05\x06");
  // Offsets 8 and 10 hold the entry count on this disk and in total; both stop at 65534, below
  // 0xFFFF.
  EXPECT_EQ(LittleEndianAt<uint16_t>(archive, end + 8), 65534);
  EXPECT_EQ(LittleEndianAt<uint16_t>(archive, end + 10), 65534);
  // ZipArchive reads all 65534 entries back from the 16-bit counts alone.
  EXPECT_EQ(ZipArchive::Open(archive).entries().size(), 65534u);
}

// Exit codes: 0 for success, 1 for a request that fails, and 2 for a command line that cannot be
// parsed, such as no arguments or an unknown option.
TEST(PackerTest, CommandLineExitCodes) {
  test::ScratchFolder folder;
  fs::path runtime = test::ProgramFolder() / L"quillhaven.exe";
  folder.Write(L"app\\index.html", "<p>x</p>");
  fs::path project = folder.Write(L"project.json", ProjectJson("h", "{G}"));
  fs::path out = folder.path() / L"out.exe";
  std::vector<std::wstring> good = {L"--runtime", runtime.wstring(), L"--app", (folder.path() / L"app").wstring(),
                                    L"--project", project.wstring(), L"--out", out.wstring()};
  EXPECT_EQ(test::RunPacker({}), std::optional<unsigned long>(2));
  EXPECT_EQ(test::RunPacker({L"--runtime", runtime.wstring(), L"--bogus", L"x"}), std::optional<unsigned long>(2));
  std::vector<std::wstring> missingRuntime = good;
  // Index 1 is the value after --runtime and index 5 the value after --project.
  missingRuntime[1] = (folder.path() / L"none.exe").wstring();
  EXPECT_EQ(test::RunPacker(missingRuntime), std::optional<unsigned long>(1));
  std::vector<std::wstring> sharedGuid = good;
  // An empty guid is refused like the "no guid" case above.
  sharedGuid[5] = folder.Write(L"shared.json", ProjectJson("h", "")).wstring();
  EXPECT_EQ(test::RunPacker(sharedGuid), std::optional<unsigned long>(1));
  // Neither failing run leaves an output behind.
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(test::RunPacker(good), std::optional<unsigned long>(0));
  test::ResourceModule module(out);
  TProjectManager manager;
  // The package from a successful run loads, and its guid is the one the project gave.
  EXPECT_TRUE(manager.LoadProjectFromModule(module.get(), kSettingsResourceName));
  EXPECT_EQ(manager.FCurrent->FGUID, L"{G}");
}

}  // namespace
}  // namespace qh
