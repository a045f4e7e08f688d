#include <windows.h>
#include <shlobj.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <optional>

#include "shell/form/namespaces/bridge_requests.h"
#include "common/co_task_string.h"
#include "common/command_line.h"
#include "common/module_path.h"
#include "common/json.h"
#include "common/text.h"
#include "startup/project_ids.h"
#include "support/app_user_state.h"
#include "support/fake_runtime.h"
#include "support/drive_letter.h"
#include "support/http_test_server.h"
#include "support/packaged_app.h"
#include "support/page_play.h"
#include "support/child_process.h"
#include "support/crafted_pictures.h"
#include "support/standin_run.h"
#include "support/pump.h"
#include "support/scratch.h"

namespace qh {
namespace {

namespace fs = std::filesystem;
using bridge::test::Escaped;
using bridge::test::Member;
using bridge::test::Raw;
using test::FileBytes;
using test::FilesUnder;

std::wstring Replace(std::wstring text, std::wstring_view from, std::wstring_view to) {
  for (size_t at = text.find(from); at != text.npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// One request the page posts and the one statement that answers it. In `reply`,
// "@" stands for the request's callbackId and "$" for the executable's folder as
// a reply escapes it; a reply ending in "..." is matched on what comes before.
// A plain command has no members and is answered on the function `reply` names.
struct Exchange {
  std::string type;
  std::vector<Member> members;
  std::wstring reply;
  bool command = false;
};

// The packaged program on the stand-in engine, in a scratch folder and started
// from another current folder, its page posting file, folder, dialog and
// download requests; what the host ran in the page is read back from the
// engine's record. The page's relative paths count from the executable's folder.
class BridgeProgramTest : public testing::Test {
protected:
  BridgeProgramTest() {
    const std::string json = test::ProjectJson("Bridge test", state_.guid());
    test::TestApplication app{
        json, {{L"index.html", "<p>home</p>"}, {L"assets/note.txt", "stored note"}, {L"assets/blob.bin", kBlob}}, {}};
    program_ = test::PackTestApplication(folder_.path() / L"package", L"program.exe", app);
  }

  fs::path ExeFolder() const { return program_.parent_path(); }

  // Plays the exchanges in order, each waiting for its reply, and expects each
  // reply; the statements the host ran in the page.
  std::vector<std::wstring> Play(const std::vector<Exchange>& exchanges, const std::string& extraSteps = {}) {
    std::string steps;
    for (size_t i = 0; i < exchanges.size(); ++i) {
      const Exchange& exchange = exchanges[i];
      if (exchange.command)
        steps += test::PostStep(exchange.type, WideToUtf8(exchange.reply.substr(0, exchange.reply.find(L'(') + 1)));
      else
        steps += test::PostStep(WideToUtf8(bridge::test::Request(exchange.type, exchange.members, Id(i).c_str())));
    }
    const std::vector<std::wstring> scripts = test::PlayPage(program_, play_.path(), steps + extraSteps);
    for (size_t i = 0; i < exchanges.size(); ++i) {
      const Exchange& exchange = exchanges[i];
      SCOPED_TRACE(exchange.type + " as " + Id(i));
      const std::wstring id = Utf8ToWide(Id(i));
      std::wstring expected = Replace(Replace(exchange.reply, L"@", id), L"$", Escaped(ExeFolder()));
      const std::wstring called =
          exchange.command ? expected.substr(0, expected.find(L'(') + 1) : L"window." + id + L"(";
      const auto reply = std::find_if(scripts.begin(), scripts.end(),
                                      [&](const std::wstring& text) { return text.find(called) != text.npos; });
      if (reply == scripts.end()) {
        ADD_FAILURE() << "no reply: " << WideToUtf8(expected);
      } else if (expected.ends_with(L"...")) {
        expected.resize(expected.size() - 3);
        EXPECT_TRUE(reply->starts_with(expected)) << WideToUtf8(*reply);
      } else {
        EXPECT_EQ(*reply, expected);
      }
    }
    return scripts;
  }

  // What the program wrote to its debug log.
  std::string Log() const { return FileBytes(play_.path() / L"program.log"); }

  static std::string Id(size_t index) { return "c" + std::to_string(index + 1); }

  static inline const std::string kBlob{"\x00\x01\xFF\xFEzip\r\n", 9};
  test::ScopedAppUserState state_{NewGuidString()};
  test::FakeRuntime runtime_;
  test::ScratchFolder folder_;  // the packaged program and what it writes beside it
  test::ScratchFolder play_;    // its data folder, page script, record and log
  test::HttpTestServer server_{{
      {"/data.txt", {200, "OK", "text/plain", "fetched"}},
      {"/three", {200, "OK", "application/octet-stream", "\x01\x02\x03"}},
      {"/cut", {200, "OK", "text/plain", "partial", test::HttpAnswer::Kind::CutBody}},
  }};
  fs::path program_;
};

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  CoTaskString path;
  if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, path.put())) || !path.get()) return L"(none)";
  return path.get();
}

// The system's temporary folder in its long form, with its final separator.
std::wstring LongTempFolder() {
  wchar_t shortPath[MAX_PATH + 1], path[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, shortPath);
  GetLongPathNameW(shortPath, path, MAX_PATH + 1);
  return path;
}

std::wstring Members(std::initializer_list<std::pair<const char*, std::wstring>> members) {
  json::Value object = json::Value::Object();
  for (const auto& [name, value] : members) object.Add(name, json::Value::String(std::wstring_view(value)));
  return Utf8ToWide(json::Write(object));
}

