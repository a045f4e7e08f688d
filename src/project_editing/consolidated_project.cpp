/*
 * Reads and writes the consolidated project file as JSON. TProjectData holds a file version, a
 * free-form "project" object and a TFileManagementData that owns the ordered list of
 * TProjectFileEntry records. Loading reads the bytes, drops a UTF-8 byte order mark, decodes as
 * strict UTF-8 or else ANSI, parses, and hands the root to FromJSON, which descends into each
 * record. Saving runs ToJSON, writes indented text and puts it in place of the old file. Entries
 * take their size and last-write time from disk through a home path that callers pass in on each
 * call.
 */
#include "project_editing/consolidated_project.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "common/failure.h"
#include "common/log.h"
#include "common/path_text.h"
#include "common/replacing_file.h"
#include "common/system_error.h"
#include "common/text.h"
#include "common/text_file.h"
#include "project_editing/path_utils.h"

namespace qh {
namespace {

// Pairs an enum value with the text it has in the file; TextOf and ValueOf search these tables
// linearly.
template <class Enum>
struct EnumText {
  Enum value;
  const wchar_t* text;
};

// Each table's first row doubles as TextOf's fallback, so its order matters.
constexpr std::array<EnumText<TFileInclusionType>, 3> kInclusionTexts = {{
    {TFileInclusionType::fitIncluded, L"included"},
    {TFileInclusionType::fitExcluded, L"excluded"},
    {TFileInclusionType::fitConditional, L"conditional"},
}};
constexpr std::array<EnumText<TFileStorageType>, 2> kStorageTexts = {{
    {TFileStorageType::fstInternal, L"internal"},
    {TFileStorageType::fstExternal, L"external"},
}};
constexpr std::array<EnumText<TCompressionType>, 4> kCompressionTexts = {{
    {TCompressionType::ctNone, L"none"},
    {TCompressionType::ctFast, L"fast"},
    {TCompressionType::ctNormal, L"normal"},
    {TCompressionType::ctMaximum, L"maximum"},
}};

// Members that the file never keeps: they are derived from where the files lie.
constexpr std::array<std::string_view, 3> kDerivedProjectMembers = {"projectRoot", "sourceZipFile",
                                                                    "outputExeFile"};

// Each enumerator of the three enums has a row, so the first-row fallback only serves a value
// outside them.
template <class Enum, size_t N>
const wchar_t* TextOf(const std::array<EnumText<Enum>, N>& table, Enum value) {
  for (const auto& row : table)
    if (row.value == value) return row.text;
  return table[0].text;
}

// An unknown text reads as `fallback`.
template <class Enum, size_t N>
Enum ValueOf(const std::array<EnumText<Enum>, N>& table, std::wstring_view text, Enum fallback) {
  // Matching ignores case, so "Excluded" reads as fitExcluded.
  for (const auto& row : table)
    if (SameTextIgnoreCase(text, row.text)) return row.value;
  return fallback;
}

// A missing member, null, an array or an object does not count as text; a number or boolean is
// read through its text.
bool ReadsAsText(const json::Value* member) {
  return member && (member->IsString() || member->IsNumber() || member->IsBoolean());
}

// A text field is emptied first, so a missing member leaves it empty.
std::wstring TextMember(const json::Value& object, const char* name) {
  const json::Value* member = object.Find(name);
  // Strings, numbers and booleans all pass through WideText, so a number stored under a text key
  // still reads.
  return ReadsAsText(member) ? member->WideText() : std::wstring();
}

void ReadBoolean(const json::Value& object, const char* name, bool& field) {
  const json::Value* member = object.Find(name);
  // A missing or non-boolean member leaves the field as it was, default or earlier value.
  if (member && member->IsBoolean()) field = member->kind() == json::Kind::True;
}

// Only a whole number within 64 bits reads; its text is kept exact.
void ReadInt64(const json::Value& object, const char* name, int64_t& field) {
  const json::Value* member = object.Find(name);
  if (!member || !member->IsNumber()) return;
  std::string_view text = member->Text();
  int64_t value = 0;
  // The whole text must be consumed: "12.0" or "1e3" stops early and leaves the field unchanged,
  // and a value beyond int64 fails with result_out_of_range.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc() && end == text.data() + text.size()) field = value;
}

void ReadDateTime(const json::Value& object, const char* name, ProjectDateTime& field) {
  const json::Value* member = object.Find(name);
  // Only a string member is parsed; anything else keeps the current value.
  if (member && member->IsString()) field = ParseIsoDateTime(member->WideText());
}

template <class Enum, size_t N>
void ReadEnum(const json::Value& object, const char* name, const std::array<EnumText<Enum>, N>& table,
              Enum fallback, Enum& field) {
  const json::Value* member = object.Find(name);
  // A present member that is not text reads as an empty string, which matches no row and so gives
  // the fallback; only an absent member keeps the field's current value.
  if (member) field = ValueOf(table, ReadsAsText(member) ? member->WideText() : std::wstring(), fallback);
}

json::Value Text(std::wstring_view text) { return json::Value::String(text); }
json::Value DateTimeText(ProjectDateTime value) { return json::Value::String(FormatIsoDateTime(value)); }

bool IsDerivedProjectMember(std::string_view name) {
  return std::find(kDerivedProjectMembers.begin(), kDerivedProjectMembers.end(), name) !=
         kDerivedProjectMembers.end();
}

// What ReadFileFacts returns for an existing file.
struct FileFacts {
  int64_t size;
  ProjectDateTime lastWrite;  // local time
};

// Empty when the file is missing, its attributes cannot be read or its write time has no local
// equivalent; the size joins the two 32-bit halves, e.g. high 1 and low 0 give 4294967296.
std::optional<FileFacts> ReadFileFacts(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!FileExists(path) || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  std::optional<ProjectDateTime> time = LocalDateTimeOfFileTime(data.ftLastWriteTime);
  if (!time) return std::nullopt;
  return FileFacts{static_cast<int64_t>((uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow), *time};
}

}  // namespace

// --- TProjectFileEntry ---

TProjectFileEntry::TProjectFileEntry(std::wstring ARelativePath) : FRelativePath(std::move(ARelativePath)) {}

// An empty home returns the relative path unchanged; a backslash is added only when missing, so
// "C:\p" and "C:\p\" both give "C:\p\a.txt" for "a.txt".
std::wstring TProjectFileEntry::GetFullPath(std::wstring_view HomePath) const {
  if (HomePath.empty()) return FRelativePath;
  std::wstring full(HomePath);
  if (full.back() != L'\\') full += L'\\';
  return full + FRelativePath;
}

json::Value TProjectFileEntry::ToJSON() const {
  json::Value object = json::Value::Object();
  object.Add("relativePath", Text(FRelativePath));
  object.Add("virtualPath", Text(FVirtualPath));
  object.Add("isVirtualFolder", json::Value::Boolean(FIsVirtualFolder));
  object.Add("inclusionType", Text(TextOf(kInclusionTexts, FInclusionType)));
  object.Add("storageType", Text(TextOf(kStorageTexts, FStorageType)));
  object.Add("compressionType", Text(TextOf(kCompressionTexts, FCompressionType)));
  // The size goes out as its decimal text, which ReadInt64 reads back whole.
  object.Add("fileSize", json::Value::Number(std::to_string(FFileSize)));
  object.Add("modified", DateTimeText(FModified));
  object.Add("checksum", Text(FChecksum));
  object.Add("enabled", json::Value::Boolean(FEnabled));
  object.Add("encrypted", json::Value::Boolean(FEncrypted));
  return object;
}

// Text fields are overwritten and end up empty when missing, while booleans, enums, size and time
// keep their current values when absent.
void TProjectFileEntry::FromJSON(const json::Value& JSON) {
  FRelativePath = TextMember(JSON, "relativePath");
  // fullPath is only logged, never stored: GetFullPath derives it from the home path.
  if (const json::Value* fullPath = JSON.Find("fullPath"))
    DebugLog(L"TProjectFileEntry.FromJSON: Ignoring redundant fullPath property: " + fullPath->WideText());
  FVirtualPath = TextMember(JSON, "virtualPath");
  ReadBoolean(JSON, "isVirtualFolder", FIsVirtualFolder);
  ReadEnum(JSON, "inclusionType", kInclusionTexts, TFileInclusionType::fitIncluded, FInclusionType);
  ReadEnum(JSON, "storageType", kStorageTexts, TFileStorageType::fstInternal, FStorageType);
  ReadEnum(JSON, "compressionType", kCompressionTexts, TCompressionType::ctNormal, FCompressionType);
  ReadInt64(JSON, "fileSize", FFileSize);
  ReadDateTime(JSON, "modified", FModified);
  FChecksum = TextMember(JSON, "checksum");
  ReadBoolean(JSON, "enabled", FEnabled);
  // Reset first so a missing key means not encrypted, unlike FEnabled, which keeps its current
  // value.
  FEncrypted = false;
  ReadBoolean(JSON, "encrypted", FEncrypted);
}

void TProjectFileEntry::UpdateFileInfo(std::wstring_view HomePath) {
  // A virtual folder has no file behind it, so it gets size 0 and the current time.
  if (FIsVirtualFolder) {
    FFileSize = 0;
    FModified = ProjectDateTimeNow();
    return;
  }
  std::optional<FileFacts> facts = ReadFileFacts(GetFullPath(HomePath));
  FFileSize = facts ? facts->size : 0;
  // A file that cannot be read gets size 0 and time 0.
  FModified = facts ? facts->lastWrite : 0;
}

// Compared to the millisecond: the stored value keeps no finer part, so a
// comparison with the file system's 100 ns times would always see a change.
bool TProjectFileEntry::IsFileChanged(std::wstring_view HomePath) const {
  std::optional<FileFacts> facts = ReadFileFacts(GetFullPath(HomePath));
  // A file that can no longer be read counts as changed.
  return !facts || facts->lastWrite != FModified;
}

std::wstring TProjectFileEntry::GetDisplayName() const { return std::wstring(FileNameOf(FRelativePath)); }

std::wstring TProjectFileEntry::GetArchivePath() const {
  // The virtual path wins when set; an encrypted real file gains ".qhvx", e.g. "docs\a.txt"
  // becomes "docs\a.txt.qhvx", and a virtual folder never does.
  std::wstring path = FVirtualPath.empty() ? FRelativePath : FVirtualPath;
  if (FEncrypted && !FIsVirtualFolder) path += L".qhvx";
  return path;
}

bool TProjectFileEntry::IsVirtual() const { return !FVirtualPath.empty() || FIsVirtualFolder; }

// --- TFileManagementData ---

TFileManagementData::TFileManagementData() : FCreated(ProjectDateTimeNow()), FModified(FCreated) {}

json::Value TFileManagementData::ToJSON() const {
  json::Value object = json::Value::Object();
  object.Add("created", DateTimeText(FCreated));
  object.Add("modified", DateTimeText(FModified));
  object.Add("version", Text(FVersion));
  object.Add("author", Text(FAuthor));
  object.Add("projectName", Text(FProjectName));
  json::Value& files = object.Add("files", json::Value::Array());
  // Entries are written in list order, so a load and save keeps their order.
  for (const auto& entry : FFiles) files.Push(entry->ToJSON());
  return object;
}

void TFileManagementData::FromJSON(const json::Value& JSON) {
  FVersion = TextMember(JSON, "version");
  FAuthor = TextMember(JSON, "author");
  FProjectName = TextMember(JSON, "projectName");
  // These members are logged and dropped, since they follow from where the file lies.
  for (const char* name : {"projectRoot", "outputPath", "sourceZipFile"})
    if (const json::Value* member = JSON.Find(name))
      DebugLog(L"TFileManagementData.FromJSON: Ignoring redundant " + Utf8ToWide(name) +
               L" property: " + member->WideText());
  ReadDateTime(JSON, "created", FCreated);
  ReadDateTime(JSON, "modified", FModified);
  const json::Value* files = JSON.Find("files");
  // Without a "files" array the current list is kept as it is.
  if (!files || !files->IsArray()) return;
  FFiles.clear();
  for (const json::Value& item : files->Items()) {
    // Entries read before a bad item stay in the list, since it was already cleared.
    if (!item.IsObject()) throw Failure(L"Invalid class typecast");
    auto entry = std::make_unique<TProjectFileEntry>(L"");
    entry->FromJSON(item);
    FFiles.push_back(std::move(entry));
  }
}

void TFileManagementData::Clear() {
  FFiles.clear();
  // FProjectName is left as it is.
  FCreated = FModified = ProjectDateTimeNow();
  FVersion = L"1.0";
  FAuthor.clear();
}

TProjectFileEntry* TFileManagementData::AddFile(std::wstring_view FilePath, std::wstring_view HomePath) {
  // The existence check comes before the home check, so a missing file returns nullptr even with
  // an empty home path.
  if (!FileExists(FilePath)) return nullptr;
  if (TrimView(HomePath).empty()) throw Failure(L"HomePath must be provided when adding files");
  std::wstring relative = TPathUtils::CalculateRelativePath(HomePath, FilePath);
  // A case-insensitive duplicate returns the listed entry without touching FModified or its file
  // facts.
  if (TProjectFileEntry* found = FindFile(relative)) return found;
  FFiles.push_back(std::make_unique<TProjectFileEntry>(relative));
  FModified = ProjectDateTimeNow();
  // The size and time are filled only after the entry is appended.
  FFiles.back()->UpdateFileInfo(HomePath);
  return FFiles.back().get();
}

// Case-insensitive; the first match wins.
TProjectFileEntry* TFileManagementData::FindFile(std::wstring_view RelativePath) const {
  for (const auto& entry : FFiles)
    if (SameTextIgnoreCase(entry->FRelativePath, RelativePath)) return entry.get();
  return nullptr;
}

// Only the first case-insensitive match is removed, and FModified changes only on success.
bool TFileManagementData::RemoveFile(std::wstring_view RelativePath) {
  auto found = std::find_if(FFiles.begin(), FFiles.end(), [&](const auto& entry) {
    return SameTextIgnoreCase(entry->FRelativePath, RelativePath);
  });
  if (found == FFiles.end()) return false;
  FFiles.erase(found);
  FModified = ProjectDateTimeNow();
  return true;
}

void TFileManagementData::RefreshAllFiles(std::wstring_view HomePath) {
  if (TrimView(HomePath).empty()) throw Failure(L"HomePath must be provided when refreshing files");
  // Every entry, virtual folders included, gets fresh facts; missing files drop to size 0 and time
  // 0.
  for (const auto& entry : FFiles) entry->UpdateFileInfo(HomePath);
  FModified = ProjectDateTimeNow();
}

// --- TProjectData ---

json::Value TProjectData::ToJSON() const {
  json::Value root = json::Value::Object();
  root.Add("fileVersion", Text(FFileVersion));
  json::Value& project = root.Add("project", json::Value::Object());
  // Derived members are skipped here too, so even if set on FProject they never reach the file.
  for (const json::Member& member : FProject.Members())
    if (!IsDerivedProjectMember(member.name)) project.Add(member.name, member.value);
  root.Add("fileManagement", FFileManagement.ToJSON());
  return root;
}

void TProjectData::FromJSON(const json::Value& JSON) {
  FFileVersion = TextMember(JSON, "fileVersion");
  const json::Value* project = JSON.Find("project");
  // The copy is built in full before it replaces FProject; a missing or non-object "project" keeps
  // the current one.
  if (project && project->IsObject()) {
    json::Value copy = json::Value::Object();
    for (const json::Member& member : project->Members()) {
      if (IsDerivedProjectMember(member.name)) {
        DebugLog(L"TProjectData.FromJSON: Ignoring redundant " + Utf8ToWide(member.name) + L" property: " +
                 member.value.WideText());
        continue;
      }
      copy.Add(member.name, member.value);
    }
    FProject = std::move(copy);
  }
  const json::Value* management = JSON.Find("fileManagement");
  // A missing or non-object "fileManagement" keeps the current file list.
  if (management && management->IsObject()) FFileManagement.FromJSON(*management);
}

void TProjectData::Clear() {
  // Resets to the format version this code writes, an empty project object and a fresh file list.
  FFileVersion = L"3.0";
  FProject = json::Value::Object();
  FFileManagement.Clear();
}

bool TProjectData::LoadFromFile(std::wstring_view FilePath) {
  const std::wstring prefix = L"TProjectData.LoadFromFile: ";
  DebugLog(prefix + L"Reading raw file data from disk: " + std::wstring(FilePath));
  // A missing file returns false before any reading.
  if (!FileExists(FilePath)) {
    DebugLog(prefix + L"File not found on disk");
    return false;
  }
  try {
    DebugLog(prefix + L"Opening file stream");
    std::optional<std::string> bytes = ReadFileBytes(std::wstring(FilePath));
    if (!bytes) throw Failure(L"Cannot open file \"" + std::wstring(FilePath) + L"\"");
    DebugLog(prefix + L"Attempting UTF-8 encoding");
    std::string_view raw = *bytes;
    // The three-byte UTF-8 byte order mark is dropped so it does not reach the decoder or parser.
    if (raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
    // Any byte run that is not valid UTF-8, such as a lone byte 0xE9, makes strict decoding fail
    // and switches to the ANSI code page.
    std::optional<std::wstring> text = Utf8ToWideStrict(raw);
    bool ansi = !text;
    if (text) {
      DebugLog(prefix + L"UTF-8 read successful - " + std::to_wstring(text->size()) + L" characters");
    } else {
      DebugLog(prefix + L"UTF-8 encoding failed, falling back to ANSI - No mapping for the Unicode "
                        L"character exists in the target multi-byte code page");
      text = AnsiToWide(raw);
      DebugLog(prefix + L"ANSI fallback successful - " + std::to_wstring(text->size()) + L" characters");
    }
    DebugLog(prefix + L"Parsing JSON content");
    // The parser takes UTF-8, so ANSI text is encoded back to it first.
    std::optional<json::Value> root = json::Parse(WideToUtf8(*text));
    if (!root) {
      DebugLog(prefix + L"JSON parsing failed");
      // A parse failure returns false directly; a non-object root throws and is caught below.
      return false;
    }
    if (!root->IsObject()) throw Failure(L"Invalid class typecast");
    DebugLog(prefix + L"JSON parsing successful, populating data structures");
    // FromJSON can throw part way (a bad date or file item), leaving the fields read so far in
    // place.
    FromJSON(*root);
    DebugLog(prefix + (ansi ? L"SUCCESS with ANSI fallback (legacy project file)" : L"SUCCESS with UTF-8 encoding"));
    return true;
  } catch (const Failure& failure) {
    DebugLog(prefix + L"EXCEPTION - " + failure.message());
  } catch (const std::exception& error) {
    DebugLog(prefix + L"EXCEPTION - " + Utf8ToWide(error.what()));
  }
  return false;
}

// Written beside the file and then put in its place: a failed save leaves the
// previous file whole.
bool TProjectData::SaveToFile(std::wstring_view FilePath, std::wstring* Why) const {
  try {
    // ToJSON drops derived project members and writes files in list order.
    ReplaceFileContents(std::wstring(FilePath), json::WriteIndented(ToJSON()));
    return true;
  } catch (const SystemFailure& failure) {
    // A system failure yields the system's text for its code; any other exception is described as
    // it stands.
    if (Why) *Why = SystemErrorText(failure.error());
  } catch (...) {
    if (Why) *Why = DescribeCurrentException();
  }
  return false;
}

}  // namespace qh
