#include "content/content_store.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <new>

#include "common/base64.h"
#include "common/failure.h"
#include "common/file_identity.h"
#include "common/log.h"
#include "common/mapped_file.h"
#include "common/text.h"
#include "common/work_pool.h"
#include "content/appended_archive.h"
#include "content/html_encryption.h"
#include "content/text_decision.h"
#include "content/zip_archive.h"

namespace qh {

// One archive entry on its way into the store: planned in archive order,
// expanded and deciphered by a worker, then stored and logged in archive
// order, so the store and its lines never depend on which worker was first.
struct ArchiveLoad {
  enum class Step : uint8_t { Skipped, Refused, Expand } step = Step::Skipped;
  bool enciphered = false;
  bool loaded = false;
  ContentKind kind = ContentKind::Binary;
  const wchar_t* stage = L"ERROR: Failed to read ";
  std::wstring storeName;
  std::wstring failure = L"the entry was not read";
  ZipGrant grant;
  std::string bytes;
};

// One external file, read and deciphered by a worker, stored and logged in
// the order the scan found it.
struct ExternalLoad {
  std::wstring path;
  std::wstring storeName;
  bool unnamed = false;  // nothing before the suffix: no name to find it by
  bool loaded = false;
  ContentKind kind = ContentKind::Binary;
  std::wstring failure = L"the file was not read";
  std::string bytes;
};

namespace {

constexpr std::wstring_view kArchiveCipherSuffix = L".qhvx";
constexpr std::wstring_view kExternalCipherSuffix = L".brdx";
// An external file is read whole; the same bound as an archive entry.
constexpr uint64_t kMaxExternalFileSize = ZipLimits{}.maxEntrySize;

// Letter case as the system folds it; a single character passes through
// CharLowerW in the pointer's low word.
wchar_t Folded(wchar_t c) {
  if (c < 0x80) return AsciiLower(c);
  LPWSTR folded = CharLowerW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(c)));
  return static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(folded));
}

std::wstring Bytes(size_t count) { return std::to_wstring(count) + L" bytes"; }

// The lines of every entry and every lookup are composed only when someone
// will read them: thousands of them come at start-up.
template <typename Compose>
void Trace(Compose compose) {
  if (DebugLogActive()) DebugLog(compose());
}

std::wstring CurrentFolder() {
  std::error_code error;
  return std::filesystem::current_path(error).wstring();
}

ArchiveLoadFailure Failed(const std::wstring& exePath, std::wstring message) {
  return {std::move(message), std::filesystem::path(exePath).stem().wstring()};
}

// Below this many external files, starting workers would cost more than it saves.
constexpr size_t kExternalFilesForWorkers = 8;

ContentKind KindOf(std::string_view bytes) {
  return IsStoredAsText(bytes) ? ContentKind::Text : ContentKind::Binary;
}

std::wstring WithTrailingDelimiter(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder;
}

// Deciphered straight from a view of the file, which others may go on reading,
// writing or deleting meanwhile.
std::string DecipherFile(const std::wstring& path, std::wstring_view password) {
  MappedFile file;
  if (!file.Open(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, kMaxExternalFileSize)) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_TOO_LARGE) throw Failure(L"The file is larger than allowed");
    throw Failure(L"Cannot open file, error " + std::to_wstring(error));
  }
  return THTMLEncryption::DecryptBytes(file.bytes(), password);
}

// A worker's failure is its entry's refusal, with the reason its debug line
// gives; anything else thrown keeps the entry's default reason.
template <class Load, class Work>
void LoadOrRefuse(Load& load, Work&& work) noexcept {
  try {
    work();
    load.loaded = true;
  } catch (const Failure& failure) {
    load.failure = failure.message();
  } catch (const std::bad_alloc&) {
    load.failure = L"not enough memory";
  } catch (...) {
  }
}

