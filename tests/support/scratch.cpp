/*
 * Gives tests places of their own that go away with them: folders, files, registry keys, the
 * current folder and environment variables, each restored or removed by its destructor. Their
 * names come from UniqueName, so runs and objects never share one. Alongside are readers that show
 * a file's or a folder's bytes, and lookups of a path's short and host names.
 */
#include "support/scratch.h"

#include <winioctl.h>

#include <fstream>
#include <iterator>
#include <utility>

#include <gtest/gtest.h>

#include "common/text.h"
#include "common/unique_handle.h"

namespace qh::test {
namespace {

// Process id, tick count and a per-process counter together keep names apart across processes and
// within one millisecond; for example, prefix "qhtest_", id 4120, tick 90000 and the third call
// give "qhtest_4120_90000_3".
std::wstring UniqueName(std::wstring_view prefix) {
  static int counter = 0;
  return std::wstring(prefix) + std::to_wstring(GetCurrentProcessId()) + L"_" +
         std::to_wstring(GetTickCount64()) + L"_" + std::to_wstring(++counter);
}

// The host's memory file system is shared by every test run on the machine: a
// folder there carries the name of its run's Wine prefix, so that the run's end
// sweeps up what its own tests left and nothing of a run beside it.
std::wstring OtherVolumePrefix() {
  // Trailing slashes go first, so "/tmp/run-a/" and "/tmp/run-a" both give "qhtest_run-a_". With
  // no slash at all, find_last_of yields npos, npos + 1 is 0, and the whole value is kept. An
  // unset WINEPREFIX gives plain "qhtest_".
  std::wstring prefix = GetEnvironmentText(L"WINEPREFIX");
  while (!prefix.empty() && prefix.back() == L'/') prefix.pop_back();
  const std::wstring run = prefix.substr(prefix.find_last_of(L'/') + 1);
  return run.empty() ? L"qhtest_" : L"qhtest_" + run + L"_";
}

}  // namespace

std::filesystem::path SparseFile(const std::filesystem::path& path, uint64_t size) {
  std::filesystem::create_directories(path.parent_path());
  // CREATE_NEW fails on an existing path, so a leftover file makes the expectation below fail
  // instead of being reused.
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD returned = 0;
  // The result of the sparse request is not checked: where the volume refuses it, the file is
  // still made, as ordinary zeros.
  if (file) DeviceIoControl(file.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(size);
  EXPECT_TRUE(file && SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.get()))
      << "no file of " << size << " bytes at " << path.string();
  return path;
}

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A stream that failed to open yields no characters, hence "".
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::map<std::wstring, std::string> FilesUnder(const std::filesystem::path& folder) {
  std::map<std::wstring, std::string> files;
  // This overload throws when the folder is missing. Keys use the system's separators, such as
  // "sub\\a.txt".
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), folder).wstring()] = FileBytes(entry.path());
  return files;
}

std::wstring ShortPathName(const std::filesystem::path& path) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
  // On a buffer too small, the call returns the size it needs, which is MAX_PATH or more, and 0 on
  // failure: both give "".
  return length && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

std::wstring HostName(const std::filesystem::path& path) {
  using ToUnixName = char*(CDECL*)(const wchar_t*);
  // The export exists only in Wine's kernel32, so elsewhere the lookup is null and the result is
  // "". The returned name lives on the process heap and is freed here.
  auto toUnix = reinterpret_cast<ToUnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return L"";
  char* name = toUnix(path.c_str());
  std::wstring result = name ? Utf8ToWide(name) : L"";
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

ScratchFolder::ScratchFolder() {
  path_ = std::filesystem::temp_directory_path() / UniqueName(L"qhtest_");
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code form keeps the destructor from throwing; whatever cannot be removed stays.
  std::filesystem::remove_all(path_, ignored);
}

PlantedFile::PlantedFile(const std::filesystem::path& source, std::filesystem::path at) : path_(std::move(at)) {
  std::error_code error;
  std::filesystem::copy_file(source, path_, std::filesystem::copy_options::overwrite_existing, error);
  EXPECT_FALSE(error) << "no copy of " << source.string() << " at " << path_.string() << ": " << error.message();
}

PlantedFile::~PlantedFile() {
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

OtherVolumeFolder::OtherVolumeFolder() : path_(L"Z:\\dev\\shm\\" + UniqueName(OtherVolumePrefix())) {
  std::error_code ignored;
  std::filesystem::create_directories(path_, ignored);
}

OtherVolumeFolder::~OtherVolumeFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool OtherVolumeFolder::OtherThan(const std::filesystem::path& folder) const {
  const std::filesystem::path probe = folder / UniqueName(L"probe_");
  const std::filesystem::path moved = path_ / probe.filename();
  std::ofstream(probe).put('x');
  // Without MOVEFILE_COPY_ALLOWED, a move across volumes fails with ERROR_NOT_SAME_DEVICE. Success
  // or any other error counts as the same volume.
  const bool other = !MoveFileExW(probe.c_str(), moved.c_str(), 0) && GetLastError() == ERROR_NOT_SAME_DEVICE;
  // Whichever of the two names holds the probe after the attempt, both deletions together remove
  // it.
  DeleteFileW(probe.c_str());
  DeleteFileW(moved.c_str());
  return other;
}

std::filesystem::path ScratchFolder::Write(std::wstring_view name, std::string_view bytes) const {
  std::filesystem::path file = path_ / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

// Each scratch key is a key of its own right under Software. Below one shared
// parent, one test program deleting the parent when it looked empty would pull
// it away from another that had just created it and was about to create its key
// below: a path's missing keys are created one by one.
ScratchRegistryKey::ScratchRegistryKey(const std::wstring& parent)
    : path_((parent.empty() ? L"" : parent + L"\\") + UniqueName(L"QuillhavenTests-")) {
  HKEY key = nullptr;
  // The key is made and closed at once, only so that it exists. A failure leaves no key and is not
  // reported.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) == ERROR_SUCCESS)
    RegCloseKey(key);
}

ScratchRegistryKey::~ScratchRegistryKey() {
  RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
}

ScopedCurrentFolder::ScopedCurrentFolder(const std::filesystem::path& folder) {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  previous_.resize(length);
  // The first call gives the size with its terminator, the second the length without it, so the
  // string is trimmed. A failure gives 0 and an empty string.
  previous_.resize(GetCurrentDirectoryW(length, previous_.data()));
  // With no previous folder known, nothing is moved, so the destructor never changes to an empty
  // path.
  moved_ = !previous_.empty() && SetCurrentDirectoryW(folder.c_str());
  EXPECT_TRUE(moved_) << "the current folder could not be moved to " << folder.string();
}

ScopedCurrentFolder::~ScopedCurrentFolder() {
  if (moved_) SetCurrentDirectoryW(previous_.c_str());
}

ScopedEnvironment::ScopedEnvironment(const wchar_t* name, const wchar_t* value)
    : name_(name), previous_(GetEnvironmentText(name)) {
  // With no buffer, a set variable reports its size including the terminator, so even an empty
  // value gives nonzero; only an absent one gives 0.
  hadPrevious_ = GetEnvironmentVariableW(name, nullptr, 0) != 0;
  SetEnvironmentVariableW(name, value);
}

ScopedEnvironment::~ScopedEnvironment() {
  // nullptr removes a variable that was absent before.
  SetEnvironmentVariableW(name_.c_str(), hadPrevious_ ? previous_.c_str() : nullptr);
}

std::filesystem::path ProgramFolder() {
  wchar_t path[MAX_PATH * 4];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  return std::filesystem::path(std::wstring(path, length)).parent_path();
}

}  // namespace qh::test
