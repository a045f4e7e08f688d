// window.web.files: downloads and fetches.
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "bridge/file_operations.h"
#include "bridge/http_transfer.h"
#include "shell/form/namespaces/namespace_files.h"
#include "bridge/path_resolution.h"
#include "common/base64.h"
#include "common/failure.h"
#include "common/path_text.h"
#include "common/json.h"
#include "common/replacing_file.h"
#include "common/text.h"
#include "dialogs/dialog_service.h"
#include "shell/form/namespaces/dialog_owner.h"
#include "shell/form/namespaces/worker_reply.h"

namespace qh::bridge {
namespace {

std::wstring Required(std::wstring text) {
  if (text.empty()) throw Failure(std::wstring(kMissingRequiredParameters));
  return text;
}

// Like a typed read, but a JSON null is no Boolean either: only an absent member
// takes the default.
bool PresentBoolean(const BridgeCall& call, std::string_view name) {
  if (const json::Value* member = call.request().Find(name); member && member->IsNull())
    throw Failure(L"The member \"" + Utf8ToWide(name) + L"\" is not a Boolean");
  return call.BooleanOr(name, false);
}

// An absent or null `timeout` reads as 0, which takes the default. The time is
// for the whole transfer, or for a whole batch.
int Timeout(const BridgeCall& call) { return TransferTimeout(call.IntegerOr("timeout", 0)); }

std::wstring HttpStatusText(const HttpResponse& response) {
  return L"HTTP " + std::to_wstring(response.status) + L": " + response.reason;
}

struct Downloaded {
  uint64_t size = 0;
  std::wstring contentType;
};

// The body of `url` into the file `path` (the page's, counted from the
// executable's folder). The old file stays whole until a complete 200 answer
// takes its place; any other outcome throws qh::Failure and leaves no trace.
Downloaded DownloadToFile(const std::wstring& url, const std::wstring& path, bool overwrite,
                          TransferDeadline deadline, StopSignal& stop) {
  RefuseUnfetchableUrl(url);
  const std::wstring target = ResolveBridgePath(path);
  if (FileExists(target) && !overwrite) throw Failure(L"File already exists");
  CreateParentFolders(target);
  RemoveAbandonedTemporaries(std::filesystem::path(target).parent_path());
  ReplacingFile file(target);
  // Created before the transfer: a target that cannot be written fails before anything is fetched.
  file.Append({});
  const HttpResponse response =
      HttpGet(url, deadline, [&](std::string_view bytes) { file.Append(bytes); }, {.stop = &stop});
  if (response.status != 200) throw Failure(HttpStatusText(response));
  file.Commit();
  return {response.bodySize, response.contentType};
}

// A transfer's stop, set when the request is cancelled: the transfer is given
// up and fails at once.
class TransferStop {
public:
  explicit TransferStop(const WorkCancel& cancel) : registration_(cancel.OnCancel([this] { stop_.Stop(); })) {}
  StopSignal& signal() { return stop_; }

private:
  StopSignal stop_;
  WorkCancel::Registration registration_;  // goes first, before the signal it sets
};

// --- download: Base64 data the page holds, into a file. ---

// A folder or a drive in the name would put the file outside the folder the
// page named or the user picked.
bool IsNameOnly(std::wstring_view name) {
  return name.find_first_of(L"\\/:") == std::wstring_view::npos && name != L"." && name != L"..";
}

void HandleDownloadOperation(BridgeCall& call) {
  const std::wstring data = Required(call.Text("data"));
  const std::wstring filename = Required(call.Text("filename", L"download.bin"));
  std::wstring folder = call.Text("path");
  const bool overwrite = PresentBoolean(call, "overwrite");
  std::optional<std::string> bytes = Base64Decode(data);
  if (!bytes) return call.ReplyFailure(L"Invalid base64 data: the text is no valid Base64");
  if (!IsNameOnly(filename))
    return call.ReplyFailure(L"Invalid filename: " + filename + L" (a file name without folder or drive)");
  if (folder.empty()) {
    const std::optional<std::wstring> chosen =
        Dialogs().SelectFolder({.owner = DialogOwner(call.form()), .title = L"Select Download Folder"});
    if (!chosen) return call.ReplyFailure(L"Download cancelled by user");
    folder = *chosen;
  }
  const std::wstring sent = CombinePath(folder, filename);
  const std::wstring target = ResolveBridgePath(sent);
  // With a Cancel button the question can be escaped, and ended by a close:
  // a Yes/No box takes neither Esc nor a close.
  if (FileExists(target) && !overwrite &&
      Dialogs().ShowMessage(DialogOwner(call.form()), L"File already exists. Overwrite?", L"Confirm",
                            MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
    return call.ReplyFailure(L"Download cancelled - file exists");
  // The questions above stay on the window's thread; only the writing moves to
  // a worker, stopped by a close between pieces.
  AnswerFromWorker(call, [target, sent, bytes = std::move(*bytes)](const PagePoster&,
                                                                    const WorkCancel& cancel) -> WorkerAnswer {
    try {
      CreateParentFolders(target);
      RemoveAbandonedTemporaries(std::filesystem::path(target).parent_path());
      WriteWholeFile(target, bytes, [&cancel] { return cancel.Cancelled(); });
    } catch (const Failure& failure) {
      return [message = L"File write error: " + failure.message()](BridgeCall& later) { later.ReplyFailure(message); };
    }
    if (!FileExists(target))
      return [](BridgeCall& later) { later.ReplyFailure(L"File write verification failed"); };
    return [reply = L"{success: true, path: " + Quoted(sent) + L"}"](BridgeCall& later) { later.Reply(reply); };
  });
}

// --- downloadFromUrl: one address into one file. ---

// The transfers run on a worker: the window goes on while they wait.
void HandleFilesDownloadFromUrl(BridgeCall& call) {
  const std::wstring url = Required(call.TextOr("url"));
  const std::wstring path = Required(call.TextOr("filePath"));
  const bool overwrite = call.BooleanOr("overwrite", false);
  const int timeout = Timeout(call);
  AnswerFromWorker(call, [url, path, overwrite, timeout](const PagePoster&, const WorkCancel& cancel) -> WorkerAnswer {
    TransferStop stop(cancel);
    const Downloaded done = DownloadToFile(url, path, overwrite, DeadlineAfter(timeout), stop.signal());
    return [path, done](BridgeCall& later) {
      later.Reply(L"{success: true, filePath: " + Quoted(path) + L", size: " +
                  std::to_wstring(done.size) + L", contentType: " + Quoted(done.contentType) + L"}");
    };
  });
}

// --- fetchToBase64: one address into the page. ---

void HandleFilesFetchToBase64(BridgeCall& call) {
  const std::wstring url = call.TextOr("url");
  if (url.empty()) return call.Reply(L"null, " + Quoted(kMissingRequiredParameters));
  const int timeout = Timeout(call);
  AnswerFromWorker(call, [url, timeout](const PagePoster&, const WorkCancel& cancel) -> WorkerAnswer {
    TransferStop stop(cancel);
    std::string body;
    // A body over the limit fails the request; none of it reaches the page.
    const HttpResponse response = HttpGet(url, DeadlineAfter(timeout), [&](std::string_view bytes) { body += bytes; },
                                          {.stop = &stop.signal(), .longestBody = kLongestBodyForPage});
    if (response.status != 200)
      return [status = HttpStatusText(response)](BridgeCall& later) {
        later.Reply(L"null, " + Quoted(status), ReplyForm::Guarded);
      };
    return [encoded = Base64Encode(body)](BridgeCall& later) {
      later.Reply(Quoted(encoded, Escaping::LineBreakDropping) + L", null", ReplyForm::Guarded);
    };
  });
}

// --- downloadBatch: a list of addresses into files, one after another. ---

struct BatchItem {
  std::wstring url;
  std::wstring filePath;
};

// Every element is read before the first transfer: a bad one fails the request
// before anything is fetched or written.
std::vector<BatchItem> ReadBatch(const json::Value& downloads) {
  if (!downloads.IsArray()) throw Failure(L"The member \"downloads\" is not an array");
  std::vector<BatchItem> items;
  for (const json::Value& element : downloads.Items()) {
    if (!element.IsObject()) throw Failure(L"An element of \"downloads\" is not an object");
    const BridgeCall reader(&element, {}, nullptr, {});
    items.push_back({reader.TextOr("url"), reader.TextOr("filePath")});
  }
  return items;
}

json::Value FailedItem(const std::wstring& filePath, const std::wstring& error) {
  json::Value result = json::Value::Object();
  result.Add("success", json::Value::Boolean(false));
  result.Add("filePath", json::Value::String(filePath));
  result.Add("error", json::Value::String(error));
  return result;
}

std::wstring ProgressStatement(const std::wstring& progress, size_t completed, size_t total,
                               const std::wstring& filePath, bool succeeded) {
  return L"if (window." + progress + L") window." + progress + L"(" + std::to_wstring(completed) + L", " +
         std::to_wstring(total) + L", {filename: " + Quoted(FileNameOf(filePath)) + L", success: " +
         (succeeded ? L"true" : L"false") + L"});";
}

// The items one after another on a worker, all within one deadline; each
// progress statement reaches the page as its item ends.
void HandleFilesDownloadBatch(BridgeCall& call) {
  const json::Value* downloads = call.request().Find("downloads");
  if (!downloads || downloads->IsNull()) return call.Reply(L"[]");
  const std::wstring progress = call.TextOr("progressCallbackId");
  const bool overwrite = call.BooleanOr("overwrite", false);
  const bool stopOnError = call.BooleanOr("stopOnError", false);
  const int timeout = Timeout(call);
  std::vector<BatchItem> items = ReadBatch(*downloads);

  AnswerFromWorker(call, [items = std::move(items), progress, overwrite, stopOnError,
                          timeout](const PagePoster& post, const WorkCancel& cancel) -> WorkerAnswer {
    TransferStop stop(cancel);
    const TransferDeadline deadline = DeadlineAfter(timeout);
    json::Value results = json::Value::Array();
    size_t completed = 0;
    for (const BatchItem& item : items) {
      if (cancel.Cancelled()) throw Failure(std::wstring(kWorkCancelled));
      if (item.url.empty() || item.filePath.empty()) {
        results.Push(FailedItem(item.filePath, L"Missing url or filePath"));
        continue;
      }
      bool succeeded = false;
      try {
        const Downloaded done = DownloadToFile(item.url, item.filePath, overwrite, deadline, stop.signal());
        json::Value result = json::Value::Object();
        result.Add("success", json::Value::Boolean(true));
        result.Add("filePath", json::Value::String(item.filePath));
        result.Add("size", json::Value::Number(std::to_string(done.size)));
        result.Add("contentType", json::Value::String(done.contentType));
        results.Push(std::move(result));
        succeeded = true;
      } catch (const Failure& failure) {
        results.Push(FailedItem(item.filePath, failure.message()));
      }
      if (!succeeded && stopOnError) break;
      ++completed;
      if (!progress.empty()) post(ProgressStatement(progress, completed, items.size(), item.filePath, succeeded));
    }
    return [written = Utf8ToWide(json::Write(results))](BridgeCall& later) { later.Reply(written); };
  });
}

constexpr OperationRow kOperations[] = {
    {L"web.files.download", HandleDownloadOperation, FailWithMessage(L"{success: false, error: ", L"}")},
    {L"web.files.downloadFromUrl", HandleFilesDownloadFromUrl, FailWithMessage(L"{success: false, error: ", L"}")},
    {L"web.files.fetchToBase64", HandleFilesFetchToBase64,
     FailWithMessage(L"null, ", L"", Escaping::SingleLineMessage, ReplyForm::Guarded)},
    {L"web.files.downloadBatch", HandleFilesDownloadBatch, FailWithMessage(L"[{success: false, error: ", L"}]")},
};

// --- Page script. ---

constexpr ScriptMember kDownload[] = {
    {L"data", L"options.data || \"\""},
    {L"filename", L"options.filename || \"download.bin\""},
    {L"path", L"options.path || \"\""},
    {L"overwrite", L"options.overwrite || false"},
};
constexpr ScriptMember kFromUrl[] = {
    {L"url", L"options.url || \"\""},
    {L"filePath", L"options.filePath || \"\""},
    {L"overwrite", L"options.overwrite || false"},
    {L"timeout", L"options.timeout || 30000"},
    {L"headers", L"options.headers || {}"},
};
constexpr ScriptMember kFetch[] = {
    {L"url", L"(options && options.url) || (typeof options === \"string\" ? options : \"\")"},
    {L"timeout", L"(options && options.timeout) || 30000"},
    {L"headers", L"(options && options.headers) || {}"},
};
constexpr ScriptMember kBatch[] = {
    {L"progressCallbackId", L"progressCallbackId"},
    {L"downloads", L"options.downloads || []"},
    {L"overwrite", L"options.overwrite || false"},
    {L"parallel", L"options.parallel || 3"},
    {L"timeout", L"options.timeout || 30000"},
    {L"stopOnError", L"options.stopOnError || false"},
};
constexpr std::wstring_view kBatchSettlement[] = {
    L"delete window[progressCallbackId];",
    L"resolve(results);",
};
constexpr std::wstring_view kBatchProgress[] = {
    L"const progressCallbackId = callbackId + \"_progress\";",
    L"if (typeof options.onProgress === \"function\") {",
    L"  window[progressCallbackId] = function(completed, total, current) {",
    L"    options.onProgress(completed, total, current);",
    L"  };",
    L"}",
};

constexpr ScriptItem kScript[] = {
    ScriptFunction{.name = L"files.download", .parameters = L"options", .members = kDownload,
                   .settlement = SettleResultObject(L"result")},
    ScriptFunction{.name = L"files.downloadFromUrl", .parameters = L"options", .members = kFromUrl,
                   .settlement = SettleResultObject(L"result")},
    ScriptFunction{.name = L"files.fetchToBase64", .parameters = L"options", .members = kFetch,
                   .settlement = SettleValueOrError(L"data, errorMessage")},
    ScriptFunction{.name = L"files.downloadBatch", .parameters = L"options", .members = kBatch,
                   .settlement = SettleCustom(L"results", kBatchSettlement), .beforeMessage = kBatchProgress},
};

constexpr ScriptBlock kBlocks[] = {{ScriptSection::Files, kScript}};

}  // namespace

extern const NamespaceFile kFilesDownloadsNamespace{L"files.downloads", kOperations, {}, kBlocks};

}  // namespace qh::bridge
