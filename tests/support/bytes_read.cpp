#include "support/bytes_read.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "common/text.h"
#include "common/unique_handle.h"
#include "support/scratch.h"

namespace qh::test {
namespace {

namespace fs = std::filesystem;

using ToDosName = wchar_t*(CDECL*)(const char*);

ToDosName WineDosName() {
  return reinterpret_cast<ToDosName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
}

fs::path DosName(ToDosName toDos, const char* hostName) {
  wchar_t* name = toDos(hostName);
  fs::path path = name ? fs::path(name) : fs::path();
  HeapFree(GetProcessHeap(), 0, name);
  return path;
}

// This process's folder under the host's /proc. Under Wine the server opens
// every file a process names, so "/proc/self" is the server's: this process
// is the one that maps a file of a name of its own, which no other memory
// holds.
std::optional<fs::path> HostProcessFolder(ToDosName toDos) {
  const ScratchFolder scratch;
  const fs::path marker = scratch.Write(L"bytes-read-marker", std::string(4096, 'm'));
  const UniqueHandle file(
      CreateFileW(marker.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  const UniqueHandle mapping(file ? CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr) : nullptr);
  const void* view = mapping ? MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0) : nullptr;
  if (!view) return std::nullopt;
  const std::string mapped = WideToUtf8(scratch.path().filename().wstring()) + "/bytes-read-marker";
  std::optional<fs::path> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(DosName(toDos, "/proc"), error)) {
    const std::wstring name = entry.path().filename().wstring();
    if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
    if (FileBytes(entry.path() / L"maps").find(mapped) != std::string::npos) {
      found = entry.path();
      break;
    }
  }
  UnmapViewOfFile(view);
  return found;
}

}  // namespace

uint64_t BytesReadByThisProcess() {
  const ToDosName toDos = WineDosName();
  if (!toDos) {
    IO_COUNTERS counters{};
    EXPECT_TRUE(GetProcessIoCounters(GetCurrentProcess(), &counters)) << GetLastError();
    return counters.ReadTransferCount;
  }
  static const std::optional<fs::path> folder = HostProcessFolder(toDos);
  if (!folder) {
    ADD_FAILURE() << "this process is not found under the host's /proc";
    return 0;
  }
  // The host counts every byte its read calls returned, "rchar".
  std::istringstream lines(FileBytes(*folder / L"io"));
  for (std::string key; lines >> key;) {
    uint64_t value = 0;
    lines >> value;
    if (key == "rchar:") return value;
  }
  ADD_FAILURE() << "no count of the bytes read in " << (*folder / L"io").string();
  return 0;
}

}  // namespace qh::test
