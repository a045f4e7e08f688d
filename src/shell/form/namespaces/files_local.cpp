// window.web.files: local files.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "bridge/file_copy.h"
#include "bridge/file_operations.h"
#include "bridge/page_data_limit.h"
#include "shell/form/namespaces/namespace_files.h"
#include "bridge/path_resolution.h"
#include "common/base64.h"
#include "common/failure.h"
#include "common/path_text.h"
#include "common/file_identity.h"
#include "common/text.h"
#include "content/content_store.h"
#include "shell/form/main_form.h"
#include "shell/form/namespaces/worker_reply.h"

namespace qh::bridge {
namespace {

// Written in front of every text file this namespace writes, and stripped from the front of a file
// when it is read back, so a write followed by a read returns the same text.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Throws rather than returning an empty text, so a handler given an empty or absent member stops
// before any path is resolved or any file is touched.
std::wstring Required(std::wstring text) {
  if (text.empty()) throw Failure(std::wstring(kMissingRequiredParameters));
  return text;
}

// Member text of a required member.
std::wstring RequiredText(const BridgeCall& call, std::string_view name) { return Required(call.Text(name)); }

// Long file work (whole files, copies) runs on a worker, so that the window goes
// on answering meanwhile; what it needs is copied in, and a close stops it
// between pieces.
WorkerAnswer ReplyWith(std::wstring arguments, ReplyForm form = ReplyForm::Plain) {
  // The reply is only built here; the lambda is called later with the BridgeCall, after the worker
  // ends, and sends the arguments in the given form.
  return [arguments = std::move(arguments), form](BridgeCall& later) { later.Reply(arguments, form); };
}

// Like ReplyWith, but for an outcome the worker found without an exception, such as a failed check
// after writing.
WorkerAnswer FailWith(std::wstring message) {
  return [message = std::move(message)](BridgeCall& later) { later.ReplyFailure(message); };
}

// An empty filePath throws from RequiredText instead of answering false.
void HandleFilesFileExists(BridgeCall& call) {
  call.Reply(FileExists(ResolveBridgePath(RequiredText(call, "filePath"))) ? L"true" : L"false");
}

// The path is resolved on the window's thread; only the writing moves to the worker.
void HandleFilesWriteTextFile(BridgeCall& call) {
  const std::wstring path = ResolveBridgePath(RequiredText(call, "filePath"));
  // An object or array reads as empty text; writing that would lose the file's
  // content for a request that was plainly wrong.
  if (const json::Value* contents = call.request().Find("contents"); contents && (contents->IsObject() || contents->IsArray()))
    throw Failure(L"The member \"contents\" is not a text");
  // The text is copied into the worker by value, so the worker does not depend on the request
  // after this returns.
  AnswerFromWorker(call, [path, contents = call.Text("contents")](const PagePoster&, const WorkCancel& cancel) {
    // The text is converted to UTF-8 and prefixed with the mark, so the file always starts with
    // those three bytes, even when the contents are empty.
    WriteWholeFile(path, std::string(kUtf8Mark) + WideToUtf8(contents), StopOn(cancel));
    return ReplyWith(L"true");
  });
}

// The missing-file check runs before the worker starts, so that case is answered at once with the
// name the page sent, not the resolved path.
void HandleFilesReadTextFile(BridgeCall& call) {
  const std::wstring sent = RequiredText(call, "filePath");
  const std::wstring path = ResolveBridgePath(sent);
  if (!FileExists(path)) return call.ReplyFailure(L"File not found: " + sent);
  AnswerFromWorker(call, [path](const PagePoster&, const WorkCancel& cancel) {
    // The read is limited to kLongestBodyForPage, and a close stops it between pieces.
    const std::string bytes = ReadWholeFile(path, StopOn(cancel), kLongestBodyForPage);
    std::string_view text = bytes;
    // Only one leading mark is removed; a file without one is read as it stands.
    if (text.starts_with(kUtf8Mark)) text.remove_prefix(kUtf8Mark.size());
    return ReplyWith(Quoted(Utf8ToWide(text)));
  });
}

// deleteFile and fileErase: one operation, two member names and wordings.
void DeleteNamedFile(BridgeCall& call, std::string_view member, std::wstring_view stillThere) {
  // Both deleteFile and fileErase resolve the path the same way; they differ only in the member
  // name and in the last failure text.
  const std::wstring path = ResolveBridgePath(RequiredText(call, member));
  if (!FileExists(path)) return call.ReplyFailure(L"File not found: " + path);
  if (!DeleteFileW(path.c_str())) FailWithLastError(L"Cannot delete " + path);
  // Checked again after a reported success, so a file still present afterwards gets its own
  // failure answer instead of true.
  if (FileExists(path)) return call.ReplyFailure(stillThere);
  call.Reply(L"true");
}

void HandleFilesDeleteFile(BridgeCall& call) { DeleteNamedFile(call, "filePath", L"File could not be deleted"); }
void HandleFilesFileErase(BridgeCall& call) { DeleteNamedFile(call, "fileName", L"File could not be erased"); }

// Both texts must be present, and the source must exist, before the worker starts.
void HandleFilesFileCopy(BridgeCall& call) {
  const std::wstring sourceText = RequiredText(call, "sourceFile");
  const std::wstring destinationText = RequiredText(call, "destinationFile");
  const std::wstring source = ResolveBridgePath(sourceText);
  const std::wstring destination = ResolveBridgePath(destinationText);
  if (!FileExists(source)) return call.ReplyFailure(L"Source file not found: " + source);
  // Copying a file onto itself (another letter case, a second link) would empty it.
  if (IsSameFile(source, destination)) return call.ReplyFailure(L"Source and destination are the same file");
  // The source and destination have passed the same-file check, so the copy never reads and writes
  // one file.
  AnswerFromWorker(call, [source, destination](const PagePoster&, const WorkCancel& cancel) {
    CreateParentFolders(destination);
    // In pieces of its own: the system's copy cannot be stopped everywhere.
    CopyFileWhole(source, destination, StopOn(cancel));
    if (!FileExists(destination)) return FailWith(L"File copy verification failed");
    return ReplyWith(L"true");
  });
}

// A rename that changes only the letter case goes through a name of its own, as
// some file systems take the new name for an existing file.
void RenameCaseOnly(const std::wstring& source, const std::wstring& destination) {
  // The between name is placed next to the source, so both moves stay within one folder; for
  // example, C:\a\Foo.txt in process 1234 becomes C:\a\Foo.txt.qh-rename-1234.tmp.
  const std::wstring between = source + L".qh-rename-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  if (!MoveFileExW(source.c_str(), between.c_str(), 0)) FailWithLastError(L"Cannot rename " + source);
  if (!MoveFileExW(between.c_str(), destination.c_str(), 0)) {
    const DWORD error = GetLastError();
    // The file is moved back to its old name, and the error from the second move is kept and
    // restored, so the failure reports why the rename itself failed.
    MoveFileExW(between.c_str(), source.c_str(), 0);
    SetLastError(error);
    FailWithLastError(L"Cannot rename " + source);
  }
}

// Across volumes a rename is a copy: it runs on a worker.
void HandleFilesFileRename(BridgeCall& call) {
  // Both names are resolved from the executable's folder before the worker starts.
  const std::wstring source = ResolveBridgePath(RequiredText(call, "oldFileName"));
  const std::wstring destination = ResolveBridgePath(RequiredText(call, "newFileName"));
  if (!FileExists(source)) return call.ReplyFailure(L"Source file not found: " + source);
  AnswerFromWorker(call, [source, destination](const PagePoster&, const WorkCancel& cancel) {
    // A source and destination that differ only in letter case go through RenameCaseOnly;
    // identical paths move nothing and only check that the file exists.
    if (SameTextIgnoreCase(source, destination)) {
      if (source != destination) RenameCaseOnly(source, destination);
      if (!FileExists(destination)) return FailWith(L"File rename verification failed");
      return ReplyWith(L"true");
    }
    CreateParentFolders(destination);
    // No replacing: an existing destination fails and both files stay as they were.
    if (!MoveFileExW(source.c_str(), destination.c_str(), 0)) {
      // Only a move across volumes falls back to copying; any other error fails, and the source
      // stays where it was.
      if (GetLastError() != ERROR_NOT_SAME_DEVICE) FailWithLastError(L"Cannot rename " + source);
      MoveFileAcrossVolumes(source, destination, StopOn(cancel));
    }
    // A rename only counts as done when the destination exists and the source is gone, which also
    // holds after a copy across volumes.
    if (!FileExists(destination) || FileExists(source)) return FailWith(L"File rename verification failed");
    return ReplyWith(L"true");
  });
}

void HandleFilesFileSize(BridgeCall& call) {
  const std::wstring path = ResolveBridgePath(RequiredText(call, "filePath"));
  if (!FileExists(path)) return call.ReplyFailure(L"File not found: " + path);
  // From the folder entry: a file another program holds locked still has a size.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // The size comes from the attributes call without opening the file.
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) FailWithLastError(L"Cannot read " + path);
  // The two 32-bit halves are joined into one size; for example, a high part of 1 and a low part
  // of 16 give 4294967312.
  const uint64_t size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  call.Reply(std::to_wstring(size));
}

// The reply is a pair: the Base64 text and a null error, which matches the page's data,
// errorMessage settlement.
void HandleFilesReadFileAsBase64(BridgeCall& call) {
  const std::wstring path = ResolveBridgePath(Required(call.TextOr("filePath")));
  if (!FileExists(path)) return call.ReplyFailure(L"File not found: " + path);
  AnswerFromWorker(call, [path](const PagePoster&, const WorkCancel& cancel) {
    const std::string bytes = ReadWholeFile(path, StopOn(cancel), kLongestBodyForPage);
    // Line breaks are dropped from the quoted Base64 text, and the Guarded reply form is used for
    // it.
    return ReplyWith(Quoted(Base64Encode(bytes), Escaping::LineBreakDropping) + L", null", ReplyForm::Guarded);
  });
}

// Only the presence of both members is checked here; the Base64 text is decoded on the worker, so
// a large text does not hold up the window.
void HandleFilesWriteFileAsBase64(BridgeCall& call) {
  const std::wstring sent = Required(call.TextOr("filePath"));
  const std::wstring data = Required(call.TextOr("data"));
  const std::wstring path = ResolveBridgePath(sent);
  AnswerFromWorker(call, [path, data](const PagePoster&, const WorkCancel& cancel) {
    const std::optional<std::string> bytes = Base64Decode(data);
    // Invalid Base64 throws on the worker, and nothing is written.
    if (!bytes) throw Failure(L"The data is no valid Base64 text");
    WriteWholeFile(path, *bytes, StopOn(cancel));
    if (!FileExists(path)) return FailWith(L"File write verification failed");
    // The pair true, null matches the page's success, errorMessage settlement.
    return ReplyWith(L"true, null");
  });
}

// A content-store entry to a disk file. A relative target counts from the
// executable's folder, as every bridge path does.
void ExtractFileFromVFS(BridgeCall& call) {
  // The source name goes to the content store exactly as sent; only the target has its slashes
  // turned into backslashes before it is resolved.
  const std::wstring source = RequiredText(call, "sourceFile");
  std::wstring targetText = RequiredText(call, "targetFile");
  std::replace(targetText.begin(), targetText.end(), L'/', L'\\');
  TfrmMain* form = call.form();
  // With no form, or a form without a content store, this is treated like an entry that is not in
  // the store.
  std::optional<std::string> bytes =
      form && form->FContentStore ? form->FContentStore->GetMemoryFileStream(source) : std::nullopt;
  if (!bytes) return call.ReplyFailure(L"File not found in VFS: " + source);
  const std::wstring target = ResolveBridgePath(targetText);
  // The bytes are moved into the worker, so the entry is read from the store only once, on the
  // window's thread.
  AnswerFromWorker(call, [target, bytes = std::move(*bytes)](const PagePoster&, const WorkCancel& cancel) {
    WriteWholeFile(target, bytes, StopOn(cancel));
    if (!FileExists(target)) return FailWith(L"File extraction verification failed");
    return ReplyWith(L"{success: true}");
  });
}

// Each row names an operation, its handler and the reply text placed before a failure message, so
// that, for example, a failed fileSize answers -1 and a failed readTextFile an empty string.
constexpr OperationRow kOperations[] = {
    {L"web.files.fileExists", HandleFilesFileExists, FailWithMessage(L"false, ")},
    {L"web.files.deleteFile", HandleFilesDeleteFile, FailWithMessage(L"false, ")},
    {L"web.files.writeTextFile", HandleFilesWriteTextFile, FailWithMessage(L"false, ")},
    {L"web.files.readTextFile", HandleFilesReadTextFile, FailWithMessage(L"\"\", ")},
    {L"web.files.fileCopy", HandleFilesFileCopy, FailWithMessage(L"false, ")},
    {L"web.files.fileErase", HandleFilesFileErase, FailWithMessage(L"false, ")},
    {L"web.files.fileSize", HandleFilesFileSize, FailWithMessage(L"-1, ")},
    {L"web.files.fileRename", HandleFilesFileRename, FailWithMessage(L"false, ")},
    {L"web.files.readFileAsBase64", HandleFilesReadFileAsBase64, FailWithMessage(L"null, ")},
    {L"web.files.writeFileAsBase64", HandleFilesWriteFileAsBase64, FailWithMessage(L"false, ")},
    {L"web.files.extractFile", ExtractFileFromVFS, FailWithMessage(L"{success: false, error: ", L"}")},
};

// --- Page script. ---

constexpr ScriptMember kFilePath[] = {{L"filePath", L"options.filePath || \"\""}};
// Each member defaults to an empty string in the page script, so a missing option reaches the
// handlers as empty text, which Required rejects.
constexpr ScriptMember kWriteText[] = {{L"filePath", L"options.filePath || \"\""},
                                       {L"contents", L"options.contents || \"\""}};
constexpr ScriptMember kCopy[] = {{L"sourceFile", L"options.sourceFile || \"\""},
                                  {L"destinationFile", L"options.destinationFile || \"\""}};
constexpr ScriptMember kFileName[] = {{L"fileName", L"options.fileName || \"\""}};
constexpr ScriptMember kRename[] = {{L"oldFileName", L"options.oldFileName || \"\""},
                                    {L"newFileName", L"options.newFileName || \"\""}};
constexpr ScriptMember kWriteBase64[] = {{L"filePath", L"options.filePath || \"\""},
                                         {L"data", L"options.data || \"\""}};
constexpr ScriptMember kExtract[] = {{L"sourceFile", L"options.sourceFile || \"\""},
                                     {L"targetFile", L"options.targetFile || \"\""}};
// Put in front of the message only for readTextFile, so that this one call rejects at once when
// the WebView2 bridge is absent.
constexpr std::wstring_view kNeedsWebView[] = {
    L"if (!window.chrome || !window.chrome.webview) {",
    L"  reject(new Error(\"WebView2 not available\"));",
    L"  return;",
    L"}",
};

// Each entry ties a page function to the members it sends and to how the reply settles its
// promise; single-value settlements read the first reply value.
constexpr ScriptItem kScript[] = {
    ScriptFunction{.name = L"files.fileExists", .parameters = L"options", .members = kFilePath,
                   .settlement = SettleValue(L"exists")},
    ScriptFunction{.name = L"files.writeTextFile", .parameters = L"options", .members = kWriteText,
                   .settlement = SettleValue(L"success")},
    ScriptFunction{.name = L"files.readTextFile", .parameters = L"options", .members = kFilePath,
                   .settlement = SettleValue(L"contents"), .prelude = kNeedsWebView},
    ScriptFunction{.name = L"files.deleteFile", .parameters = L"options", .members = kFilePath,
                   .settlement = SettleValue(L"success")},
    ScriptFunction{.name = L"files.fileCopy", .parameters = L"options", .members = kCopy,
                   .settlement = SettleValue(L"success")},
    ScriptFunction{.name = L"files.fileErase", .parameters = L"options", .members = kFileName,
                   .settlement = SettleValue(L"success")},
    ScriptFunction{.name = L"files.fileSize", .parameters = L"options", .members = kFilePath,
                   .settlement = SettleValue(L"size")},
    ScriptFunction{.name = L"files.fileRename", .parameters = L"options", .members = kRename,
                   .settlement = SettleValue(L"success")},
    ScriptFunction{.name = L"files.readFileAsBase64", .parameters = L"options", .members = kFilePath,
                   .settlement = SettleValueOrError(L"data, errorMessage")},
    ScriptFunction{.name = L"files.writeFileAsBase64", .parameters = L"options", .members = kWriteBase64,
                   .settlement = SettleValueOrError(L"success, errorMessage")},
    ScriptFunction{.name = L"files.extractFile", .parameters = L"options", .members = kExtract,
                   .settlement = SettleResultObject(L"result")},
};

// All these functions go into the Files section of the page script.
constexpr ScriptBlock kBlocks[] = {{ScriptSection::Files, kScript}};

}  // namespace

// Registered as files.local with this file's operations and page script, and an empty third
// member.
extern const NamespaceFile kFilesLocalNamespace{L"files.local", kOperations, {}, kBlocks};

}  // namespace qh::bridge
