// window.web.storage: the per-application store in the data folder.
#include <windows.h>

#include <optional>
#include <string>
#include <utility>

#include "shell/form/namespaces/namespace_files.h"
#include "bridge/file_operations.h"
#include "bridge/page_data_limit.h"
#include "bridge/member_text.h"
#include "common/failure.h"
#include "common/file_read.h"
#include "shell/form/namespaces/storage_folder.h"
#include "bridge/storage_names.h"
#include "common/path_text.h"
#include "common/replacing_file.h"
#include "common/text.h"

namespace qh::bridge {
namespace {

// Written before every stored text and skipped on every read.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::wstring_view kStoreName = L"storage.json";

// Only one leading mark is removed; the rest of the bytes are decoded as UTF-8.
std::wstring WithoutByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  return Utf8ToWide(bytes);
}

// The object starts empty, so a store with no file acts as a store with no keys.
struct Store {
  json::Value object = json::Value::Object();
  // The file's bytes when they were no JSON object: kept aside before a rewrite.
  std::optional<std::string> unreadable;
};

// The store is read whole by every call: a file past the page's limit (written
// with writeFile, or by hand) is refused before any of it is read, so no call
// holds the window while hundreds of megabytes come in.
Store LoadStorageObject(const std::wstring& path) {
  Store store;
  if (!FileExists(path)) return store;
  // Past kLongestBodyForPage this throws; no call here catches it, so the operation answers with
  // its failure form.
  std::string bytes = ReadWholeFile(path, {}, kLongestBodyForPage);
  std::string_view text = bytes;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::optional<json::Value> parsed = json::Parse(text);
  // JSON that parses but is not an object, such as an array or a number, is kept aside just like
  // bytes that do not parse. The whole original bytes are kept, including any leading mark.
  if (parsed && parsed->IsObject())
    store.object = std::move(*parsed);
  else
    store.unreadable = std::move(bytes);
  return store;
}

void WriteStorageText(const std::wstring& path, std::string_view utf8) {
  // Every stored text gets the mark in front, so a read through WithoutByteOrderMark or
  // LoadStorageObject gets back exactly what was written.
  ReplaceFileContents(path, std::string(kByteOrderMark) + std::string(utf8));
}

void SaveStore(const std::wstring& path, const Store& store, std::string_view text) {
  // What the page once stored stays recoverable when the file was damaged.
  if (store.unreadable) ReplaceFileContents(path + L".bak", *store.unreadable);
  WriteStorageText(path, text);
}

// Serializes the object and saves it; used where no size check is needed first.
void SaveStore(const std::wstring& path, const Store& store) { SaveStore(path, store, json::Write(store.object)); }

// The object without any member named `key`.
json::Value Without(const json::Value& object, const std::string& key) {
  json::Value kept = json::Value::Object();
  for (const json::Member& member : object.Members())
    if (member.name != key) kept.Add(member.name, member.value);
  return kept;
}

std::wstring StorePath() { return StorageFolder() + std::wstring(kStoreName); }

// The value is always stored as a JSON string, whatever the page passed.
void HandleStorageSet(BridgeCall& call) {
  const std::wstring key = call.TextOr("key");
  const std::wstring value = call.TextOr("value");
  if (key.empty()) return call.ReplyFailure(L"Key cannot be empty");
  const std::wstring path = StorePath();
  Store store = LoadStorageObject(path);
  // Removing and then adding moves the key to the end: with keys a, b, setting a leaves keys
  // ["b","a"].
  store.object = Without(store.object, WideToUtf8(key));
  store.object.Add(WideToUtf8(key), json::Value::String(std::wstring_view(value)));
  // Checked before anything is written: a refused set leaves the file, and
  // any damaged one's copy, as they were.
  const std::string text = json::Write(store.object);
  // The limit counts the mark's bytes too, since they are written in front of the text.
  if (kByteOrderMark.size() + text.size() > kLongestBodyForPage)
    return call.ReplyFailure(L"The store would pass its limit of " + ByteLimitText(kLongestBodyForPage));
  SaveStore(path, store, text);
  call.Reply(L"true, \"\"");
}

void HandleStorageGet(BridgeCall& call) {
  const std::string key = WideToUtf8(call.TextOr("key"));
  const Store store = LoadStorageObject(StorePath());
  const json::Value* member = store.object.Find(key);
  // A missing key, or a store with no file, answers a bare null.
  if (!member) return call.Reply(L"null");
  // Only a hand-edited file holds other values: the page gets their JSON text.
  call.Reply(Quoted(member->IsString() ? member->WideText() : Utf8ToWide(json::Write(*member))));
}

// The store is rewritten even when the key was absent, so removing from a damaged store replaces
// it with an empty object and keeps the old bytes in the .bak.
void HandleStorageRemove(BridgeCall& call) {
  const std::string key = WideToUtf8(call.TextOr("key"));
  const std::wstring path = StorePath();
  Store store = LoadStorageObject(path);
  store.object = Without(store.object, key);
  SaveStore(path, store);
  call.Reply(L"true");
}

void HandleStorageClear(BridgeCall& call) {
  // Nothing is read first, so a damaged store is replaced without any .bak copy being kept.
  WriteStorageText(StorePath(), "{}");
  call.Reply(L"true");
}

void HandleStorageKeys(BridgeCall& call) {
  const Store store = LoadStorageObject(StorePath());
  std::wstring list = L"[";
  for (const json::Member& member : store.object.Members())
    list += (list.size() > 1 ? L"," : L"") + Quoted(Utf8ToWide(member.name));
  call.Reply(list + L"]");
}

// The file a request names in the storage folder; nothing for a name the folder
// cannot hold as a plain file of its own (a device name, a stream, a trailing
// dot, a character no file name holds), so that no device or stream is opened.
std::optional<std::wstring> NamedFile(const BridgeCall& call, bool* empty = nullptr) {
  // empty reports whether the name came out empty after sanitizing, and is set even when the name
  // is then refused.
  const std::wstring sent = call.TextOr("name");
  RefuseNul(sent, "name");
  const std::wstring name = SanitizeStorageName(sent);
  if (empty) *empty = name.empty();
  if (!IsPlainFileName(name)) return std::nullopt;
  return StorageFolder() + name;
}

void HandleStorageWriteFile(BridgeCall& call) {
  bool empty = false;
  const std::optional<std::wstring> path = NamedFile(call, &empty);
  // The content is read before the name checks. Its size is not checked here, so a file written
  // this way can later be too large for readFile and for the store.
  const std::wstring content = call.TextOr("content");
  if (empty) return call.ReplyFailure(L"File name cannot be empty");
  if (!path) return call.ReplyFailure(L"Invalid file name");
  // Stored as UTF-8 with the mark in front, which readFile strips again.
  WriteStorageText(*path, WideToUtf8(content));
  call.Reply(L"true, \"\"");
}

void HandleStorageReadFile(BridgeCall& call) {
  const std::optional<std::wstring> path = NamedFile(call);
  // A refused name and a missing file both answer a bare null.
  if (!path || !FileExists(*path)) return call.Reply(L"null");
  std::string bytes;
  try {
    bytes = ReadWholeFile(*path, {}, kLongestBodyForPage);
  } catch (const FileTooLarge& tooLarge) {
    // The page takes only the null; the message says why for whoever reads the reply.
    return call.Reply(L"null, " + Quoted(tooLarge.message()));
  }
  call.Reply(Quoted(WithoutByteOrderMark(bytes), Escaping::LineFolding));
}

void HandleStorageDeleteFile(BridgeCall& call) {
  bool empty = false;
  const std::optional<std::wstring> path = NamedFile(call, &empty);
  // A refused name answers false, unless it came out empty after sanitizing; then it answers true,
  // as there is nothing to delete.
  if (!path && !empty) return call.Reply(L"false");
  // A file that is already missing counts as deleted and answers true.
  const bool gone = !path || !FileExists(*path) || DeleteFileW(path->c_str());
  call.Reply(gone ? L"true" : L"false");
}

void HandleStorageListFiles(BridgeCall& call) {
  std::wstring list = L"[";
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((StorageFolder() + L"*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // Folders are skipped, including "." and "..".
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      // Only the store itself is hidden, compared without regard to ASCII case. Its
      // storage.json.bak copy still appears in the list.
      if (EqualsIgnoreAsciiCase(found.cFileName, kStoreName)) continue;
      list += (list.size() > 1 ? L"," : L"") + Quoted(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  call.Reply(list + L"]");
}

// The folder text is the same prefix every path here is built from by plain concatenation.
void HandleStorageGetDir(BridgeCall& call) { call.Reply(Quoted(StorageFolder())); }

// set and writeFile fail with a message after their false, which their custom settlements use. The
// others fail with the bare value their page functions resolve to.
constexpr OperationRow kOperations[] = {
    {L"web.storage.set", HandleStorageSet, FailWithMessage(L"false, ")},
    {L"web.storage.get", HandleStorageGet, FailWith(L"null")},
    {L"web.storage.remove", HandleStorageRemove, FailWith(L"false")},
    {L"web.storage.clear", HandleStorageClear, FailWith(L"false")},
    {L"web.storage.keys", HandleStorageKeys, FailWith(L"[]")},
    {L"web.storage.writeFile", HandleStorageWriteFile, FailWithMessage(L"false, ")},
    {L"web.storage.readFile", HandleStorageReadFile, FailWith(L"null")},
    {L"web.storage.deleteFile", HandleStorageDeleteFile, FailWith(L"false")},
    {L"web.storage.listFiles", HandleStorageListFiles, FailWith(L"[]")},
    {L"web.storage.getDir", HandleStorageGetDir, FailWith(L"null")},
};

// Emitted as comment lines at the head of the storage section of the page script.
constexpr std::wstring_view kHeading[] = {
    L"// Persistent per-app storage in %LOCALAPPDATA%\\Hollisford\\Brindlecart\\{GUID}\\storage\\",
    L"// KV store backed by storage.json; file ops work with named files in the same folder.",
    L"",
};

// Lets a function called with no argument read options.key and similar members without throwing.
constexpr std::wstring_view kOptions[] = {L"options = options || {};"};

constexpr ScriptMember kKey[] = {{L"key", L"options.key || \"\""}};
// Only undefined becomes "": 0 is sent as "0", false as "false", and null as "null".
constexpr ScriptMember kSet[] = {
    {L"key", L"options.key || \"\""},
    {L"value", L"options.value === undefined ? \"\" : String(options.value)"},
};
constexpr ScriptMember kName[] = {{L"name", L"options.name || \"\""}};
// A missing name becomes "", which the handlers answer with "File name cannot be empty" or a null
// or true reply.
constexpr ScriptMember kWrite[] = {{L"name", L"options.name || \"\""}, {L"content", L"options.content || \"\""}};

// The handler's message is used when present, and this fixed text otherwise.
constexpr std::wstring_view kSetSettles[] = {
    L"if (success) {",
    L"  resolve(true);",
    L"} else {",
    L"  reject(new Error(errorMessage || \"Storage set failed\"));",
    L"}",
};
constexpr std::wstring_view kWriteSettles[] = {
    L"if (success) {",
    L"  resolve(true);",
    L"} else {",
    L"  reject(new Error(errorMessage || \"Write failed\"));",
    L"}",
};

// The functions that take no parameters have no prelude, since they read no options.
constexpr ScriptItem kScript[] = {
    ScriptLines{kHeading},
    ScriptFunction{.name = L"storage.set", .parameters = L"options", .members = kSet,
                   .settlement = SettleCustom(L"success, errorMessage", kSetSettles), .prelude = kOptions,
                   .inlineMessage = true},
    ScriptFunction{.name = L"storage.get", .parameters = L"options", .members = kKey,
                   .settlement = SettleValue(L"value"), .prelude = kOptions, .inlineMessage = true},
    ScriptFunction{.name = L"storage.remove", .parameters = L"options", .members = kKey,
                   .settlement = SettleValue(L"success"), .prelude = kOptions, .inlineMessage = true},
    ScriptFunction{.name = L"storage.clear", .parameters = L"", .members = {}, .settlement = SettleValue(L"success"),
                   .inlineMessage = true},
    ScriptFunction{.name = L"storage.keys", .parameters = L"", .members = {},
                   .settlement = SettleValue(L"keysArray"), .inlineMessage = true},
    ScriptFunction{.name = L"storage.writeFile", .parameters = L"options", .members = kWrite,
                   .settlement = SettleCustom(L"success, errorMessage", kWriteSettles), .prelude = kOptions,
                   .inlineMessage = true},
    ScriptFunction{.name = L"storage.readFile", .parameters = L"options", .members = kName,
                   .settlement = SettleValue(L"content"), .prelude = kOptions, .inlineMessage = true},
    ScriptFunction{.name = L"storage.deleteFile", .parameters = L"options", .members = kName,
                   .settlement = SettleValue(L"success"), .prelude = kOptions, .inlineMessage = true},
    ScriptFunction{.name = L"storage.listFiles", .parameters = L"", .members = {},
                   .settlement = SettleValue(L"filesArray"), .inlineMessage = true},
    ScriptFunction{.name = L"storage.getDir", .parameters = L"", .members = {},
                   .settlement = SettleValue(L"dirPath"), .inlineMessage = true},
};

constexpr ScriptBlock kBlocks[] = {{ScriptSection::Storage, kScript}};

}  // namespace

// Ties the storage operations and the storage script section together under the name "storage".
extern const NamespaceFile kStorageNamespace{L"storage", kOperations, {}, kBlocks};

}  // namespace qh::bridge
