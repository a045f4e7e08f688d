/*
 * Converts between the "|"-separated filter text and the zero-separated lists the common file
 * dialogs use.
 */
#include "dialogs/file_dialog_text.h"

#include <cwchar>

namespace qh {

std::wstring FilterToList(std::wstring_view filter) {
  std::wstring list(filter);
  for (wchar_t& c : list)
    if (c == L'|') c = L'\0';
  list.push_back(L'\0');
  list.push_back(L'\0');
  return list;
}

std::vector<std::wstring> SplitSelection(const wchar_t* buffer) {
  std::vector<std::wstring> parts;
  for (const wchar_t* part = buffer; *part; part += wcslen(part) + 1) parts.emplace_back(part);
  // A single part is already a full path; otherwise the first part is the folder, joined to each
  // name by one backslash.
  if (parts.size() <= 1) return parts;
  std::wstring folder = parts.front();
  if (folder.back() != L'\\') folder += L'\\';
  std::vector<std::wstring> files;
  for (size_t i = 1; i < parts.size(); ++i) files.push_back(folder + parts[i]);
  return files;
}

}  // namespace qh
