/*
 * Splits a path at the last "\", "/" or ":", the folder part keeping that delimiter; the extension
 * is taken only from the name after it.
 */
#include "common/path_parts.h"

namespace qh {
namespace {

constexpr std::wstring_view kDelimiters = L"\\/:";

size_t NameStart(std::wstring_view path) {
  size_t delimiter = path.find_last_of(kDelimiters);
  return delimiter == std::wstring_view::npos ? 0 : delimiter + 1;
}

}  // namespace

std::wstring ExtractFilePath(std::wstring_view path) { return std::wstring(path.substr(0, NameStart(path))); }

std::wstring ExtractFileName(std::wstring_view path) { return std::wstring(path.substr(NameStart(path))); }

std::wstring ExtractFileExt(std::wstring_view path) {
  size_t dot = path.find_last_of(L'.');
  // A dot inside the folder part is no extension: in "dir.v2\file" the dot is at 3 and the name
  // starts at 7, so the result is empty.
  if (dot == std::wstring_view::npos || dot < NameStart(path)) return {};
  return std::wstring(path.substr(dot));
}

}  // namespace qh
