// window.web.directory: well-known folders and folder operations.
#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <vector>

#include "bridge/folder_tree.h"
#include "shell/form/namespaces/namespace_files.h"
#include "bridge/path_resolution.h"
#include "bridge/protected_folders.h"
#include "common/co_task_string.h"
#include "common/failure.h"
#include "common/path_text.h"
#include "common/system_error.h"
#include "common/text.h"
#include "shell/form/main_form_globals.h"
#include "shell/form/namespaces/worker_reply.h"
#include "startup/data_folder.h"

namespace qh::bridge {
namespace {

std::wstring WithSeparator(std::wstring folder) {
  if (folder.empty() || folder.back() != L'\\') folder += L'\\';
  return folder;
}

// --- The folder queries: plain commands answered on fixed page functions. ---

// A folder the shell does not know is no folder: null, never a bare "\" that
// the page would take for the drive's root.
std::wstring ShellFolder(REFKNOWNFOLDERID id) {
  // SHGetKnownFolderPath allocates the path with the COM task allocator, and CoTaskString holds it
  // for the call.
  CoTaskString path;
  if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, path.put())) || !path.get() || !*path.get())
    throw Failure(L"The shell reports no such folder");
  return WithSeparator(path.get());
}

std::wstring TempFolder() {
  wchar_t shortPath[MAX_PATH + 1];
  // GetTempPathW returns the length without the NUL, or the size it needs when the buffer is too
  // small. A length over MAX_PATH therefore means the path did not fit.
  const DWORD length = GetTempPathW(MAX_PATH + 1, shortPath);
  if (length == 0 || length > MAX_PATH) throw Failure(L"No temporary folder");
  // The short form may hold 8.3 names, which GetLongPathNameW expands. 32768 characters covers the
  // longest extended-length path.
  std::wstring full(32768, L'\0');
  const DWORD longLength = GetLongPathNameW(shortPath, full.data(), static_cast<DWORD>(full.size()));
  // A failed or oversized expansion keeps the short form rather than failing.
  if (longLength == 0 || longLength >= full.size()) return WithSeparator(shortPath);
  full.resize(longLength);
  return WithSeparator(full);
}

// Each folder query answers on its own fixed page function, with null when the lookup throws. The
// page's queue turns that null into a rejection.
void ReplyFolder(BridgeCall& call, std::wstring_view function, std::wstring (*find)()) {
  try {
    call.ReplyTo(function, Quoted(find()));
  } catch (const std::exception&) {
    call.ReplyTo(function, L"null");
  }
}

void GetUserDesktopDir(BridgeCall& call) {
  ReplyFolder(call, L"webDirectoryGetUserDesktopDirCallback", [] { return ShellFolder(FOLDERID_Desktop); });
}
void GetAppExeDir(BridgeCall& call) { ReplyFolder(call, L"webDirectoryGetAppExeDirCallback", GetExeFolder); }
void GetAppDataDir(BridgeCall& call) {
  ReplyFolder(call, L"webDirectoryGetAppDataDirCallback", [] {
    if (AppDataFolder.empty()) throw Failure(L"No data folder");
    return WithSeparator(AppDataFolder);
  });
}
void GetUserDocumentsDir(BridgeCall& call) {
  ReplyFolder(call, L"webDirectoryGetUserDocumentsDirCallback", [] { return ShellFolder(FOLDERID_Documents); });
}
void GetTempDir(BridgeCall& call) { ReplyFolder(call, L"webDirectoryGetTempDirCallback", TempFolder); }

// --- The JSON operations. ---

std::wstring RequiredFolder(BridgeCall& call) {
  // An absent or empty dirPath fails before any resolving, with the shared missing-parameters
  // text.
  const std::wstring path = call.Text("dirPath");
  if (path.empty()) throw Failure(std::wstring(kMissingRequiredParameters));
  return ResolveBridgePath(path);
}

void HandleDirectoryDirExists(BridgeCall& call) {
  call.Reply(DirectoryExists(RequiredFolder(call)) ? L"true" : L"false");
}

void HandleDirectoryDeleteDir(BridgeCall& call) {
  const std::wstring folder = RequiredFolder(call);
  if (!DirectoryExists(folder)) return call.ReplyFailure(L"Directory does not exist");
  FolderContents contents;
  try {
    contents = ContentsOf(folder);
  } catch (const Failure& failure) {
    // A folder whose contents cannot be read is not removed.
    return call.ReplyFailure(L"Cannot verify directory contents: " + failure.message());
  }
  if (contents.files) return call.ReplyFailure(L"Directory is not empty - contains files");
  if (contents.folders) return call.ReplyFailure(L"Directory is not empty - contains subdirectories");
  // RemoveDirectoryW removes only an empty folder, so an entry that appeared after the check makes
  // this answer false.
  call.Reply(RemoveDirectoryW(folder.c_str()) ? L"true" : L"false");
}

