#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qh {

struct ArchiveLoad;
struct ExternalLoad;
class ZipArchive;
struct ZipEntry;

enum class ContentKind : uint8_t { Text, Binary };

// Why the appended archive could not be loaded, as the user is told: start-up
// shows `message` under `caption` (the executable's name) through the dialog
// service, with an OK button.
struct ArchiveLoadFailure {
  std::wstring message;
  std::wstring caption;
};

struct ContentEntry {
  std::wstring name;
  ContentKind kind = ContentKind::Binary;
  std::string bytes;  // exactly the file's bytes; a text entry's are valid UTF-8
};

// The name with every "/" turned into "\", the second name a lookup tries.
std::wstring WithBackslashes(std::wstring_view name);

// The password of enciphered content: the project's content hash exactly as
// stored (blanks included) when it holds more than blanks, else its GUID.
std::wstring ContentPasswordFor(std::wstring_view contentHash, std::wstring_view guid);

// The packaged application in memory: the archive appended to the executable
// plus the enciphered content files beside it, found by name without regard to
// letter case. Every entry keeps its raw bytes once; the text and Base64 forms
// are made only when a caller asks for them.
class ContentStore {
public:
  explicit ContentStore(std::wstring contentPassword = {});

  // Threads that expand and decipher entries while loading (0: one per
  // logical processor). Whatever the number, the store and its debug lines
  // come out the same.
  void SetLoadWorkers(size_t workers) { workers_ = workers; }

  // Empties the store and fills it from the archive appended to ExePath. A
  // missing or unreadable archive leaves the store empty and says why.
  [[nodiscard]] std::optional<ArchiveLoadFailure> LoadZipFromExe(const std::wstring& ExePath);
  // Adds the "*.brdx" files in Folder and below; they replace archive entries.
  // The folders in Skipped (by identity, whatever their names) are not entered:
  // what a page can write there must not become a page of the application.
  void LoadExternalEncryptedFiles(const std::wstring& Folder, std::span<const std::wstring> Skipped = {});
  // The recursive worker: the number of files loaded from Folder and below.
  int ScanExternalEncryptedFiles(const std::wstring& Folder, const std::wstring& Root,
                                 std::span<const std::wstring> Skipped = {});

  // A text entry's text, a binary entry's bytes in Base64, or empty.
  std::wstring GetMemoryFileContent(std::wstring_view AFileName) const;
  // The entry's bytes, or nothing.
  std::optional<std::string> GetMemoryFileStream(std::wstring_view AFileName) const;

  // The lookup behind both, with its debug lines: the name itself, the name with
  // "/" turned into "\", then a text entry whose name ends with the name at a
  // folder boundary (letter case counts there).
  const ContentEntry* Find(std::wstring_view name) const;
  // One name exactly (letter case aside), without debug lines.
  const ContentEntry* FindExact(std::wstring_view name) const;
  // The found entry, kept alive by the holder even when the store replaces,
  // removes or clears it meanwhile (an answer streams its bytes without a copy).
  std::shared_ptr<const ContentEntry> Share(const ContentEntry* entry) const;

  // Whether the name (itself, or with "/" turned into "\") is that of an empty
  // file of the application: the store holds no entry for one, only its name.
  // An entry that the same steps find first wins.
  bool IsEmptyFile(std::wstring_view name) const;

  // Adds or replaces the entry, deciding text or binary from the bytes; empty
  // bytes remove the entry and keep the name as an empty file. Returns the kind
  // the bytes were given.
  ContentKind Store(std::wstring name, std::string bytes);
  void Clear();

  size_t TextCount() const { return textCount_; }
  size_t BinaryCount() const { return binaryCount_; }

private:
  void PlanArchiveEntry(ZipArchive& archive, const ZipEntry& entry, ArchiveLoad& load) const;
  void FinishArchiveEntry(const ZipEntry& entry, ArchiveLoad& load);
  ContentKind Put(std::wstring name, std::string bytes, ContentKind kind);
  void Remove(uint32_t position);
  void Count(ContentKind kind, int change);

  std::wstring password_;
  size_t workers_ = 0;
  // In the order added; a removed entry stays behind as a hole with no bytes.
  // Shared, never changed once made: a change puts a new entry in its place.
  std::vector<std::shared_ptr<ContentEntry>> entries_;
  // Letter case is ignored by the hash and the comparison themselves, so a
  // lookup needs no lower-cased copy of the name.
  struct FoldedHash {
    using is_transparent = void;
    size_t operator()(std::wstring_view name) const;
  };
  struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::wstring_view a, std::wstring_view b) const;
  };
  // Name -> position in entries_.
  std::unordered_map<std::wstring, uint32_t, FoldedHash, FoldedEqual> index_;
  // Names given with no bytes; never also in index_.
  std::unordered_set<std::wstring, FoldedHash, FoldedEqual> emptyNames_;
  size_t textCount_ = 0;
  size_t binaryCount_ = 0;
};

}  // namespace qh
