#include "bridge/storage_names.h"

#include "common/text.h"

namespace qh::bridge {
namespace {

void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
  for (size_t at = text.find(from); at != text.npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::wstring SanitizeStorageName(std::wstring_view name) {
  std::wstring text(name);
  ReplaceAll(text, L"/", L"_");
  ReplaceAll(text, L"\\", L"_");
  ReplaceAll(text, L"..", L"");
  return Trim(text);
}

}  // namespace qh::bridge