// Runs on a worker: nothing here touches the store or writes a line.
void ExpandArchiveEntry(ArchiveLoad& load, std::wstring_view password) noexcept {
  LoadOrRefuse(load, [&] {
    load.bytes = ZipArchive::Expand(load.grant, std::move(load.bytes));
    if (load.enciphered) {
      load.stage = L"ERROR: Failed to decrypt ";
      THTMLEncryption::DecryptInPlace(load.bytes, password);
    }
    load.kind = KindOf(load.bytes);
  });
  if (!load.loaded) load.bytes = std::string();
}

void DecipherExternalFile(ExternalLoad& load, std::wstring_view password) noexcept {
  if (load.unnamed) return;
  LoadOrRefuse(load, [&] {
    load.bytes = DecipherFile(load.path, password);
    load.kind = KindOf(load.bytes);
  });
}

// The "*.brdx" files of Folder, then those of each sub-folder in turn, in the
// order the file system lists them.
void CollectExternalFiles(const std::wstring& Folder, const std::wstring& root,
                          const std::vector<FileIdentity>& skipped, std::vector<ExternalLoad>& found) {
  std::wstring folder = WithTrailingDelimiter(Folder);
  std::vector<std::wstring> files, folders;
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring_view entry = data.cFileName;
    // A link (junction or symbolic) could lead anywhere on the machine, or round
    // in a circle: the scan stays inside the real folder tree.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (entry != L"." && entry != L"..") folders.emplace_back(entry);
    } else if (EndsWithIgnoreAsciiCase(entry, kExternalCipherSuffix)) {
      files.emplace_back(entry);
    }
  } while (FindNextFileW(search, &data));
  FindClose(search);
  for (const std::wstring& file : files) {
    std::wstring path = folder + file;
    std::wstring relative = path.substr(std::min(root.size(), path.size()));
    std::wstring storeName = relative.substr(0, relative.size() - kExternalCipherSuffix.size());
    bool unnamed = file.size() == kExternalCipherSuffix.size();
    found.push_back({.path = std::move(path), .storeName = std::move(storeName), .unnamed = unnamed});
  }
  for (const std::wstring& sub : folders) {
    if (!skipped.empty()) {
      const std::optional<FileIdentity> identity = IdentityOf(folder + sub);
      if (identity && std::find(skipped.begin(), skipped.end(), *identity) != skipped.end()) {
        DebugLog(L"Skipping a folder the page writes to: " + folder + sub);
        continue;
      }
    }
    CollectExternalFiles(folder + sub, root, skipped, found);
  }
}

}  // namespace

std::wstring WithBackslashes(std::wstring_view name) {
  std::wstring swapped(name);
  for (wchar_t& c : swapped)
    if (c == L'/') c = L'\\';
  return swapped;
}

std::wstring ContentPasswordFor(std::wstring_view contentHash, std::wstring_view guid) {
  return std::wstring(TrimView(contentHash).empty() ? guid : contentHash);
}

size_t ContentStore::FoldedHash::operator()(std::wstring_view name) const {
  uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
  for (wchar_t c : name) hash = (hash ^ static_cast<uint16_t>(Folded(c))) * 0x100000001b3ull;
  return static_cast<size_t>(hash);
}

bool ContentStore::FoldedEqual::operator()(std::wstring_view a, std::wstring_view b) const {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && Folded(a[i]) != Folded(b[i])) return false;
  return true;
}

ContentStore::ContentStore(std::wstring contentPassword) : password_(std::move(contentPassword)) {}

void ContentStore::Clear() {
  entries_.clear();
  index_.clear();
  emptyNames_.clear();
  textCount_ = binaryCount_ = 0;
}

void ContentStore::Count(ContentKind kind, int change) {
  (kind == ContentKind::Text ? textCount_ : binaryCount_) += change;
}

void ContentStore::Remove(uint32_t position) {
  const ContentEntry& entry = *entries_[position];
  Count(entry.kind, -1);
  index_.erase(entry.name);
  // A new empty entry rather than emptying the old one: an answer may still be
  // streaming the old bytes to the browser.
  entries_[position] = std::make_shared<ContentEntry>(ContentEntry{entry.name, entry.kind, {}});
}

