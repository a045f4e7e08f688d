#pragma once
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace qh::test {

// A fresh folder under the temporary folder, removed with everything in it.
class ScratchFolder {
public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::wstring str() const { return path_.wstring(); }
  std::filesystem::path Write(std::wstring_view name, std::string_view bytes) const;

private:
  std::filesystem::path path_;
};

// A copy of `source` put at `at` (over whatever was there), for places no
// scratch folder can stand in for, such as beside the program; removed when the
// object goes, so that a test that stops early leaves it behind no more than
// one that runs to its end.
class PlantedFile {
public:
  PlantedFile(const std::filesystem::path& source, std::filesystem::path at);
  ~PlantedFile();
  PlantedFile(const PlantedFile&) = delete;
  PlantedFile& operator=(const PlantedFile&) = delete;

  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

// The system's short (8.3) name of an existing path; empty when it cannot tell.
std::wstring ShortPathName(const std::filesystem::path& path);

// The host's name of a path under Wine (where the host's tools can make names
// Windows refuses, and links Wine shows); empty elsewhere.
std::wstring HostName(const std::filesystem::path& path);

// A fresh key HKCU\Software\QuillhavenTests-<unique>, deleted with its whole tree.
class ScratchRegistryKey {
public:
  // A key of a name of its own under `parent` (relative to HKEY_CURRENT_USER;
  // empty for a key right under the hive).
  explicit ScratchRegistryKey(const std::wstring& parent = L"Software");
  ~ScratchRegistryKey();
  ScratchRegistryKey(const ScratchRegistryKey&) = delete;
  ScratchRegistryKey& operator=(const ScratchRegistryKey&) = delete;

  // Relative to HKEY_CURRENT_USER.
  const std::wstring& path() const { return path_; }

private:
  std::wstring path_;
};

// The process's current folder moved to `folder` while it lives (programs
// started meanwhile inherit it), and back when it goes.
class ScopedCurrentFolder {
public:
  explicit ScopedCurrentFolder(const std::filesystem::path& folder);
  ~ScopedCurrentFolder();
  ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
  ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

  bool moved() const { return moved_; }

private:
  std::wstring previous_;
  bool moved_ = false;
};

// Sets an environment variable (or removes it, for nullptr) and restores it.
class ScopedEnvironment {
public:
  ScopedEnvironment(const wchar_t* name, const wchar_t* value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  std::wstring name_;
  std::wstring previous_;
  bool hadPrevious_;
};

// A new file of `size` zero bytes that takes no room where the disk allows it
// (its parent folders made too), for sizes a test cannot afford to write.
// Returns `path`; a file that cannot be made is a test failure.
std::filesystem::path SparseFile(const std::filesystem::path& path, uint64_t size);

// A file's bytes ("" when it cannot be read).
std::string FileBytes(const std::filesystem::path& file);
// Every file under the folder with its bytes, by path relative to it: a listing
// and the contents at once, to show what an operation changed or did not.
std::map<std::wstring, std::string> FilesUnder(const std::filesystem::path& folder);

// A fresh folder on another volume than the temporary folder, removed with
// everything in it: under Wine one in the host's memory file system
// (Z:\dev\shm), which no rename from the temporary folder can reach.
class OtherVolumeFolder {
public:
  OtherVolumeFolder();
  ~OtherVolumeFolder();
  OtherVolumeFolder(const OtherVolumeFolder&) = delete;
  OtherVolumeFolder& operator=(const OtherVolumeFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Whether the system refuses a rename from `folder` to here as one across
  // volumes; tests skip where it does not.
  bool OtherThan(const std::filesystem::path& folder) const;

private:
  std::filesystem::path path_;
};

// The folder of the running test program (where the built programs lie too).
std::filesystem::path ProgramFolder();

}  // namespace qh::test
