#include "common/replacing_file.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/file_identity.h"
#include "common/path_text.h"
#include "common/system_error.h"
#include "common/text.h"
#include "common/unique_handle.h"

namespace qh {
namespace {

// The system's error is taken before anything else can replace it.
[[noreturn]] void Fail(const wchar_t* what, const std::filesystem::path& file) {
  DWORD error = GetLastError();
  throw SystemFailure(what + file.wstring() + L" (system error " + std::to_wstring(error) + L")", error);
}

constexpr std::wstring_view kTemporaryMark = L".qh-";
constexpr std::wstring_view kTemporaryEnd = L".tmp";

// Unique among the processes and the files of this one.
std::wstring TemporarySuffix() {
  static std::atomic<unsigned> counter{0};
  return std::wstring(kTemporaryMark) + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) +
         std::wstring(kTemporaryEnd);
}

// The longest name a folder entry takes, and the longest path the system's
// calls take in the plain form (without the terminating zero).
constexpr size_t kLongestName = 255;
constexpr size_t kLongestPlainPath = MAX_PATH - 1;

// The part of the destination's name that a temporary file's name begins with:
// the whole name where it fits with the suffix, else its start (never half of
// a surrogate pair), so that every destination has a temporary file beside it.
std::wstring_view TemporaryStem(std::wstring_view name, size_t suffixLength) {
  return CutToLength(name, kLongestName > suffixLength ? kLongestName - suffixLength : 0);
}

constexpr std::wstring_view kLongForm = L"\\\\?\\";
constexpr std::wstring_view kLongFormShare = L"\\\\?\\UNC\\";

// A path past the plain form's limit in the long-path form, which the system
// takes up to its own far greater limit.
std::filesystem::path InLongForm(const std::filesystem::path& path) {
  const std::wstring& text = path.native();
  if (text.size() <= kLongestPlainPath || text.starts_with(kLongForm)) return path;
  if (text.starts_with(L"\\\\")) return std::wstring(kLongFormShare) + text.substr(2);
  return std::wstring(kLongForm) + text;
}

// "<name>.qh-<process>-<count>.tmp" beside the destination, the name shortened
// where it must be.
std::filesystem::path TemporaryFor(const std::filesystem::path& destination) {
  const std::wstring suffix = TemporarySuffix();
  std::filesystem::path temporary = destination.parent_path();
  temporary /= std::wstring(TemporaryStem(destination.filename().native(), suffix.size())) + suffix;
  return InLongForm(temporary);
}

bool AllDigits(std::wstring_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// The process id in a temporary suffix (".qh-<process>-<count>.tmp"), or
// nothing for a text of another shape.
std::optional<DWORD> SuffixOwner(std::wstring_view suffix) {
  if (!suffix.starts_with(kTemporaryMark) || !suffix.ends_with(kTemporaryEnd)) return std::nullopt;
  const std::wstring_view numbers =
      suffix.substr(kTemporaryMark.size(), suffix.size() - kTemporaryMark.size() - kTemporaryEnd.size());
  const size_t dash = numbers.find(L'-');
  if (dash == std::wstring_view::npos) return std::nullopt;
  const std::wstring_view process = numbers.substr(0, dash);
  if (!AllDigits(process) || process.size() > 10 || !AllDigits(numbers.substr(dash + 1))) return std::nullopt;
  const unsigned long long id = std::stoull(std::wstring(process));
  if (id > MAXDWORD) return std::nullopt;
  return static_cast<DWORD>(id);
}

// The process id in a temporary file's name ("<name>.qh-<process>-<count>.tmp"),
// or nothing for a name of another shape.
std::optional<DWORD> TemporaryOwner(std::wstring_view name) {
  const size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::wstring_view::npos || mark == 0) return std::nullopt;
  return SuffixOwner(name.substr(mark));
}

// A process that cannot be opened for another reason (another user's) runs.
bool ProcessHasEnded(DWORD id) {
  const UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, id));
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
  return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
}

UniqueHandle CreateTemporary(const std::filesystem::path& temporary, const std::filesystem::path& destination) {
  UniqueHandle file(
      CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) Fail(L"Cannot create file: ", destination);
  return file;
}

void WritePieces(HANDLE file, std::string_view bytes, const std::filesystem::path& destination) {
  // In pieces: one call writes at most 4 GiB.
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t at = 0; at < bytes.size();) {
    DWORD piece = static_cast<DWORD>(std::min(bytes.size() - at, kPiece));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + at, piece, &written, nullptr) || written != piece)
      Fail(L"Cannot write file: ", destination);
    at += piece;
  }
}