ContentKind ContentStore::Store(std::wstring name, std::string bytes) {
  ContentKind kind = KindOf(bytes);
  return Put(std::move(name), std::move(bytes), kind);
}

ContentKind ContentStore::Put(std::wstring name, std::string bytes, ContentKind kind) {
  if (name.empty()) return kind;
  auto found = index_.find(name);
  if (bytes.empty()) {
    if (found != index_.end()) Remove(found->second);
    emptyNames_.insert(std::move(name));
    return kind;
  }
  emptyNames_.erase(name);
  if (found != index_.end()) {
    // Replaced at its place, whichever kind it had: one name, one entry. The
    // old entry lives on while an answer still streams its bytes.
    std::shared_ptr<ContentEntry>& held = entries_[found->second];
    Count(held->kind, -1);
    held = std::make_shared<ContentEntry>(ContentEntry{held->name, kind, std::move(bytes)});
  } else {
    index_.emplace(name, static_cast<uint32_t>(entries_.size()));
    entries_.push_back(std::make_shared<ContentEntry>(ContentEntry{std::move(name), kind, std::move(bytes)}));
  }
  Count(kind, +1);
  return kind;
}

// In the order of the lookup's first two steps: an entry found by an earlier
// name wins over an empty file of a later one.
bool ContentStore::IsEmptyFile(std::wstring_view name) const {
  if (emptyNames_.empty() || FindExact(name)) return false;
  if (emptyNames_.find(name) != emptyNames_.end()) return true;
  if (name.find(L'/') == std::wstring_view::npos) return false;
  std::wstring normalized = WithBackslashes(name);
  return !FindExact(normalized) && emptyNames_.find(normalized) != emptyNames_.end();
}

const ContentEntry* ContentStore::FindExact(std::wstring_view name) const {
  auto found = index_.find(name);
  return found == index_.end() ? nullptr : entries_[found->second].get();
}

std::shared_ptr<const ContentEntry> ContentStore::Share(const ContentEntry* entry) const {
  if (!entry) return nullptr;
  auto found = index_.find(entry->name);
  if (found == index_.end() || entries_[found->second].get() != entry) return nullptr;
  return entries_[found->second];
}

const ContentEntry* ContentStore::Find(std::wstring_view name) const {
  Trace([&] {
    return L"GetMemoryFileContent: Looking for \"" + PageTextForLog(name) + L"\" (Text: " +
           std::to_wstring(textCount_) + L" files, Binary: " + std::to_wstring(binaryCount_) + L" files)";
  });
  auto found = [](const ContentEntry* entry, const wchar_t* how, std::wstring_view asked) {
    Trace([&] {
      return L"GetMemoryFileContent: Found " + std::wstring(how) +
             (entry->kind == ContentKind::Text ? L" text match: " : L" binary match: ") + PageTextForLog(asked);
    });
    return entry;
  };
  if (const ContentEntry* entry = FindExact(name)) return found(entry, L"direct", name);
  if (name.find(L'/') != std::wstring_view::npos) {
    std::wstring normalized = WithBackslashes(name);
    if (const ContentEntry* entry = FindExact(normalized)) return found(entry, L"normalized", normalized);
  }
  // Only a whole trailing part of a path: "a.js" must not answer for "data.js",
  // and an empty name answers for nothing.
  Trace([] { return std::wstring(L"GetMemoryFileContent: Available files:"); });
  size_t textIndex = 0;
  for (const std::shared_ptr<ContentEntry>& held : entries_) {
    const ContentEntry& entry = *held;
    if (entry.bytes.empty() || entry.kind != ContentKind::Text) continue;
    Trace([&] { return L"  [" + std::to_wstring(textIndex) + L"] \"" + entry.name + L"\""; });
    ++textIndex;
    std::wstring_view candidate = entry.name;
    if (!name.empty() && candidate.size() > name.size() && candidate.ends_with(name)) {
      wchar_t before = candidate[candidate.size() - name.size() - 1];
      if (before == L'/' || before == L'\\') {
        Trace([&] { return L"GetMemoryFileContent: Found partial match: " + entry.name; });
        return &entry;
      }
    }
  }
  Trace([&] { return L"GetMemoryFileContent: NOT FOUND: " + PageTextForLog(name); });
  return nullptr;
}

