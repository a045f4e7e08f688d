#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <utility>

#include "common/pe_image.h"
#include "common/text.h"
#include "common/text_file.h"
#include "common/unique_handle.h"
#include "content/zip_archive.h"
#include "support/bytes_read.h"
#include "support/child_process.h"
#include "support/directory_link.h"
#include "support/failure_of.h"
#include "support/package_builder.h"
#include "support/packaged_app.h"
#include "support/scratch.h"
#include "tools/packer.h"

// What the packer will not ship and will not write over, run as a user runs it.
namespace qh {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path& Runtime() {
  static const fs::path runtime = test::ProgramFolder() / L"quillhaven.exe";
  return runtime;
}

constexpr const char* kProject =
    R"({"project": {"appTitle": "Demo", "guid": "{G}", "contentHash": "secret", "homePage": "index.html"}})";

// The files of the archive appended to a package, by name.
std::map<std::string, std::string> ArchiveFiles(const fs::path& exe) {
  const std::string file = ReadFileBytes(exe).value_or("");
  const std::string_view appended = std::string_view(file).substr(static_cast<size_t>(ReadPeImage(file).end));
  ZipArchive archive = ZipArchive::Open(appended);
  std::map<std::string, std::string> files;
  for (const ZipEntry& entry : archive.entries()) files[WideToUtf8(entry.name)] = archive.Read(entry);
  return files;
}

std::vector<std::string> ArchiveNames(const fs::path& exe) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : ArchiveFiles(exe)) names.push_back(name);
  return names;
}

// A package the packer made from a folder holding one page.
std::string EarlierPackage(const test::ScratchFolder& scratch, const std::wstring& page) {
  const fs::path folder = scratch.path() / L"earlier";
  scratch.Write(L"earlier\\app\\" + page, "<p>earlier</p>");
  const fs::path project = scratch.Write(L"earlier\\project.json", R"({"project": {"guid": "{E}"}})");
  PackApplication({Runtime(), folder / L"app", project, folder / L"earlier.exe", {}});
  std::string bytes = ReadFileBytes(folder / L"earlier.exe").value_or("");
  fs::remove_all(folder);
  return bytes;
}

struct PackerRun {
  std::optional<unsigned long> code;
  std::string printed;
};

PackerRun RunPacker(const test::ScratchFolder& scratch, const std::vector<std::wstring>& args) {
  const fs::path output = scratch.path() / L"printed.txt";
  PackerRun run{test::RunPacker(args, output), test::FileBytes(output)};
  fs::remove(output);
  return run;
}

bool Holds(const std::string& printed, const std::wstring& line) {
  return printed.find(WideToUtf8(line) + "\n") != std::string::npos;
}

constexpr const wchar_t* kHoldsPassword = L"a project file, which holds its content password";
constexpr const wchar_t* kHoldsRecord = L"a package, which holds its project's record";