std::wstring ProtectedFolderRefusal(const std::wstring& folder) {
  return L"Refusing to delete a protected folder: " + folder;
}

void HandleDirectoryDeleteDirRecursively(BridgeCall& call) {
  const std::wstring folder = RequiredFolder(call);
  if (!DirectoryExists(folder)) return call.ReplyFailure(L"Directory does not exist");
  // Asked before anything goes: the program, its data and whole drives stay.
  std::vector<std::wstring> kept = {GetExeFolder(), AppDataFolder};
  if (IsProtectedFolder(folder, kept)) return call.ReplyFailure(ProtectedFolderRefusal(folder));
  // A tree can be large: searching it for the kept folders under other names,
  // and then deleting it, runs on a worker, and a close stops it between entries.
  AnswerFromWorker(call, [folder, kept = std::move(kept)](const PagePoster&, const WorkCancel& cancel) -> WorkerAnswer {
    const StopCheck stop = [&cancel] { return cancel.Cancelled(); };
    if (TreeHoldsKeptFolder(folder, kept, stop)) throw Failure(ProtectedFolderRefusal(folder));
    DeleteFolderTree(folder, stop);
    return [](BridgeCall& later) { later.Reply(L"true"); };
  });
}

void HandleDirectoryCreateDir(BridgeCall& call) {
  const std::wstring folder = RequiredFolder(call);
  if (DirectoryExists(folder)) return call.ReplyFailure(L"Directory already exists");
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // create_directories may report an error while the folder still exists, for instance when it was
  // made meanwhile. Only an error that leaves no folder fails.
  if (error && !DirectoryExists(folder)) throw Failure(Utf8ToWide(error.message()));
  call.Reply(DirectoryExists(folder) ? L"true" : L"false");
}

void HandleDirectoryListFiles(BridgeCall& call) {
  const std::wstring folder = RequiredFolder(call);
  const std::wstring mask = call.Text("fileMask", L"*.*");
  // A JSON null is no Boolean here: only an absent member means false.
  if (call.Has("allDirs") && call.request().Find("allDirs")->IsNull())
    throw Failure(L"The member \"allDirs\" is not a Boolean");
  const bool allFolders = call.BooleanOr("allDirs", false);
  // A mask names files only, never a path: "..\*" and "a/b" are refused, while "*.txt" passes.
  if (mask.find_first_of(L"\\/") != std::wstring::npos) return call.ReplyFailure(L"Invalid file mask: " + mask);
  if (mask.size() > kMaxFileMaskLength)
    return call.ReplyFailure(L"File mask too long: at most " + std::to_wstring(kMaxFileMaskLength) + L" characters");
  // The checks run in this order, so a bad mask or length is reported even for a missing folder.
  if (!DirectoryExists(folder)) return call.ReplyFailure(L"Directory does not exist");
  // A whole tree can hold many files: listed on a worker, stopped by a close
  // between entries.
  AnswerFromWorker(call, [folder, mask, allFolders](const PagePoster&, const WorkCancel& cancel) -> WorkerAnswer {
    // The listing is quoted into an array text on the worker, and only that text is carried to the
    // reply.
    return [array = QuotedArray(ListFolderFiles(folder, mask, allFolders, [&cancel] { return cancel.Cancelled(); }))](
               BridgeCall& later) { later.Reply(array); };
  });
}

// Each failure text ends in ", " because the message follows as the page settle function's second
// argument. The page then receives, for example, false, "reason" for dirExists and [], "reason"
// for listFiles.
constexpr OperationRow kOperations[] = {
    {L"web.directory.dirExists", HandleDirectoryDirExists, FailWithMessage(L"false, ")},
    {L"web.directory.deleteDir", HandleDirectoryDeleteDir, FailWithMessage(L"false, ")},
    {L"web.directory.deleteDirRecursively", HandleDirectoryDeleteDirRecursively, FailWithMessage(L"false, ")},
    {L"web.directory.createDir", HandleDirectoryCreateDir, FailWithMessage(L"false, ")},
    {L"web.directory.listFiles", HandleDirectoryListFiles, FailWithMessage(L"[], ")},
};