// Through the system's cache to the disk: only then may the file replace another.
void FlushThrough(HANDLE file, const std::filesystem::path& destination) {
  if (!FlushFileBuffers(file)) Fail(L"Cannot write file: ", destination);
}

}  // namespace

ReplacingFile::ReplacingFile(const std::filesystem::path& destination)
    : destination_(AbsolutePath(destination)), temporary_(TemporaryFor(destination_)) {}

ReplacingFile::~ReplacingFile() {
  open_.reset();
  if (!committed_) DeleteFileW(temporary_.c_str());
}

void ReplacingFile::Write(std::string_view bytes) const {
  const UniqueHandle file = CreateTemporary(temporary_, destination_);
  WritePieces(file.get(), bytes, destination_);
  FlushThrough(file.get(), destination_);
}

void ReplacingFile::Append(std::string_view bytes) {
  if (!open_) open_ = CreateTemporary(temporary_, destination_);
  WritePieces(open_.get(), bytes, destination_);
}

void ReplacingFile::FlushAppended() {
  if (open_) {
    FlushThrough(open_.get(), destination_);
    open_.reset();
  }
}

void ReplacingFile::Commit() {
  FlushAppended();
  if (!MoveFileExW(temporary_.c_str(), destination_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    Fail(L"Cannot replace file: ", destination_);
  committed_ = true;
}

// Renamed through the handle it returns, not by name: a handle opened before
// another handle's rename still names the old path where the system deletes by
// the name a handle knows (as Wine does), and would not take the file away.
UniqueHandle ReplacingFile::PlaceIfFree() {
  FlushAppended();
  UniqueHandle placed(CreateFileW(temporary_.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  0, nullptr));
  if (!placed) return placed;
  const std::wstring& name = destination_.native();
  std::vector<std::byte> buffer(offsetof(FILE_RENAME_INFO, FileName) + (name.size() + 1) * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::copy(name.begin(), name.end(), rename->FileName);
  rename->FileName[name.size()] = L'\0';
  if (!SetFileInformationByHandle(placed.get(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size())))
    return UniqueHandle();
  committed_ = true;
  return placed;
}

void ReplaceFileContents(const std::filesystem::path& destination, std::string_view bytes) {
  ReplacingFile file(destination);
  file.Write(bytes);
  file.Commit();
}

bool IsReplacingTemporary(const std::filesystem::path& file) {
  return TemporaryOwner(file.filename().wstring()).has_value();
}

namespace {

// The name a file has in its folder, whatever name reached it (its short
// name, another letter case).
std::wstring OwnNameOf(const std::filesystem::path& file) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(InLongForm(file).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return file.filename().wstring();
  FindClose(search);
  return found.cFileName;
}

// Those whose name `named` takes: every one, or those of one destination.
void RemoveAbandoned(const std::filesystem::path& folder, const std::function<bool(std::wstring_view)>& named) {
  // A folder that cannot be listed keeps what it has: nothing of this may fail the caller.
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::wstring name = entry->path().filename().wstring();
    const std::optional<DWORD> owner = TemporaryOwner(name);
    std::error_code kind;
    if (owner && *owner != GetCurrentProcessId() && named(name) && entry->is_regular_file(kind) &&
        ProcessHasEnded(*owner))
      DeleteFileW(entry->path().c_str());
  }
}

}  // namespace

void RemoveAbandonedTemporaries(const std::filesystem::path& folder) {
  RemoveAbandoned(folder, [](std::wstring_view) { return true; });
}

// A destination that exists may have been written under another of its
// names (its long name where this one is short, or the other way round): its
// temporary files are known by whom their names lead to. A name cut short to
// fit leads nowhere, and is matched against the destination's long name too.
void RemoveAbandonedTemporariesOf(const std::filesystem::path& destination) {
  const std::filesystem::path full = AbsolutePath(destination);
  const std::filesystem::path folder = full.parent_path();
  const std::wstring destinationName = full.filename().wstring();
  const std::optional<FileIdentity> identity = IdentityOf(full);
  const std::wstring longName = identity ? OwnNameOf(full) : destinationName;
  RemoveAbandoned(folder, [&](std::wstring_view name) {
    const size_t mark = name.rfind(kTemporaryMark);
    const std::wstring_view stem = name.substr(0, mark);
    const size_t suffixLength = name.size() - mark;
    return SameTextIgnoreCase(stem, TemporaryStem(destinationName, suffixLength)) ||
           SameTextIgnoreCase(stem, TemporaryStem(longName, suffixLength)) ||
           (identity && IdentityOf(folder / stem) == identity);
  });
}

}  // namespace qh