TEST_F(BridgeProgramTest, APackagedAppUsesEveryFileFolderDialogAndDownloadOperation) {
  ASSERT_TRUE(server_.started());
  const std::wstring progress = L"if (window.p) window.p(";
  const std::wstring batch = L"[" +
                             Members({{"url", server_.Url("/data.txt")}, {"filePath", L"work\\batch\\one.txt"}}) +
                             L"," + Members({{"filePath", L"work\\batch\\none.txt"}}) + L"," +
                             Members({{"url", server_.Url("/three")}, {"filePath", L"work\\batch\\three.bin"}}) + L"]";
  const std::wstring dataFolder = Escaped(play_.path() / L"Hollisford" / L"Brindlecart" / state_.guid());
  const std::vector<Exchange> exchanges = {
      // Local files, by paths relative to the executable's folder.
      {"web.files.writeTextFile",
       {{"filePath", L"work\\a.txt"}, {"contents", L"q\"b\\c\r\n\u00e9"}},
       L"window.@(true);"},
      {"web.files.fileExists", {{"filePath", L"work/a.txt"}}, L"window.@(true);"},
      {"web.files.readTextFile", {{"filePath", L"work\\a.txt"}}, L"window.@(\"q\\\"b\\\\c\\r\\n\u00e9\");"},
      {"web.files.fileSize", {{"filePath", L"work\\a.txt"}}, L"window.@(12);"},
      {"web.files.fileCopy",
       {{"sourceFile", L"work\\a.txt"}, {"destinationFile", L"work\\copy\\b.txt"}},
       L"window.@(true);"},
      {"web.files.fileRename",
       {{"oldFileName", L"work\\copy\\b.txt"}, {"newFileName", L"work\\copy\\B.txt"}},
       L"window.@(true);"},
      {"web.files.fileRename",
       {{"oldFileName", L"work\\copy\\B.txt"}, {"newFileName", L"work\\gone.txt"}},
       L"window.@(true);"},
      {"web.files.deleteFile", {{"filePath", L"work\\gone.txt"}}, L"window.@(true);"},
      {"web.files.writeFileAsBase64", {{"filePath", L"work\\three.bin"}, {"data", L"AQID"}}, L"window.@(true, null);"},
      {"web.files.readFileAsBase64",
       {{"filePath", L"work\\three.bin"}},
       L"if (window.@) {   window.@(\"AQID\", null); }"},
      {"web.files.fileErase", {{"fileName", L"work\\three.bin"}}, L"window.@(true);"},
      {"web.files.extractFile",
       {{"sourceFile", L"assets/note.txt"}, {"targetFile", L"work/note.txt"}},
       L"window.@({success: true});"},
      {"web.files.extractFile",
       {{"sourceFile", L"assets/blob.bin"}, {"targetFile", L"work\\blob.bin"}},
       L"window.@({success: true});"},
      // Folders.
      {"web.directory.createDir", {{"dirPath", L"work\\d\\e\\f"}}, L"window.@(true);"},
      {"web.directory.dirExists", {{"dirPath", L"work\\d\\e"}}, L"window.@(true);"},
      {"web.directory.deleteDir", {{"dirPath", L"work\\d\\e\\f"}}, L"window.@(true);"},
      {"web.directory.deleteDirRecursively", {{"dirPath", L"work\\d"}}, L"window.@(true);"},
      {"web.directory.dirExists", {{"dirPath", L"work\\d"}}, L"window.@(false);"},
      {"web.directory.getAppExeDir", {}, L"window.webDirectoryGetAppExeDirCallback(\"$\\\\\");", true},
      {"web.directory.getAppDataDir",
       {},
       L"window.webDirectoryGetAppDataDirCallback(\"" + dataFolder + L"\\\\\");",
       true},
      {"web.directory.getTempDir",
       {},
       L"window.webDirectoryGetTempDirCallback(\"" + Escaped(LongTempFolder()) + L"\");",
       true},
      {"web.directory.getUserDesktopDir",
       {},
       L"window.webDirectoryGetUserDesktopDirCallback(\"" + Escaped(KnownFolder(FOLDERID_Desktop)) + L"\\\\\");",
       true},
      {"web.directory.getUserDocumentsDir",
       {},
       L"window.webDirectoryGetUserDocumentsDirCallback(\"" + Escaped(KnownFolder(FOLDERID_Documents)) + L"\\\\\");",
       true},
      // Downloads from the local server; a time-out of 0 takes the default.
      {"web.files.downloadFromUrl",
       {{"url", server_.Url("/data.txt")}, {"filePath", L"work\\dl\\d.txt"}, Raw("timeout", L"0")},
       L"window.@({success: true, filePath: \"work\\\\dl\\\\d.txt\", size: 7, contentType: \"text/plain\"});"},
      {"web.files.fetchToBase64", {{"url", server_.Url("/three")}}, L"if (window.@) {   window.@(\"AQID\", null); }"},
      {"web.files.downloadBatch",
       {{"progressCallbackId", L"p"}, Raw("downloads", batch)},
       L"window.@([{\"success\":true,\"filePath\":\"work\\\\batch\\\\one.txt\",\"size\":7,"
       L"\"contentType\":\"text/plain\"},"
       L"{\"success\":false,\"filePath\":\"work\\\\batch\\\\none.txt\",\"error\":\"Missing url or filePath\"},"
       L"{\"success\":true,\"filePath\":\"work\\\\batch\\\\three.bin\",\"size\":3,"
       L"\"contentType\":\"application/octet-stream\"}]);"},
      // Data the page holds; the overwrite question is answered Yes, the folder picker cancelled.
      {"web.files.download",
       {{"data", L"AQID"}, {"filename", L"saved.bin"}, {"path", L"work"}},
       L"window.@({success: true, path: \"work\\\\saved.bin\"});"},
      {"web.files.download",
       {{"data", L"BAUG"}, {"filename", L"saved.bin"}, {"path", L"work"}},
       L"window.@({success: true, path: \"work\\\\saved.bin\"});"},
      {"web.files.download",
       {{"data", L"AQID"}},
       L"window.@({success: false, error: \"Download cancelled by user\"});"},
      // Dialogs, each answered the way Enter would answer it; file dialogs cancelled.
      {"web.dialogs.openFile", {{"title", L"Pick one"}}, L"window.@(\"\");"},
      {"web.dialogs.openFile", {{"title", L"Pick many"}, Raw("multiSelect", L"true")}, L"window.@('[]');"},
      {"web.dialogs.saveFile", {{"title", L"Save as"}, {"defaultExt", L"txt"}}, L"window.@(\"\");"},
      {"web.dialogs.selectFolder", {}, L"window.@(\"\");"},
      {"web.dialogs.message",
       {{"title", L"Asked"},
        {"heading", L"Go on?"},
        {"buttons", L"YesNo"},
        {"defaultButton", L"no"},
        {"checkbox", L"Remember"}},
       L"window.@(JSON.stringify({\"button\":\"no\",\"checked\":false}));"},
      {"web.dialogs.message",
       {{"title", L"Links"}, {"customButtons", L"[{\"text\":\"Ten\",\"id\":10},{\"text\":\"Next\",\"default\":true}]"}},
       L"window.@(JSON.stringify({\"button\":\"101\",\"checked\":false}));"},
      {"web.dialogs.prompt",
       {{"caption", L"Name?"}, {"value", L"a\"b\\c\r\nd"}},
       L"window.@(JSON.stringify({\"button\":\"ok\",\"value\":\"a\\\"b\\\\c\\nd\"}));"},
      {"web.dialogs.prompt",
       {{"caption", L"Rename"}, {"button", L"Rename"}, {"value", L"x"}},
       L"window.@(JSON.stringify({\"button\":\"ok\",\"value\":\"x\"}));"},
      {"web.dialogs.prompt",
       {{"caption", L"Secret"}, {"buttons", L"yesnocancel"}, Raw("password", L"true")},
       L"window.@(JSON.stringify({\"button\":\"yes\",\"value\":\"\"}));"},
      // Last, a listing of all that is left.
      {"web.directory.listFiles",
       {{"dirPath", L"work"}, {"fileMask", L"*.TXT"}, Raw("allDirs", L"true")},
       L"window.@([..."},
  };
  const std::vector<std::wstring> scripts = Play(exchanges);

  // Progress in order, counted only for the items with both members.
  const auto first =
      std::find(scripts.begin(), scripts.end(), progress + L"1, 3, {filename: \"one.txt\", success: true});");
  const auto second =
      std::find(scripts.begin(), scripts.end(), progress + L"2, 3, {filename: \"three.bin\", success: true});");
  EXPECT_LT(first, second);
  EXPECT_NE(second, scripts.end());
  EXPECT_EQ(
      std::count_if(scripts.begin(), scripts.end(), [&](const std::wstring& s) { return s.starts_with(progress); }), 2);

  const fs::path work = ExeFolder() / L"work";
  const std::map<std::wstring, std::string> files = {
      {L"a.txt", "\xEF\xBB\xBFq\"b\\c\r\n\xC3\xA9"},
      {L"note.txt", "stored note"},
      {L"blob.bin", kBlob},
      {L"dl\\d.txt", "fetched"},
      {L"batch\\one.txt", "fetched"},
      {L"batch\\three.bin", "\x01\x02\x03"},
      {L"saved.bin", "\x04\x05\x06"},
  };
  EXPECT_EQ(FilesUnder(work), files);  // and no temporary file left over
  EXPECT_TRUE(fs::is_directory(work / L"copy"));
  EXPECT_FALSE(fs::exists(work / L"d"));

  // The listing: the text files at every level, in the order the system enumerates.
  const auto listing = std::find_if(scripts.begin(), scripts.end(), [&](const std::wstring& s) {
    return s.starts_with(L"window." + Utf8ToWide(Id(exchanges.size() - 1)) + L"([");
  });
  ASSERT_NE(listing, scripts.end());
  const std::wstring arrayText = listing->substr(listing->find(L'['), listing->rfind(L']') - listing->find(L'[') + 1);
  const std::optional<json::Value> listed = json::Parse(WideToUtf8(arrayText));
  ASSERT_TRUE(listed && listed->IsArray()) << WideToUtf8(*listing);
  std::vector<std::wstring> paths;
  for (const json::Value& item : listed->Items()) paths.push_back(item.WideText());
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::wstring>{(work / L"a.txt").wstring(), (work / L"batch\\one.txt").wstring(),
                                              (work / L"dl\\d.txt").wstring(), (work / L"note.txt").wstring()}));

  // The dialogs were asked with the page's texts, in order.
  const std::string log = Log();
  size_t at = 0;
  for (const char* asked : {"MESSAGEBOX: Confirm: File already exists. Overwrite?",
                            "FOLDERDIALOG: Select Download Folder", "OPENDIALOG: Pick one", "OPENDIALOG: Pick many",
                            "SAVEDIALOG: Save as", "FOLDERDIALOG: Select Folder", "TASKDIALOG: Asked: Go on?:",
                            "TASKDIALOG: Links", "MODALFORM: Name?", "MODALFORM: Rename", "MODALFORM: Secret"}) {
    at = log.find(asked, at);
    EXPECT_NE(at, std::string::npos) << asked << "\n" << log;
    if (at == std::string::npos) break;
  }
}

