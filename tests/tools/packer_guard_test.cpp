#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <utility>

#include "common/pe_image.h"
#include "common/text.h"
#include "common/text_file.h"
#include "common/unique_handle.h"
#include "content/zip_archive.h"
#include "support/child_process.h"
#include "support/failure_of.h"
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

std::vector<std::string> ArchiveNames(const fs::path& exe) {
  const std::string file = ReadFileBytes(exe).value_or("");
  const std::string_view appended = std::string_view(file).substr(static_cast<size_t>(ReadPeImage(file).end));
  const ZipArchive archive = ZipArchive::Open(appended);
  std::vector<std::string> names;
  for (const ZipEntry& entry : archive.entries()) names.push_back(WideToUtf8(entry.name));
  std::sort(names.begin(), names.end());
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

// Beside the application lie another project's files and earlier packages,
// under names of every kind: each would ship a content password. They stay
// out, each named in a line, while files that merely look alike (JSON that is
// no project, text with an "=" in it, an executable that is no package) ship.
TEST(PackerGuardTest, OnlyTheApplicationIsPacked) {
  test::ScratchFolder scratch;
  const fs::path app = scratch.path() / L"app";
  const std::string package = EarlierPackage(scratch, L"old.html");
  const fs::path project = scratch.Write(L"app\\app.web", kProject);
  const std::string executable = std::string("MZ") + std::string(62, '\0') + "not a package";
  const struct {
    const wchar_t* name;
    std::string bytes;
    const wchar_t* why;  // empty: packed
  } files[] = {
      {L"index.html", "<p>x</p>", L""},
      {L"data.json", R"({"items": [1, 2], "project": "a name, not an object"})", L""},
      {L"notes.ini", "[Window]\r\nwidth=800\r\n", L""},
      {L"tool.exe", executable, L""},
      {L"app.json", kProject, L"a project file, which holds its content password"},
      {L"app - Copy.web", kProject, L"a project file, which holds its content password"},
      {L"backup\\notes.txt", "Version: 1.00\r\nAppTitle=Notes\r\nGUID={N}\r\n",
       L"a project file, which holds its content password"},
      {L"app-1.0.exe", package, L"a package, which holds its project's record"},
      {L"backup\\old.bin", package, L"a package, which holds its project's record"},
  };
  std::vector<std::string> packed;
  for (const auto& file : files) {
    scratch.Write(L"app\\" + std::wstring(file.name), file.bytes);
    if (!*file.why) packed.push_back(WideToUtf8(file.name));
  }
  std::sort(packed.begin(), packed.end());
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const PackerRun packing = RunPacker(scratch, {L"--runtime", Runtime().wstring(), L"--project", project.wstring()});
    ASSERT_EQ(packing.code, 0ul) << packing.printed;
    EXPECT_EQ(ArchiveNames(app / L"app.exe"), packed);
    for (const auto& file : files)
      if (*file.why)
        EXPECT_TRUE(Holds(packing.printed, L"qhpack: left out " + (app / file.name).wstring() + L", " + file.why))
            << packing.printed;
  }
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
