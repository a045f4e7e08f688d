#include "tools/withheld_files.h"

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "common/replacing_file.h"
#include "project_editing/project_file_kind.h"
#include "startup/project_manager.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

// The start of a file, enough to tell an executable or a binary file.
std::string Head(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return head;
}

// A control character outside a UTF-16 text makes the file neither JSON nor
// an older text project under the classification, whatever follows: such a
// file (a picture, a font, a video) is not read whole to be asked.
bool CannotBeProjectText(std::string_view head) {
  if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) return false;
  return std::any_of(head.begin(), head.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n';
  });
}

}  // namespace

bool IsPackage(const fs::path& file) {
  HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return false;
  const bool carries = FindResourceW(module, kSettingsResourceName, RT_RCDATA) != nullptr;
  FreeLibrary(module);
  return carries;
}

std::optional<std::wstring> WhyWithheld(const fs::path& file) {
  if (IsReplacingTemporary(file)) return L"a temporary file of an unfinished save or pack";
  const std::string head = Head(file);
  if (head.starts_with("MZ") && IsPackage(file)) return L"a package, which holds its project's record";
  if (CannotBeProjectText(head) || ClassifyProjectFile(file.wstring()) == ProjectFileKind::Other) return std::nullopt;
  return L"a project file, which holds its content password";
}

}  // namespace qh