// Removes a folder with the host's tool when it goes: files named as Windows
// would not name them are beyond Windows' own delete.
struct HostRemoval {
  fs::path folder;
  std::wstring host;
  ~HostRemoval() {
    if (host.empty()) return;
    test::ChildProcess rm(L"Z:\\bin\\rm", {L"-rf", host});
    test::PumpUntil([&] { return !fs::exists(folder); }, std::chrono::seconds(5));
  }
};

// The files in a folder, as the system lists them (whatever their names).
size_t CountOf(const fs::path& folder) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((folder / L"*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return 0;
  size_t count = 0;
  do count += !(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  while (FindNextFileW(find, &entry));
  FindClose(find);
  return count;
}

// Never empty: an empty path would ask about the current folder.
std::wstring ShortName(const fs::path& path) {
  const std::wstring name = test::ShortPathName(path);
  return name.empty() ? L"(no short name)" : name;
}

// Names from the disk come back to the page as the texts they are, and the
// program's folder and its data folder survive a recursive delete by any of
// their names, while an ordinary folder goes.
TEST_F(BridgeProgramTest, NamesReachThePageAsTextAndTheProgramAndItsDataStay) {
  const fs::path names = ExeFolder() / L"names";
  const std::vector<std::wstring> windowsNames = {L"it's.txt", L"line\u2028sep\u2029.txt", L"q\u00e9 \u20ac.txt"};
  for (const std::wstring& name : windowsNames) folder_.Write(L"package\\names\\" + name, "x");
  // Names a share or a removable disk may hold but Windows would not make:
  // under Wine the host's own tool makes them.
  std::vector<std::wstring> listed = windowsNames;
  const HostRemoval removal{names, test::HostName(names)};
  if (const std::wstring& host = removal.host; !host.empty()) {
    const std::vector<std::wstring> hostNames = {L"q\"]);document.title=\"owned\";x=([\"q.txt", L"lf\nname.txt",
                                                 L"cr\rname.txt"};
    std::list<test::ChildProcess> touches;  // a host program's end is not reported: watch the folder
    for (const std::wstring& name : hostNames) touches.emplace_back(L"Z:\\bin\\touch", std::vector{host + L"/" + name});
    listed.insert(listed.end(), hostNames.begin(), hostNames.end());
    ASSERT_TRUE(test::PumpUntil([&] { return CountOf(names) == listed.size(); }, std::chrono::seconds(5)));

  }
  folder_.Write(L"package\\tree\\sub\\leaf.txt", "leaf");
  const fs::path data = play_.path() / L"Hollisford" / L"Brindlecart" / state_.guid();
  fs::create_directories(data / L"storage");
  std::ofstream(data / L"storage" / L"kept.txt") << "kept";
  const std::wstring refused = L"window.@(false, \"Refusing to delete a protected folder: ...";
  const std::vector<Exchange> exchanges = {
      {"web.directory.listFiles", {{"dirPath", L"names"}}, L"window.@([..."},
      {"web.directory.deleteDirRecursively", {{"dirPath", ShortName(ExeFolder())}}, refused},
      {"web.directory.deleteDirRecursively", {{"dirPath", ExeFolder().wstring() + L"\\"}}, refused},
      {"web.directory.deleteDirRecursively", {{"dirPath", ShortName(data)}}, refused},
      {"web.directory.deleteDirRecursively", {{"dirPath", ShortName(play_.path() / L"Hollisford") + L"\\"}}, refused},
      {"web.directory.deleteDirRecursively", {{"dirPath", ShortName(ExeFolder()) + L"\\.."}}, refused},
      {"web.directory.deleteDirRecursively", {{"dirPath", L"tree"}}, L"window.@(true);"},
  };
  ASSERT_NE(ShortName(ExeFolder()), ExeFolder().wstring()) << "no short names here";
  const std::vector<std::wstring> scripts = Play(exchanges);

  // The listing's array, read as the page's script engine reads its literal
  // (its escapes are JSON's too).
  const auto listing = std::find_if(scripts.begin(), scripts.end(),
                                    [&](const std::wstring& s) { return s.starts_with(L"window.c1(["); });
  ASSERT_NE(listing, scripts.end());
  const std::wstring arrayText = listing->substr(listing->find(L'['), listing->rfind(L']') - listing->find(L'[') + 1);
  const std::optional<json::Value> parsed = json::Parse(WideToUtf8(arrayText));
  ASSERT_TRUE(parsed && parsed->IsArray()) << WideToUtf8(*listing);
  std::vector<std::wstring> paths, expected;
  for (const json::Value& item : parsed->Items()) paths.push_back(item.WideText());
  for (const std::wstring& name : listed) expected.push_back((names / name).wstring());
  std::sort(paths.begin(), paths.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(paths, expected);

  EXPECT_TRUE(fs::exists(program_));
  EXPECT_EQ(FileBytes(data / L"storage" / L"kept.txt"), "kept");
  EXPECT_FALSE(fs::exists(ExeFolder() / L"tree"));
}

// Started from a drive letter that maps its folder (as subst or a mapped network
// drive make one), the program knows its folder by that letter alone: the
// folder that really holds it is refused by its ordinary name, and not a file
// of it goes.
TEST_F(BridgeProgramTest, TheFolderThatReallyHoldsTheProgramStaysWhenItRunsFromAMappedDrive) {
  folder_.Write(L"package\\tree\\leaf.txt", "leaf");
  const fs::path package = ExeFolder();
  const test::ScopedDriveLetter drive(package);
  ASSERT_FALSE(drive.root().empty()) << "no drive letter can be made here";
  program_ = fs::path(drive.root()) / program_.filename();
  std::map<std::wstring, std::string> kept = FilesUnder(folder_.path());
  kept.erase(L"package\\tree\\leaf.txt");
  Play({
      {"web.directory.deleteDirRecursively",
       {{"dirPath", folder_.str()}},
       L"window.@(false, \"Refusing to delete a protected folder: " + Escaped(folder_.path()) + L"\");"},
      {"web.directory.deleteDirRecursively",
       {{"dirPath", package.wstring()}},
       L"window.@(false, \"Refusing to delete a protected folder: " + Escaped(package) + L"\");"},
      {"web.directory.deleteDirRecursively", {{"dirPath", L"tree"}}, L"window.@(true);"},
  });
  EXPECT_EQ(FilesUnder(folder_.path()), kept);
}

// Requests the host refuses: each gets its operation's failure reply, and the
// disk beside the program is as it was, file for file and byte for byte.
TEST_F(BridgeProgramTest, BadRequestsGetTheirFailureReplyAndLeaveTheDiskAsItWas) {
  ASSERT_TRUE(server_.started());
  const fs::path work = ExeFolder() / L"work";
  folder_.Write(L"package\\work\\keep.txt", "keep");
  folder_.Write(L"package\\work\\sub\\inner.txt", "inner");
  // A read-only source: its copy that cannot take a folder's place must still go.
  struct ReadOnly {
    fs::path path;
    ~ReadOnly() { SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL); }
  } readOnly{folder_.Write(L"package\\work\\read-only.txt", "kept")};
  ASSERT_TRUE(SetFileAttributesW(readOnly.path.c_str(), FILE_ATTRIBUTE_READONLY));
  const std::map<std::wstring, std::string> before = FilesUnder(folder_.path());
  const std::wstring missing = L"false, \"Missing required parameters\"";
  const std::wstring oneBad =
      L"[" + Members({{"url", server_.Url("/data.txt")}, {"filePath", L"work\\b.txt"}}) + L",7]";
  const std::vector<Exchange> exchanges = {
      // Devices, streams and device prefixes, wherever they stand.
      {"web.files.writeTextFile",
       {{"filePath", L"NUL"}, {"contents", L"x"}},
       L"window.@(false, \"Path not allowed: NUL\");"},
      {"web.files.writeTextFile",
       {{"filePath", L"C:\\x\\CON.txt"}, {"contents", L"x"}},
       L"window.@(false, \"Path not allowed: C:\\\\x\\\\CON.txt\");"},
      {"web.files.writeTextFile",
       {{"filePath", L"\\\\.\\x"}, {"contents", L"x"}},
       L"window.@(false, \"Path not allowed: \\\\\\\\.\\\\x\");"},
      {"web.files.writeTextFile",
       {{"filePath", L"work\\keep.txt:hidden"}, {"contents", L"x"}},
       L"window.@(false, \"Path not allowed: work\\\\keep.txt:hidden\");"},
      {"web.files.fileErase",
       {{"fileName", L"work\\AUX.log"}},
       L"window.@(false, \"Path not allowed: work\\\\AUX.log\");"},
      {"web.files.readFileAsBase64", {{"filePath", L"LPT1"}}, L"window.@(null, \"Path not allowed: LPT1\");"},
      {"web.files.extractFile",
       {{"sourceFile", L"assets/note.txt"}, {"targetFile", L"work\\com1.txt"}},
       L"window.@({success: false, error: \"Path not allowed: work\\\\com1.txt\"});"},
      {"web.directory.createDir",
       {{"dirPath", L"work\\CON\\x"}},
       L"window.@(false, \"Path not allowed: work\\\\CON\\\\x\");"},
      {"web.files.downloadFromUrl",
       {{"url", server_.Url("/data.txt")}, {"filePath", L"work\\PRN"}},
       L"window.@({success: false, error: \"Path not allowed: work\\\\PRN\"});"},
      {"web.files.download",
       {{"data", L"AQID"}, {"path", L"work"}, {"filename", L"CON"}},
       L"window.@({success: false, error: \"Path not allowed: work\\\\CON\"});"},
      {"web.files.writeTextFile",
       {{"filePath", L"\\\\host\\pipe\\x"}, {"contents", L"x"}},
       L"window.@(false, \"Path not allowed: \\\\\\\\host\\\\pipe\\\\x\");"},
      {"web.files.writeTextFile",
       {{"filePath", L"\\\\;LanmanRedirector\\host\\pipe\\x"}, {"contents", L"x"}},
       L"window.@(false, \"Path not allowed: \\\\\\\\;LanmanRedirector\\\\host\\\\pipe\\\\x\");"},
      // A download's name is a file name, never a way out of its folder.
      {"web.files.download",
       {{"data", L"AQID"}, {"path", L"work\\sub"}, {"filename", L"..\\escaped.bin"}},
       L"window.@({success: false, error: \"Invalid filename: ..\\\\escaped.bin (a file name without folder or "
       L"drive)\"});"},
      {"web.files.download",
       {{"data", L"AQID"}, {"path", L"work"}, {"filename", L"C:escaped.bin"}},
       L"window.@({success: false, error: \"Invalid filename: C:escaped.bin (a file name without folder or "
       L"drive)\"});"},
      // Missing and wrongly typed members.
      {"web.files.writeTextFile", {{"contents", L"x"}}, L"window.@(" + missing + L");"},
      {"web.files.writeTextFile",
       {{"filePath", L"work\\keep.txt"}, Raw("contents", L"{\"a\":1}")},
       L"window.@(false, \"The member \\\"contents\\\" is not a text\");"},
      {"web.files.fileCopy", {{"sourceFile", L"work\\keep.txt"}}, L"window.@(" + missing + L");"},
      {"web.directory.dirExists", {}, L"window.@(" + missing + L");"},
      {"web.directory.listFiles",
       {{"dirPath", L"work"}, {"allDirs", L"yes"}},
       L"window.@([], \"The member \\\"allDirs\\\" is not a Boolean\");"},
      {"web.files.fetchToBase64", {}, L"window.@(null, \"Missing required parameters\");"},
      {"web.files.writeFileAsBase64",
       {{"filePath", L"work\\keep.txt"}, {"data", L"A!"}},
       L"window.@(false, \"The data is no valid Base64 text\");"},
      {"web.files.download",
       {{"data", L"!!"}, {"path", L"work"}},
       L"window.@({success: false, error: \"Invalid base64 data: the text is no valid Base64\"});"},
      {"web.files.downloadBatch",
       {Raw("downloads", oneBad)},
       L"window.@([{success: false, error: \"An element of \\\"downloads\\\" is not an object\"}]);"},
      {"web.files.downloadBatch",
       {{"downloads", L"work\\b.txt"}},
       L"window.@([{success: false, error: \"The member \\\"downloads\\\" is not an array\"}]);"},
      {"web.dialogs.message",
       {{"customButtons", L"not JSON"}},
       L"window.@(JSON.stringify({\"button\":\"cancel\",\"checked\":false,\"error\":\"customButtons is not a JSON "
       L"array\"}));"},
      {"web.dialogs.prompt",
       {Raw("password", L"[]")},
       L"window.@(JSON.stringify({\"button\":\"cancel\",\"value\":\"\",\"error\":\"The member \\\"password\\\" is not "
       L"a "
       L"Boolean\"}));"},
      {"web.dialogs.openFile", {{"multiSelect", L"maybe"}}, L"window.@(\"\");"},
      // Missing sources, relative escapes, and what is there already.
      {"web.files.readTextFile",
       {{"filePath", L"..\\..\\missing.txt"}},
       L"window.@(\"\", \"File not found: ..\\\\..\\\\missing.txt\");"},
      {"web.files.deleteFile",
       {{"filePath", L"work\\sub\\..\\gone.txt"}},
       L"window.@(false, \"File not found: $\\\\work\\\\gone.txt\");"},
      {"web.files.fileSize",
       {{"filePath", L"work\\gone.txt"}},
       L"window.@(-1, \"File not found: $\\\\work\\\\gone.txt\");"},
      {"web.files.fileCopy",
       {{"sourceFile", L"work\\gone.txt"}, {"destinationFile", L"work\\new.txt"}},
       L"window.@(false, \"Source file not found: $\\\\work\\\\gone.txt\");"},
      {"web.files.fileCopy",
       {{"sourceFile", L"work\\keep.txt"}, {"destinationFile", L"WORK\\KEEP.TXT"}},
       L"window.@(false, \"Source and destination are the same file\");"},
      {"web.files.fileCopy",
       {{"sourceFile", L"work\\read-only.txt"}, {"destinationFile", L"work\\sub"}},
       L"window.@(false, \"Cannot replace file: $\\\\work\\\\sub..."},
      {"web.files.fileRename",
       {{"oldFileName", L"work\\keep.txt"}, {"newFileName", L"work\\sub\\inner.txt"}},
       L"window.@(false, \"Cannot rename $\\\\work\\\\keep.txt..."},
      {"web.files.extractFile",
       {{"sourceFile", L"assets/none.txt"}, {"targetFile", L"work\\none.txt"}},
       L"window.@({success: false, error: \"File not found in VFS: assets/none.txt\"});"},
      {"web.directory.createDir", {{"dirPath", L"work\\sub"}}, L"window.@(false, \"Directory already exists\");"},
      {"web.directory.deleteDir",
       {{"dirPath", L"work\\sub"}},
       L"window.@(false, \"Directory is not empty - contains files\");"},
      {"web.directory.deleteDir", {{"dirPath", L"work\\gone"}}, L"window.@(false, \"Directory does not exist\");"},
      {"web.directory.deleteDirRecursively",
       {{"dirPath", L".."}},
       L"window.@(false, \"Refusing to delete a protected folder: " + Escaped(folder_.path()) + L"\");"},
      {"web.directory.deleteDirRecursively",
       {{"dirPath", L"work\\.."}},
       L"window.@(false, \"Refusing to delete a protected folder: $\");"},
      {"web.directory.listFiles",
       {{"dirPath", L"work"}, {"fileMask", L"..\\*"}},
       L"window.@([], \"Invalid file mask: ..\\\\*\");"},
      {"web.directory.listFiles", {{"dirPath", L"work\\gone"}}, L"window.@([], \"Directory does not exist\");"},
      // Transfers that fail keep the file they would have replaced.
      {"web.files.downloadFromUrl",
       {{"url", server_.Url("/data.txt")}, {"filePath", L"work\\keep.txt"}},
       L"window.@({success: false, error: \"File already exists\"});"},
      {"web.files.downloadFromUrl",
       {{"url", server_.Url("/missing")}, {"filePath", L"work\\keep.txt"}, Raw("overwrite", L"true")},
       L"window.@({success: false, error: \"HTTP 404: Not Found\"});"},
      {"web.files.downloadFromUrl",
       {{"url", server_.Url("/cut")}, {"filePath", L"work\\keep.txt"}, Raw("overwrite", L"true")},
       L"window.@({success: false, error: \"The transfer broke off..."},
      {"web.files.downloadFromUrl",
       {{"url", L"ftp://127.0.0.1/x"}, {"filePath", L"work\\ftp\\x.txt"}},
       L"window.@({success: false, error: \"Only http and https addresses can be fetched: ftp://127.0.0.1/x\"});"},
  };
  // A request without a callbackId does nothing and gets no reply.
  const std::string silent = test::PostStep(WideToUtf8(bridge::test::Request(
      "web.files.writeTextFile", {{"filePath", L"work\\quiet.txt"}, {"contents", L"x"}}, nullptr)));
  const std::vector<std::wstring> scripts = Play(exchanges, silent);

  EXPECT_EQ(FilesUnder(folder_.path()), before);
  EXPECT_EQ(server_.requests(), (std::vector<std::string>{"/missing", "/cut"}));
  for (const std::wstring& script : scripts) EXPECT_EQ(script.find(L"quiet"), std::wstring::npos) << WideToUtf8(script);
}

// Run as the page's command: writes the number of bytes the variable names to
// its standard error (its standard output, with the test program's own lines,
// goes nowhere).
constexpr const wchar_t* kWriteCountVariable = L"QH_PROGRAM_WRITE_COUNT";

TEST(ProgramCommandHelper, DISABLED_WritesBytes) {
  test::WriteBytesToStandardError(kWriteCountVariable);
}

// What a page pulls into its memory is limited: a fetch or a file read over
// 64 MiB, announced or not, variables and style files among them, gets only the
// error that names the limit; a command's output is kept up to 16 MiB and the
// reply says it was cut.
TEST_F(BridgeProgramTest, WhatAPagePullsInIsLimited) {
  test::HttpAnswer announced{200, "OK", "application/octet-stream", ""};
  announced.madeBodySize = (64u << 20) + 1;
  test::HttpAnswer unannounced = announced;
  unannounced.kind = test::HttpAnswer::Kind::Unannounced;
  test::HttpTestServer server{{{"/announced", announced}, {"/unannounced", unannounced}}};
  ASSERT_TRUE(server.started());
  test::ScopedEnvironment count(kWriteCountVariable, std::to_wstring((16u << 20) + 1).c_str());
  const std::wstring command = QuoteCommandLineArgument(RunningExecutablePath()) +
                               L" --gtest_also_run_disabled_tests --gtest_filter=ProgramCommandHelper.* >nul";
  const std::wstring tooLarge = L"if (window.@) {   window.@(null, \"The answer is larger than the limit of 64 MiB\"); }";
  const uint64_t overTheLimit = (64u << 20) + 1;
  test::SparseFile(ExeFolder() / L"large.bin", overTheLimit);
  test::SparseFile(play_.path() / L"Hollisford" / L"Brindlecart" / state_.guid() / L"storage" / L"large.txt",
                   overTheLimit);
  const std::wstring fileTooLarge = L"\"The file is larger than the limit of 64 MiB\");";
  std::ofstream(ExeFolder() / L"small.vars", std::ios::binary) << "# variables\r\nkept=yes\r\n";
  const std::vector<std::wstring> scripts = Play({
      {"web.files.fetchToBase64", {{"url", server.Url("/announced")}}, tooLarge},
      {"web.files.fetchToBase64", {{"url", server.Url("/unannounced")}}, tooLarge},
      {"web.shell.command", {{"command", command}}, L"window.@(\"xxxx..."},
      {"web.files.readTextFile", {{"filePath", L"large.bin"}}, L"window.@(\"\", " + fileTooLarge},
      {"web.files.readFileAsBase64", {{"filePath", L"large.bin"}}, L"window.@(null, " + fileTooLarge},
      {"web.storage.readFile", {{"name", L"large.txt"}}, L"window.@(null, " + fileTooLarge},
      {"web.variables.loadVariables", {{"fileName", L"large.bin"}}, L"window.@(false, " + fileTooLarge},
      {"web.styles.loadStyleFromFile", {{"filePath", L"large.bin"}}, L"window.@(false);"},
      {"web.variables.loadVariables", {{"fileName", L"small.vars"}}, L"window.@(true, \"1 variables loaded\");"},
      {"web.variables.getVar", {{"varName", L"kept"}}, L"window.@(\"yes\");"},
  });
  // A style's refusal is a bare false; the log says why.
  EXPECT_NE(Log().find("Style file not loaded: The file is larger than the limit of 64 MiB"), std::string::npos);
  const auto reply = std::find_if(scripts.begin(), scripts.end(),
                                  [](const std::wstring& text) { return text.starts_with(L"window.c3("); });
  ASSERT_NE(reply, scripts.end());
  const std::wstring end = L"\\r\\n[Output cut at 16 MiB]\", null);";
  EXPECT_EQ(reply->size(), std::wstring(L"window.c3(\"").size() + (16u << 20) + end.size());
  EXPECT_TRUE(reply->ends_with(end)) << WideToUtf8(reply->substr(reply->size() - 100));
}

// The store is at most 64 MiB, mark and all: a set that would pass that is
// refused with the reason and the store stays as it was; the window goes on
// answering, and once the page makes room a set is taken again.
TEST_F(BridgeProgramTest, TheStoreKeepsWithinItsLimit) {
  const fs::path store = play_.path() / L"Hollisford" / L"Brindlecart" / state_.guid() / L"storage" / L"storage.json";
  fs::create_directories(store.parent_path());
  // The mark and {"big":"xx…"}, 7 bytes short of the limit.
  const uint64_t size = (64u << 20) - 7;
  std::ofstream(store, std::ios::binary) << "\xEF\xBB\xBF{\"big\":\"" << std::string(size - 13, 'x') << "\"}";
  Play({
      {"web.storage.set", {{"key", L"a"}, {"value", L"v"}}, L"window.@(false, \"The store would pass its limit of 64 MiB\");"},
      {"web.storage.keys", {}, L"window.@([\"big\"]);"},
      {"web.storage.remove", {{"key", L"big"}}, L"window.@(true);"},
      {"web.storage.set", {{"key", L"a"}, {"value", L"v"}}, L"window.@(true, \"\");"},
  });
  EXPECT_EQ(FileBytes(store), "\xEF\xBB\xBF{\"a\":\"v\"}");
}

// The room for more menu items a refusal names.
size_t MenuRoomIn(const std::vector<std::wstring>& scripts, const std::wstring& callbackId) {
  const std::wstring start = L"window." + callbackId + L"(false, \"The menus have room for ";
  for (const std::wstring& text : scripts)
    if (text.starts_with(start)) return std::stoul(text.substr(start.size()));
  ADD_FAILURE() << "no refusal for " << WideToUtf8(callbackId);
  return 0;
}

// Every menu item takes one of the window's command ids, separators too. A
// request for more items than there are free ids is refused and the window goes
// on answering; an update row of a separator it has added already adds nothing
// again (the room that a refused update names shows what the rows took).
TEST_F(BridgeProgramTest, MenusStayWithinTheWindowsCommandIds) {
  auto separators = [](int count, bool withIds) {
    std::wstring items = L"[";
    for (int i = 0; i < count; ++i)
      items += (i ? L"," : L"") + (withIds ? L"{\"id\":" + std::to_wstring(1000 + i) + L",\"caption\":\"-\"}"
                                           : std::wstring(L"{\"separator\":true}"));
    return items + L"]";
  };
  const std::wstring tooMany = L"window.@(false, \"The menus have room for ...";
  const Exchange separatorRow{
      "web.appMenu.updateMenu", {{"items", L"[{\"id\":7,\"separator\":true}]"}},
      L"window.@(true, \"Menu updated successfully\");"};
  const std::vector<std::wstring> scripts = Play({
      {"web.appMenu.createMenu", {{"items", separators(60000, false)}}, tooMany},
      {"web.appMenu.updateMenu", {{"items", separators(60000, true)}}, tooMany},
      separatorRow,
      separatorRow,
      separatorRow,
      {"web.appMenu.updateMenu", {{"items", separators(60000, true)}}, tooMany},
      {"web.appMenu.createMenu", {{"items", L"[{\"id\":5,\"caption\":\"Go\"}]"}},
       L"window.@(true, \"Menu created successfully\");"},
  });
  for (const std::wstring& text : scripts)
    if (text.starts_with(L"window.c1(")) EXPECT_TRUE(text.ends_with(L"the request needs 60000\");")) << WideToUtf8(text);
  const size_t room = MenuRoomIn(scripts, L"c2");
  EXPECT_GT(room, 50000u);
  EXPECT_EQ(MenuRoomIn(scripts, L"c6"), room - 1);
}

// A menu of pictures: 2,000 items name pictures of the program's folder under
// several spellings, one of them no picture at all (4 MiB that each item read
// and refused again), beside one of the package. The menu is built, and a
// later request that names them again is answered too.
TEST_F(BridgeProgramTest, AMenuOfPicturesIsBuiltReadingEachFileOnce) {
  std::ofstream(ExeFolder() / L"icon.png", std::ios::binary) << std::string(4 << 20, 'x');
  std::ofstream(ExeFolder() / L"dot.gif", std::ios::binary)
      << std::string("GIF89a\1\0\1\0\x80\0\0\0\0\0\xFF\xFF\xFF\x2C\0\0\0\0\1\0\1\0\0\x02\x02\x4C\x01\0;", 35);
  const wchar_t* spellings[] = {L"icon.png", L"ICON.png", L"icon.png.", L"dot.gif", L"DOT.GIF", L"dot.gif.",
                                L"/assets/blob.bin"};
  std::wstring items = L"[";
  for (int i = 0; i < 2000; ++i)
    items += (i ? L"," : L"") + std::wstring(L"{\"id\":") + std::to_wstring(i + 1) + L",\"caption\":\"Item\",\"image\":\"" +
             spellings[i % std::size(spellings)] + L"\"}";
  items += L"]";
  Play({
      {"web.appMenu.createMenu", {{"items", items}}, L"window.@(true, \"Menu created successfully\");"},
      {"web.trayMenu.createMenu", {{"items", items}}, L"window.@(true, \"Tray menu created successfully\");"},
      {"web.appMenu.updateMenu", {{"items", L"[{\"id\":1,\"image\":\"Dot.gif\"},{\"id\":2,\"image\":\"icon.PNG\"}]"}},
       L"window.@(true, \"Menu updated successfully\");"},
  });
}

// A menu naming a GIF of 1.8 MB in the program's folder whose 40 frames each
// declare 8192 x 8192 pixels of one colour on a screen of one pixel: the
// platform's decoder went through every frame whole, and the program held
// 2.5 GB for 17 seconds before it answered. The picture is refused before it
// is decoded: the menu is made without it, and the most memory the program has
// held (some 45 MB) stays far below what the frames declare.
TEST_F(BridgeProgramTest, AMenuNamingAGifOfLargeFramesAnswersWithoutDecodingThem) {
  std::string gif = test::GifScreen(1, 1);
  for (int frame = 0; frame < 40; ++frame) gif += test::GifWhiteFrame(8192, 8192);
  std::ofstream(ExeFolder() / L"frames.gif", std::ios::binary) << gif + ";";
  const std::string request = test::RequestText(
      "web.appMenu.createMenu", "m1", {{"items", L"[{\"id\":1,\"caption\":\"Frames\",\"image\":\"frames.gif\"}]"}});
  test::WritePageScript(play_.path(), test::PageScript({test::PageEntry("index.html", test::PostStep(request))}));
  const fs::path record = play_.path() / L"record.jsonl";
  test::ChildProcess child(program_, {}, test::StandinProgramEnvironment(play_.path()));
  ASSERT_TRUE(child.started());
  EXPECT_TRUE(test::PumpUntil([&] {
    return test::HasScript(test::RecordScripts(record), L"window.m1(true, \"Menu created successfully\");");
  }, std::chrono::seconds(60)));
  PROCESS_MEMORY_COUNTERS memory{sizeof(memory)};
  ASSERT_TRUE(GetProcessMemoryInfo(child.get(), &memory, sizeof(memory)));
  EXPECT_LT(memory.PeakWorkingSetSize, size_t{256} << 20) << "the most the program held";
  HWND main = test::MainWindowOf(program_);
  ASSERT_NE(main, nullptr);
  PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(child.WaitForExit(std::chrono::seconds(30)), std::optional<unsigned long>(0));
}

}  // namespace
}  // namespace qh
