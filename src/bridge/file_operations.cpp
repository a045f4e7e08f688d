#include "bridge/file_operations.h"

#include <windows.h>

#include <filesystem>

#include "common/failure.h"
#include "common/system_error.h"
#include "common/text.h"

namespace qh::bridge {

void CreateParentFolders(const std::wstring& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (parent.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  if (error && !std::filesystem::is_directory(parent))
    throw Failure(L"Cannot create the folder " + parent.wstring() + L": " + Utf8ToWide(error.message()));
}

void FailWithLastError(std::wstring_view what) {
  const DWORD error = GetLastError();
  throw Failure(std::wstring(what) + L": " + SystemErrorText(error));
}

}  // namespace qh::bridge
