#include "startup/project_manager.h"

#include <windows.h>

#include "common/failure.h"

namespace qh {

TProjectManager::TProjectManager()
    : FCurrent(std::make_unique<TProjectItem>(L"New Project", L"1.0.0.0", L"")) {}

void TProjectManager::ReplaceCurrent(std::unique_ptr<TProjectItem> record) {
  FCurrent.reset();
  FCurrent = std::move(record);
}

bool TProjectManager::IsAbsolutePath(std::wstring_view Path) {
  if (Path.size() <= 2) return false;
  return (Path[1] == L':' && Path[2] == L'\\') || (Path[0] == L'\\' && Path[1] == L'\\');
}

std::wstring TProjectManager::MakeAbsolutePath(std::wstring_view BasePath,
                                               std::wstring_view RelativePath) {
  if (IsAbsolutePath(RelativePath)) return std::wstring(RelativePath);
  size_t cut = BasePath.find_last_of(L"\\:");
  std::wstring joined(cut == std::wstring_view::npos ? std::wstring_view() : BasePath.substr(0, cut + 1));
  // The platform's joining rule: a rooted second part stands alone.
  bool rooted = !RelativePath.empty() &&
                (RelativePath[0] == L'\\' || RelativePath[0] == L'/' ||
                 (RelativePath.size() > 1 && RelativePath[1] == L':'));
  if (rooted) {
    joined = RelativePath;
  } else if (!RelativePath.empty()) {
    if (!joined.empty() && joined.back() != L'\\' && joined.back() != L':') joined += L'\\';
    joined += RelativePath;
  }
  if (joined.empty()) throw Failure(L"The path is empty");
  if (joined.find_first_of(L"<>\"|?*") != std::wstring::npos || joined.find(L'\0') != std::wstring::npos)
    throw Failure(L"Illegal characters in path.");
  DWORD size = GetFullPathNameW(joined.c_str(), 0, nullptr, nullptr);
  if (size == 0) throw Failure(L"Invalid path: " + joined);
  std::wstring full(size, L'\0');
  DWORD length = GetFullPathNameW(joined.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) throw Failure(L"Invalid path: " + joined);
  full.resize(length);
  return full;
}

}  // namespace qh