// Beside the application lie another project's files and earlier packages,
// under names of every kind: each would ship a content password, or is the
// packing side's. They stay out, each named in a line with what it is, while
// the application's own files that merely look alike ship byte for byte: a
// line or a member of a project's name is no project.
TEST(PackerGuardTest, OnlyTheApplicationIsPacked) {
  test::ScratchFolder scratch;
  const fs::path app = scratch.path() / L"app";
  const std::string package = EarlierPackage(scratch, L"old.html");
  const fs::path project = scratch.Write(L"app\\app.web", kProject);
  const std::string executable = std::string("MZ") + std::string(62, '\0') + "not a package";
  const std::string olderProject = "Version: 1.00\r\nAppTitle=Notes\r\nGUID={N}\r\n";
  // Larger than the packer reads to tell a project: only its opening decides.
  std::string manifest = R"({"files": [)";
  while (manifest.size() <= (size_t{5} << 20))
    manifest += R"({"path": "pages/page.html", "contentHash": "9f86d081884c7d65"}, )";
  manifest += R"({}]})";
  const struct {
    const wchar_t* name;
    std::string bytes;
    const wchar_t* why;  // empty: packed
    bool heldForWriting = false;  // by another program, so the system will not load it
  } files[] = {
      {L"index.html", "<p>x</p>", L""},
      {L"data.json", R"({"items": [1, 2], "project": "a name, not an object"})", L""},
      {L"notes.ini", "[Window]\r\nwidth=800\r\n", L""},
      {L"tool.exe", executable, L""},
      {L"gallery.html", "<img\n  src=\"leaf.png\"\n  style=\"width: 64px\"\n  alt=\"A leaf\">\n", L""},
      {L"icons\\leaf.svg",
       "<svg\n  xmlns=\"http://www.w3.org/2000/svg\"\n  version=\"1.1\"\n  viewBox=\"0 0 24 24\">\n  <path\n"
       "    style=\"fill:#3a7\"\n    d=\"M2 22C2 12 12 2 22 2C22 12 12 22 2 22z\"/>\n</svg>\n",
       L""},
      {L"settings.ini", "[General]\r\nVersion=2.0\r\nTheme=dark\r\n", L""},
      {L"readme.txt", "Garden planner\r\n\r\nAuthor = A. Gardener\r\n", L""},
      {L"garden.json", R"({"project": {"name": "Garden", "tasks": ["sow", "water"]}})", L""},
      {L"notes.txt", olderProject, L""},
      {L"asset-manifest.json", manifest, L""},
      {L"app.json", kProject, kHoldsPassword},
      {L"app - Copy.web", kProject, kHoldsPassword},
      {L"blank hash.json", R"({"project": {"guid": "{B}", "contentHash": " "}})", kHoldsPassword},
      {L"saved.web",
       R"({"fileVersion": "2.0", "project": {"appTitle": "Demo", "homePage": "index.html"},)"
       R"( "fileManagement": {"files": []}})",
       L"a project file of the packing side, not of the application"},
      {L"backup\\notes.web", olderProject, L"an older text project file of the packing side"},
      {L"app-1.0.exe", package, kHoldsRecord},
      {L"backup\\old.bin", package, kHoldsRecord},
      {L"open.exe", package, kHoldsRecord, true},
  };
  std::map<std::string, std::string> packed;
  std::vector<UniqueHandle> held;
  for (const auto& file : files) {
    const fs::path path = scratch.Write(L"app\\" + std::wstring(file.name), file.bytes);
    std::string entry = WideToUtf8(file.name);
    std::replace(entry.begin(), entry.end(), '\\', '/');
    if (!*file.why) packed[entry] = file.bytes;
    if (file.heldForWriting)
      held.emplace_back(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  for (const UniqueHandle& handle : held) ASSERT_TRUE(handle) << GetLastError();
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const PackerRun packing = RunPacker(scratch, {L"--runtime", Runtime().wstring(), L"--project", project.wstring()});
    ASSERT_EQ(packing.code, 0ul) << packing.printed;
    EXPECT_EQ(ArchiveFiles(app / L"app.exe"), packed);
    for (const auto& file : files) {
      if (*file.why) {
        EXPECT_TRUE(Holds(packing.printed, L"qhpack: left out " + (app / file.name).wstring() + L", " + file.why))
            << packing.printed;
      }
    }
  }
}

// A file the packer cannot tell from a project or a package, one that may
// hold a content password, ends the pack, named, and no output is written: a
// project cut short or padded with zeros by a failed write, a project too
// large to read whole for the telling, and a package cut short within its
// resources. Each would have shipped, the system refusing to load the last.
TEST(PackerGuardTest, AFileThatCannotBeToldFromTheRecordEndsThePack) {
  test::ScratchFolder scratch;
  const fs::path app = scratch.path() / L"app";
  const fs::path project = scratch.Write(L"app\\app.web", kProject);
  scratch.Write(L"app\\index.html", "<p>x</p>");
  const std::string package = EarlierPackage(scratch, L"old.html");
  const std::optional<uint64_t> resources = ReadPeImage(package).resourceOffset;
  ASSERT_TRUE(resources);
  const std::string record(kProject);
  std::string listing = R"({"project": {"guid": "{L}", "contentHash": "listed"}, "fileManagement": {"files": [)";
  while (listing.size() <= (size_t{4} << 20))
    listing += R"({"relativePath": "pages/page.html", "enabled": true, "encrypted": false}, )";
  listing += R"({}]}})";
  constexpr const wchar_t* kDamaged =
      L"The application folder holds a damaged project file: it is not valid JSON, and holds a \"contentHash\"";
  const struct {
    const char* what;
    const wchar_t* name;
    std::string bytes;
    const wchar_t* refusal;
  } cases[] = {
      {"a project cut short", L"copy.web", record.substr(0, record.find("secret")), kDamaged},
      {"a project padded with zeros", L"backup\\app.json", record + std::string(4096, '\0'), kDamaged},
      {"a project listing many files", L"listed.web", listing,
       L"An application file is too large to be told from a project file, and holds a \"contentHash\""},
      {"a package cut short", L"app-1.0.exe", package.substr(0, static_cast<size_t>(*resources) + 20),
       L"Cannot tell whether an executable in the application folder is a package, which holds its project's "
       L"record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = scratch.Write(L"app\\" + std::wstring(c.name), c.bytes);
    const PackerRun packing = RunPacker(scratch, {L"--runtime", Runtime().wstring(), L"--project", project.wstring()});
    EXPECT_EQ(packing.code, 1ul) << packing.printed;
    EXPECT_NE(packing.printed.find(WideToUtf8(L"qhpack: error: " + std::wstring(c.refusal))), std::string::npos)
        << packing.printed;
    EXPECT_NE(packing.printed.find(WideToUtf8(file.wstring())), std::string::npos) << packing.printed;
    EXPECT_FALSE(fs::exists(app / L"app.exe"));
    fs::remove(file);
  }
}

// The count and the sizes are known from the listing: a file larger than the
// runtime reads is refused by its size before any of it is read. This one
// opens as a JSON object does, a log of JSON lines, so any look at it for a
// project would read on.
TEST(PackerGuardTest, AFileTooLargeForTheRuntimeIsRefusedBeforeItIsRead) {
  test::ScratchFolder scratch;
  const fs::path app = scratch.path() / L"app";
  scratch.Write(L"app\\index.html", "<p>x</p>");
  const fs::path project = scratch.Write(L"project.json", kProject);
  const fs::path runtime = scratch.Write(L"runtime.exe", test::SyntheticExe());
  constexpr uint64_t kLargest = uint64_t{1} << 30;
  const fs::path log = test::SparseFile(app / L"events.log", kLargest + 1);
  std::string lines;
  while (lines.size() < (size_t{64} << 10)) lines += "{\"event\": \"tick\", \"at\": 1}\n";
  {
    std::fstream head(log, std::ios::in | std::ios::out | std::ios::binary);
    head.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    ASSERT_TRUE(head.good());
  }
  const uint64_t before = test::BytesReadByThisProcess();
  const std::wstring failure =
      test::FailureOf([&] { PackApplication({runtime, app, project, scratch.path() / L"out.exe", {}}); });
  const uint64_t read = test::BytesReadByThisProcess() - before;
  EXPECT_EQ(failure, L"Application file is larger than the runtime reads (1 GiB): " + log.wstring());
  // What the pack reads besides, the runtime and the project, is a few kilobytes.
  EXPECT_LT(read, lines.size()) << "bytes read: " << read;
}

// Ctrl+C is answered while the folder is still listed: a large folder takes
// its time. The link in it would have ended the listing otherwise.
TEST(PackerGuardTest, AStopIsAnsweredWhileTheFolderIsListed) {
  test::ScratchFolder scratch;
  const fs::path app = scratch.path() / L"app";
  scratch.Write(L"app\\index.html", "<p>x</p>");
  scratch.Write(L"elsewhere\\page.html", "<p>elsewhere</p>");
  const test::ScopedDirectoryLink link(app / L"elsewhere", scratch.path() / L"elsewhere");
  ASSERT_TRUE(link.made());
  const fs::path project = scratch.Write(L"project.json", kProject);
  PackRequest request{Runtime(), app, project, scratch.path() / L"out.exe", {}};
  request.stop = [] { return true; };
  EXPECT_EQ(test::FailureOf([&] { PackApplication(request); }), L"The work was stopped");
  EXPECT_FALSE(fs::exists(scratch.path() / L"out.exe"));
}

// An existing output is replaced only when it is a package the packer made:
// the project file, the runtime, a page of the application or any other file
// is refused, named and left as it was, however the output names it.
TEST(PackerGuardTest, TheOutputReplacesOnlyAPackage) {
  test::ScratchFolder scratch;
  const fs::path app = scratch.path() / L"app";
  const fs::path project = scratch.Write(L"app\\app.web", kProject);
  scratch.Write(L"app\\index.html", "<p>x</p>");
  const fs::path runtime = scratch.path() / L"Runtime Folder" / L"quillhaven.exe";
  fs::create_directories(runtime.parent_path());
  fs::copy_file(Runtime(), runtime);
  const std::wstring runtimeShort = test::ShortPathName(runtime);
  ASSERT_FALSE(runtimeShort.empty());
  const fs::path mine = scratch.Write(L"mine\\notes.txt", "the user's own");
  const struct {
    const char* what;
    fs::path out;
    std::wstring is;
  } cases[] = {
      {"the project file, in other letter case", app / L"APP.WEB", L"the project file"},
      {"the home page", app / L"index.html", L"a file of the application folder"},
      {"the runtime, by its short name", runtimeShort, L"the runtime"},
      {"a file of the user's", mine, L"a file that is no package"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::map<std::wstring, std::string> before = test::FilesUnder(scratch.path());
    const PackerRun packing = RunPacker(scratch, {L"--runtime", runtime.wstring(), L"--project", project.wstring(),
                                                  L"--out", c.out.wstring()});
    EXPECT_EQ(packing.code, 1ul);
    EXPECT_TRUE(Holds(packing.printed, L"qhpack: error: The output " + c.out.wstring() + L" is " + c.is +
                                           L", and the packer replaces only a package it made: the file was left "
                                           L"as it is. Name another output."))
        << packing.printed;
    EXPECT_EQ(test::FilesUnder(scratch.path()), before);
  }

  const fs::path earlier = scratch.path() / L"earlier.exe";
  const std::string package = EarlierPackage(scratch, L"old.html");
  scratch.Write(L"earlier.exe", package);
  const PackerRun packing = RunPacker(
      scratch, {L"--runtime", runtime.wstring(), L"--project", project.wstring(), L"--out", earlier.wstring()});
  EXPECT_EQ(packing.code, 0ul) << packing.printed;
  EXPECT_EQ(ArchiveNames(earlier), std::vector<std::string>{"index.html"});
}

// The output is vetted before the pack, which may take minutes: a file another
// program makes under its name meanwhile stays as it is and the pack is
// refused, whether the name was free or a package had it; a package there,
// the same or another, or a name still free, takes the new package.
TEST(PackerGuardTest, TheOutputIsVettedAgainWhenItIsReplaced) {
  test::ScratchFolder scratch;
  const fs::path app = scratch.path() / L"app";
  const fs::path project = scratch.Write(L"app\\app.web", kProject);
  scratch.Write(L"app\\index.html", "<p>x</p>");
  const std::string package = EarlierPackage(scratch, L"old.html");
  const std::string other = EarlierPackage(scratch, L"other.html");
  const fs::path outFolder = scratch.path() / L"out";
  const fs::path out = outFolder / L"app.exe";
  const std::string mine = "the user's own";
  enum class Meanwhile { Nothing, Made, PutInPlace, WrittenOver, Removed, OtherPackage };
  const struct {
    const char* what;
    bool packageBefore;
    Meanwhile meanwhile;
    bool refused;
  } cases[] = {
      {"a file made where none was", false, Meanwhile::Made, true},
      {"a file put in the package's place", true, Meanwhile::PutInPlace, true},
      {"the package written over", true, Meanwhile::WrittenOver, true},
      {"nothing there, nothing made", false, Meanwhile::Nothing, false},
      {"the package left as it was", true, Meanwhile::Nothing, false},
      {"the package taken away", true, Meanwhile::Removed, false},
      {"another package put in its place", true, Meanwhile::OtherPackage, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(outFolder);
    fs::create_directories(outFolder);
    if (c.packageBefore) scratch.Write(L"out\\app.exe", package);
    bool done = false;
    // Asked first once the pack writes, long after the output was vetted.
    auto meddle = [&] {
      if (std::exchange(done, true)) return false;
      switch (c.meanwhile) {
        case Meanwhile::Nothing: break;
        case Meanwhile::Made: scratch.Write(L"out\\app.exe", mine); break;
        case Meanwhile::PutInPlace:
          fs::remove(out);
          scratch.Write(L"out\\app.exe", mine);
          break;
        case Meanwhile::WrittenOver: {
          const UniqueHandle file(CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                              nullptr, TRUNCATE_EXISTING, 0, nullptr));
          DWORD written = 0;
          EXPECT_TRUE(file && WriteFile(file.get(), mine.data(), static_cast<DWORD>(mine.size()), &written, nullptr));
          break;
        }
        case Meanwhile::Removed: fs::remove(out); break;
        case Meanwhile::OtherPackage:
          fs::remove(out);
          scratch.Write(L"out\\app.exe", other);
          break;
      }
      return false;
    };
    PackRequest request{Runtime(), app, project, out, {}};
    request.stop = meddle;
    const std::wstring failure = test::FailureOf([&] { PackApplication(request); });
    EXPECT_TRUE(done) << WideToUtf8(failure);
    const std::map<std::wstring, std::string> left = test::FilesUnder(outFolder);
    ASSERT_EQ(left.size(), 1u) << "the temporary output was left beside it";
    EXPECT_EQ(left.begin()->first, L"app.exe");
    if (c.refused) {
      EXPECT_NE(failure.find(L"the packer replaces only a package it made: the file was left as it is."),
                std::wstring::npos)
          << WideToUtf8(failure);
      EXPECT_TRUE(left.begin()->second == mine) << "the file there was written over";
    } else {
      EXPECT_EQ(failure, L"(no failure)");
      EXPECT_EQ(ArchiveNames(out), std::vector<std::string>{"index.html"});
    }
  }
}

// A relative output names the file of the current folder, as every other
// argument does: the system's search for a library looks beside the packer
// first, where a package of that name made the user's own file read as one,
// and the pack wrote over it.
TEST(PackerGuardTest, ARelativeOutputIsToldByTheFileItNames) {
  test::ScratchFolder scratch;
  const fs::path project = scratch.Write(L"app\\app.web", kProject);
  scratch.Write(L"app\\index.html", "<p>x</p>");
  const std::wstring name = L"qh-guard-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
  const test::PlantedFile besideThePacker(scratch.Write(L"package.exe", EarlierPackage(scratch, L"old.html")),
                                          test::ProgramFolder() / name);
  const fs::path mine = scratch.Write(L"here\\" + name, "the user's own");
  const test::ScopedCurrentFolder here(mine.parent_path());
  ASSERT_TRUE(here.moved());
  const PackerRun packing =
      RunPacker(scratch, {L"--runtime", Runtime().wstring(), L"--project", project.wstring(), L"--out", name});
  EXPECT_EQ(packing.code, 1ul) << packing.printed;
  EXPECT_TRUE(Holds(packing.printed, L"qhpack: error: The output " + name +
                                         L" is a file that is no package, and the packer replaces only a package it "
                                         L"made: the file was left as it is. Name another output."))
      << packing.printed;
  EXPECT_TRUE(test::FileBytes(mine) == "the user's own") << "the user's file was written over";
}

// A pack or a save that was ended before it could clean up left its temporary
// file: the next one of the same file removes it, while another file's and a
// running process's (this test's) stay.
TEST(PackerGuardTest, AnAbandonedTemporaryOfTheSameFileIsRemoved) {
  test::ScratchFolder scratch;
  const fs::path project = scratch.Write(L"app\\app.web", kProject);
  scratch.Write(L"app\\index.html", "<p>x</p>");
  const std::wstring running = std::to_wstring(GetCurrentProcessId());
  const struct {
    const char* what;
    std::vector<std::wstring> args;
    const wchar_t* removed;
    std::vector<const wchar_t*> kept;
  } cases[] = {
      {"pack",
       {L"--runtime", Runtime().wstring(), L"--project", project.wstring(), L"--out",
        (scratch.path() / L"out.exe").wstring()},
       L"out.exe.qh-4000000001-1.tmp",
       {L"other.exe.qh-4000000001-1.tmp"}},
      {"save",
       {L"--project", project.wstring(), L"--save-project", (scratch.path() / L"saved.web").wstring()},
       L"saved.web.qh-4000000000-7.tmp",
       {L"saved.json.qh-4000000000-7.tmp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring removed = c.removed;
    scratch.Write(removed, "abandoned");
    std::vector<std::wstring> kept(c.kept.begin(), c.kept.end());
    kept.push_back(removed.substr(0, removed.find(L".qh-") + 4) + running + L"-1.tmp");
    for (const std::wstring& name : kept) scratch.Write(name, "kept");
    const PackerRun run = RunPacker(scratch, c.args);
    EXPECT_EQ(run.code, 0ul) << run.printed;
    EXPECT_FALSE(fs::exists(scratch.path() / removed));
    for (const std::wstring& name : kept) EXPECT_TRUE(fs::exists(scratch.path() / name)) << WideToUtf8(name);
  }
}

// A pack or a save may name its file by its short name or by its long one:
// the temporary file that an ended pack or save left under the one name is
// removed by a later pack or save under the other, while the temporary files
// of another file, named either way, stay.
TEST(PackerGuardTest, AnAbandonedTemporaryIsKnownByTheFileItWasMadeFor) {
  test::ScratchFolder scratch;
  const fs::path project = scratch.Write(L"app\\app.web", kProject);
  scratch.Write(L"app\\index.html", "<p>x</p>");
  const fs::path out = scratch.path() / L"Packaged Program.exe";
  const fs::path saved = scratch.path() / L"Saved Project.web";
  const fs::path neighbour = scratch.Write(L"Packaged Programs.exe", "another file");
  const std::vector<std::wstring> pack = {L"--runtime", Runtime().wstring(), L"--project", project.wstring(), L"--out"};
  const std::vector<std::wstring> save = {L"--project", project.wstring(), L"--save-project"};
  auto with = [](std::vector<std::wstring> args, const std::wstring& last) {
    args.push_back(last);
    return args;
  };
  // A name so long that its temporary files' names begin with its start only.
  const std::wstring longestName = std::wstring(246, L'L') + L".exe";
  const fs::path longest = scratch.path() / longestName;
  ASSERT_EQ(RunPacker(scratch, with(pack, out.wstring())).code, 0ul);
  ASSERT_EQ(RunPacker(scratch, with(pack, longest.wstring())).code, 0ul);
  ASSERT_EQ(RunPacker(scratch, with(save, saved.wstring())).code, 0ul);
  const std::wstring outShort = test::ShortPathName(out);
  const std::wstring longestShort = test::ShortPathName(longest);
  const std::wstring savedShort = test::ShortPathName(saved);
  const std::wstring neighbourShort = fs::path(test::ShortPathName(neighbour)).filename().wstring();
  ASSERT_FALSE(outShort.empty() || longestShort.empty() || savedShort.empty() || neighbourShort.empty());
  const std::wstring cutSuffix = L".qh-4000000001-4.tmp";
  ASSERT_NE(fs::path(outShort).filename(), out.filename()) << "the output has no short name of its own";
  const std::wstring outShortName = fs::path(outShort).filename().wstring();
  const std::vector<std::wstring> others = {L"Packaged Programs.exe.qh-4000000001-1.tmp",
                                            neighbourShort + L".qh-4000000001-1.tmp"};
  const struct {
    const char* what;
    std::vector<std::wstring> args;
    std::wstring removed;
  } cases[] = {
      {"pack by the short name", with(pack, outShort), L"Packaged Program.exe.qh-4000000001-1.tmp"},
      {"pack by the long name", with(pack, out.wstring()), outShortName + L".qh-4000000001-2.tmp"},
      {"save by the short name", with(save, savedShort), L"Saved Project.web.qh-4000000000-3.tmp"},
      {"pack by the short name of a name cut in the temporary's", with(pack, longestShort),
       longestName.substr(0, 255 - cutSuffix.size()) + cutSuffix},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scratch.Write(c.removed, "abandoned");
    for (const std::wstring& name : others) scratch.Write(name, "kept");
    const PackerRun run = RunPacker(scratch, c.args);
    EXPECT_EQ(run.code, 0ul) << run.printed;
    EXPECT_FALSE(fs::exists(scratch.path() / c.removed));
    for (const std::wstring& name : others) EXPECT_TRUE(fs::exists(scratch.path() / name)) << WideToUtf8(name);
  }
}

// Ctrl+C, Ctrl+Break or a closed console during a pack stops it at its next
// step: the temporary output it was writing goes, and the earlier package
// stays as it was.
TEST(PackerGuardTest, AConsoleControlEventStopsThePackAndRemovesItsTemporary) {
  test::ScratchFolder scratch;
  const fs::path project = scratch.Write(L"app\\app.web", kProject);
  scratch.Write(L"app\\index.html", "<p>x</p>");
  // Enough that deflating it takes seconds: the event comes while it runs.
  std::string noise(size_t{96} << 20, '\0');
  std::mt19937_64 random(7);
  for (size_t at = 0; at + 8 <= noise.size(); at += 8) {
    const uint64_t value = random();
    std::memcpy(noise.data() + at, &value, 8);
  }
  scratch.Write(L"app\\noise.bin", noise);
  noise = {};
  const fs::path outFolder = scratch.path() / L"out";
  const fs::path out = outFolder / L"app.exe";
  const std::string package = EarlierPackage(scratch, L"old.html");
  scratch.Write(L"out\\app.exe", package);
  // What the console does on such an event: it runs the system's control
  // routine on a new thread of the process, which calls the process's
  // handlers. Wine passes no event from the console of a test run, so the
  // test starts the routine itself.
  const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine"));
  ASSERT_NE(routine, nullptr);

  const struct {
    const char* what;
    DWORD event;
  } cases[] = {{"Ctrl+C", CTRL_C_EVENT}, {"Ctrl+Break", CTRL_BREAK_EVENT}, {"closed console", CTRL_CLOSE_EVENT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const UniqueHandle change(FindFirstChangeNotificationW(outFolder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME));
    ASSERT_TRUE(change);
    const test::ChildProcess packer(test::ProgramFolder() / L"qhpack.exe",
                                    {L"--runtime", Runtime().wstring(), L"--project", project.wstring(), L"--out",
                                     out.wstring()});
    ASSERT_TRUE(packer.started());
    // The temporary output appears beside the output once the pack writes.
    const HANDLE waits[] = {change.get(), packer.get()};
    for (bool writing = false; !writing;) {
      ASSERT_EQ(WaitForMultipleObjects(2, waits, FALSE, 60000), WAIT_OBJECT_0)
          << "the pack ended, or wrote nothing, before it could be stopped";
      for (const auto& entry : fs::directory_iterator(outFolder)) writing |= entry.path() != out;
      FindNextChangeNotification(change.get());
    }
    const UniqueHandle control(CreateRemoteThread(packer.get(), nullptr, 0, routine,
                                                  reinterpret_cast<void*>(uintptr_t{c.event}), 0, nullptr));
    ASSERT_TRUE(control) << GetLastError();
    ASSERT_EQ(WaitForSingleObject(packer.get(), 60000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(packer.get(), &code);
    EXPECT_EQ(code, 1u);
    EXPECT_EQ(test::FilesUnder(outFolder), (std::map<std::wstring, std::string>{{L"app.exe", package}}));
  }
}

}  // namespace
}  // namespace qh