std::wstring ContentStore::GetMemoryFileContent(std::wstring_view AFileName) const {
  const ContentEntry* entry = Find(AFileName);
  if (!entry) return {};
  return entry->kind == ContentKind::Text ? Utf8ToWide(entry->bytes) : Base64Encode(entry->bytes);
}

std::optional<std::string> ContentStore::GetMemoryFileStream(std::wstring_view AFileName) const {
  const ContentEntry* entry = Find(AFileName);
  if (!entry) return std::nullopt;
  return entry->bytes;
}

std::optional<ArchiveLoadFailure> ContentStore::LoadZipFromExe(const std::wstring& ExePath) {
  Clear();
  DebugLog(L"Loading zip from exe file: " + ExePath);
  std::error_code error;
  if (!std::filesystem::is_regular_file(ExePath, error)) {
    std::wstring folder = CurrentFolder();
    DebugLog(L"ERROR: Exe file not found: " + ExePath);
    DebugLog(L"Current directory: " + folder);
    return Failed(ExePath, L"Exe file not found: " + ExePath + L"\r\nCurrent dir: " + folder);
  }
  AppendedData overlay;
  if (!ExtractAppendedZipToStream(ExePath, overlay)) {
    DebugLog(L"ERROR: Failed to extract appended zip from: " + ExePath);
    return Failed(ExePath, L"Failed to extract appended zip from: " + ExePath);
  }
  // An archive that cannot be read is reported like missing data: the program
  // goes on with an empty store.
  std::optional<ZipArchive> archive;
  try {
    archive = ZipArchive::Open(overlay.bytes());
  } catch (const Failure& failure) {
    DebugLog(L"ERROR: Failed to open appended zip from: " + ExePath + L": " + failure.message());
    return Failed(ExePath, L"Failed to extract appended zip from: " + ExePath);
  }
  const std::vector<ZipEntry>& entries = archive->entries();
  DebugLog(L"Zip opened successfully. File count: " + std::to_wstring(entries.size()));
  entries_.reserve(entries.size());
  index_.reserve(entries.size());
  std::vector<ArchiveLoad> loads(entries.size());
  std::vector<size_t> expanded;
  for (size_t i = 0; i < entries.size(); ++i) {
    PlanArchiveEntry(*archive, entries[i], loads[i]);
    if (loads[i].step == ArchiveLoad::Step::Expand) expanded.push_back(i);
  }
  ForEachOnWorkers(expanded.size(), workers_,
                   [&](size_t item) { ExpandArchiveEntry(loads[expanded[item]], password_); });
  for (size_t i = 0; i < entries.size(); ++i) FinishArchiveEntry(entries[i], loads[i]);
  DebugLog(L"Successfully loaded " + std::to_wstring(textCount_) + L" text files and " +
           std::to_wstring(binaryCount_) + L" binary files to memory VFS");
  return std::nullopt;
}

// In archive order, before any worker starts: the archive's total budget and
// the claims on its bytes go to the entries that come first.
void ContentStore::PlanArchiveEntry(ZipArchive& archive, const ZipEntry& entry, ArchiveLoad& load) const {
  const std::wstring& name = entry.name;
  if (entry.IsFolder()) return;
  load.enciphered = EndsWithIgnoreAsciiCase(name, kArchiveCipherSuffix);
  load.storeName = load.enciphered ? name.substr(0, name.size() - kArchiveCipherSuffix.size()) : name;
  if (load.storeName.empty()) return;
  load.step = ArchiveLoad::Step::Refused;
  try {
    load.grant = archive.Admit(entry);
    load.step = ArchiveLoad::Step::Expand;
    // Taken from the heap here, on one thread, and first touched by the
    // worker: under Wine, workers that each grow the heap wait on its lock
    // and on one another's changes to the address space.
    load.bytes.reserve(load.grant.size);
  } catch (const Failure& failure) {
    load.failure = failure.message();
  } catch (const std::bad_alloc&) {
    // The worker asks again and reports what it finds.
  }
}