// Each command answers on its own page function, not through the settle call the operations use.
constexpr CommandRow kCommands[] = {
    {L"web.directory.getUserDesktopDir", GetUserDesktopDir},
    {L"web.directory.getAppExeDir", GetAppExeDir},
    {L"web.directory.getAppDataDir", GetAppDataDir},
    {L"web.directory.getUserDocumentsDir", GetUserDocumentsDir},
    {L"web.directory.getTempDir", GetTempDir},
};

// --- Page script. ---

// A folder query: the page keeps every waiting call in one queue on its fixed
// function, so overlapping calls each settle, the oldest with the first reply.
#define QH_FOLDER_QUERY(query, callback, failure)                                                 \
  L"window.web.directory." query L" = function() {", L"  return new Promise((resolve, reject) => {",    \
      L"    const previous = window." callback L";",                                                     \
      L"    const waiting = (previous && previous.waiting) || [];",                                      \
      L"    waiting.push({ resolve: resolve, reject: reject });",                                       \
      L"    window." callback L" = function(folder) {", L"      const oldest = waiting.shift();",         \
      L"      if (waiting.length === 0) delete window." callback L";", L"      if (folder === null) {",   \
      L"        oldest.reject(new Error(\"" failure L"\"));", L"      } else {",                          \
      L"        oldest.resolve(folder);", L"      }", L"    };", L"    window." callback L".waiting = waiting;", \
      L"    window.chrome.webview.postMessage(\"web.directory." query L"\");", L"  });", L"};", L""

// Worked through: two calls made before any reply push two entries. The first reply settles the
// first caller's promise and keeps the function, and the second reply settles the last entry and
// deletes the function.
constexpr std::wstring_view kFolderQueries[] = {
    QH_FOLDER_QUERY(L"getUserDesktopDir", L"webDirectoryGetUserDesktopDirCallback", L"Failed to get desktop directory"),
    QH_FOLDER_QUERY(L"getAppExeDir", L"webDirectoryGetAppExeDirCallback",
                    L"Failed to get application executable directory"),
    QH_FOLDER_QUERY(L"getAppDataDir", L"webDirectoryGetAppDataDirCallback",
                    L"Failed to get application data directory"),
    QH_FOLDER_QUERY(L"getUserDocumentsDir", L"webDirectoryGetUserDocumentsDirCallback",
                    L"Failed to get user documents directory"),
    QH_FOLDER_QUERY(L"getTempDir", L"webDirectoryGetTempDirCallback", L"Failed to get temporary directory"),
};
#undef QH_FOLDER_QUERY

constexpr ScriptMember kDirPath[] = {{L"dirPath", L"options.dirPath || \"\""}};
// allDirs is sent as false when the page leaves it out or gives null, since the handler refuses a
// null.
constexpr ScriptMember kListMembers[] = {
    {L"dirPath", L"options.dirPath || \"\""},
    {L"fileMask", L"options.fileMask || \"*.*\""},
    {L"allDirs", L"options.allDirs || false"},
};
// A missing or empty message resolves with the files, and files || [] gives an empty list when
// none came.
constexpr std::wstring_view kListSettlement[] = {
    L"if (typeof errorMessage === \"string\" && errorMessage !== \"\") {",
    L"  reject(new Error(errorMessage));",
    L"} else {",
    L"  resolve(files || []);",
    L"}",
};

// The folder queries come as plain lines ahead of the promise functions, which all read a dirPath
// option.
constexpr ScriptItem kScript[] = {
    ScriptLines{kFolderQueries},
    ScriptFunction{.name = L"directory.listFiles", .parameters = L"options", .members = kListMembers,
                   .settlement = SettleCustom(L"files, errorMessage", kListSettlement)},
    ScriptFunction{.name = L"directory.dirExists", .parameters = L"options", .members = kDirPath,
                   .settlement = SettleValue(L"exists")},
    ScriptFunction{.name = L"directory.createDir", .parameters = L"options", .members = kDirPath,
                   .settlement = SettleValue(L"success")},
    ScriptFunction{.name = L"directory.deleteDir", .parameters = L"options", .members = kDirPath,
                   .settlement = SettleValue(L"success")},
    ScriptFunction{.name = L"directory.deleteDirRecursively", .parameters = L"options", .members = kDirPath,
                   .settlement = SettleValue(L"success")},
};

constexpr ScriptBlock kBlocks[] = {{ScriptSection::Directory, kScript}};

}  // namespace

// The directory namespace carries both operations and commands, besides its script block.
extern const NamespaceFile kDirectoryNamespace{L"directory", kOperations, kCommands, kBlocks};

}  // namespace qh::bridge