void ContentStore::FinishArchiveEntry(const ZipEntry& entry, ArchiveLoad& load) {
  const std::wstring& name = entry.name;
  if (load.step == ArchiveLoad::Step::Skipped) {
    DebugLog((entry.IsFolder() ? L"Skipping directory: " : L"Skipping entry without a name: ") + name);
    return;
  }
  bool enciphered = load.enciphered;
  if (enciphered) Trace([&] { return L"Processing encrypted file: " + name + L" -> " + load.storeName; });
  if (!load.loaded) {
    DebugLog(load.stage + name + L": " + load.failure);
    return;
  }
  size_t size = load.bytes.size();
  std::wstring logged = enciphered ? name + L" -> " + load.storeName : name;
  ContentKind kind = Put(std::move(load.storeName), std::move(load.bytes), load.kind);
  Trace([&] {
    std::wstring line = enciphered ? L"Decrypted " : L"Loaded ";
    line += kind == ContentKind::Text ? L"text file: " : L"binary file: ";
    line += logged + L" (" + Bytes(size);
    if (kind == ContentKind::Binary)
      line += (enciphered ? L", Base64: " : L",  Base64: ") + std::to_wstring(Base64EncodedLength(size)) + L" chars";
    return line + L")";
  });
}

void ContentStore::LoadExternalEncryptedFiles(const std::wstring& Folder, std::span<const std::wstring> Skipped) {
  std::error_code error;
  if (!std::filesystem::is_directory(Folder, error)) {
    DebugLog(L"LoadExternalEncryptedFiles: Directory not found: " + Folder);
    return;
  }
  DebugLog(L"Scanning for external encrypted (.brdx) files in: " + Folder);
  int count = ScanExternalEncryptedFiles(Folder, Folder, Skipped);
  DebugLog(L"Loaded " + std::to_wstring(count) + L" external encrypted files");
}

int ContentStore::ScanExternalEncryptedFiles(const std::wstring& Folder, const std::wstring& Root,
                                             std::span<const std::wstring> Skipped) {
  std::vector<FileIdentity> skipped;
  for (const std::wstring& folder : Skipped)
    if (std::optional<FileIdentity> identity = folder.empty() ? std::nullopt : IdentityOf(folder))
      skipped.push_back(*identity);
  std::vector<ExternalLoad> files;
  CollectExternalFiles(Folder, WithTrailingDelimiter(Root), skipped, files);
  size_t workers = files.size() >= kExternalFilesForWorkers ? workers_ : 1;
  ForEachOnWorkers(files.size(), workers, [&](size_t item) { DecipherExternalFile(files[item], password_); });
  int count = 0;
  for (ExternalLoad& file : files) {
    if (file.unnamed) {
      DebugLog(L"Skipping external file without a name: " + file.path);
      continue;
    }
    DebugLog(L"Loading external encrypted file: " + file.path + L" -> " + file.storeName);
    if (!file.loaded) {
      DebugLog(L"ERROR: Failed to decrypt external file " + file.path + L": " + file.failure);
      continue;
    }
    size_t size = file.bytes.size();
    ContentKind kind = Put(file.storeName, std::move(file.bytes), file.kind);
    DebugLog(std::wstring(kind == ContentKind::Text ? L"Loaded external text file: "
                                                    : L"Loaded external binary file: ") +
             file.storeName + L" (" + Bytes(size) + L")");
    ++count;
  }
  return count;
}

}  // namespace qh
