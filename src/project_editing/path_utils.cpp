/*
 * Applies path rules between a project's home folder and the files it packages. Paths are
 * normalized to single backslashes, and full and home-relative paths are converted into each
 * other; any path that would leave the home folder is refused. Zip and exe paths are built from
 * the project name placed in the home folder. Every refused check throws Failure with its message.
 */
#include "project_editing/path_utils.h"

#include <cwctype>

#include "common/failure.h"
#include "common/path_text.h"
#include "common/text.h"

namespace qh {
namespace {

// Each of these characters in a file name becomes '_'.
constexpr std::wstring_view kForbiddenFileNameChars = L"\\/:*?\"<>|";

void RequireText(std::wstring_view value, const wchar_t* message) {
  if (TrimView(value).empty()) throw Failure(message);
}

// The prefix only labels the message, for example "DeriveZipPath: ".
void RequireHomeFolder(std::wstring_view HomePath, const wchar_t* prefix = L"") {
  if (!DirectoryExists(HomePath))
    throw Failure(prefix + std::wstring(L"HomePath directory does not exist: ") + std::wstring(HomePath));
}

// What a path inside `home` begins with. A home with a trailing separator (a
// drive root such as "C:\" always has one) is compared without it, or no path
// would ever be inside it.
std::wstring InsidePrefix(std::wstring_view home) {
  // For example, "C:\\" becomes "C:\\" again and "C:\\proj" becomes "C:\\proj\\".
  std::wstring prefix(home);
  if (!prefix.empty() && prefix.back() == L'\\') prefix.pop_back();
  return prefix + L'\\';
}

std::wstring NormalFullPath(std::wstring_view path) {
  return TPathUtils::NormalizePathSeparators(ExpandFullPath(path));
}

// Checks run in order: empty home, empty name, then a missing folder. The trimmed name is
// sanitized, so a name of " my:app " with ".zip" is joined as "my_app.zip" under the home folder.
std::wstring DerivePath(std::wstring_view HomePath, std::wstring_view ProjectName, const wchar_t* extension,
                        const wchar_t* missingFolderPrefix) {
  RequireText(HomePath, L"HomePath cannot be empty");
  RequireText(ProjectName, L"ProjectName cannot be empty");
  RequireHomeFolder(HomePath, missingFolderPrefix);
  std::wstring name = TPathUtils::SanitizeFileName(TrimView(ProjectName));
  if (name.empty()) name = L"Project";
  return TPathUtils::NormalizePathSeparators(CombinePath(HomePath, name + extension));
}

}  // namespace

// A network path keeps its leading "\\": collapsed to one "\" it would name a
// folder on the current drive.
std::wstring TPathUtils::NormalizePathSeparators(std::wstring_view Path) {
  std::wstring result;
  result.reserve(Path.size());
  bool network = Path.size() >= 2 && (Path[0] == L'\\' || Path[0] == L'/') && (Path[1] == L'\\' || Path[1] == L'/');
  for (wchar_t c : Path) {
    if (c == L'/') c = L'\\';
    if (c == L'\\' && !result.empty() && result.back() == L'\\') continue;
    result += c;
  }
  if (network) result.insert(result.begin(), L'\\');
  return result;
}

// Checks the trimmed text. Refuses drive-qualified and rooted paths, any "..", even inside a name,
// and the characters : * ? " < > |.
bool TPathUtils::IsValidRelativePath(std::wstring_view RelativePath) {
  std::wstring_view path = TrimView(RelativePath);
  if (path.empty()) return false;
  if (path.size() >= 2 && path[1] == L':') return false;
  if (path[0] == L'\\' || path[0] == L'/') return false;
  if (path.find(L"..") != std::wstring_view::npos) return false;
  return path.find_first_of(L":*?\"<>|") == std::wstring_view::npos;
}

// Only the first two characters are compared, uppercased. Paths count as on different drives only
// when both start with a drive letter and the letters differ, so "c:\\a" and "C:\\b" match, and a
// network or relative path matches anything.
bool TPathUtils::PathsAreOnSameDrive(std::wstring_view Path1, std::wstring_view Path2) {
  auto drive = [](std::wstring_view path) {
    std::wstring head(path.size() < 2 ? std::wstring_view() : path.substr(0, 2));
    for (wchar_t& c : head) c = static_cast<wchar_t>(std::towupper(c));
    return head;
  };
  std::wstring first = drive(Path1), second = drive(Path2);
  bool bothDrives = first.size() == 2 && first[1] == L':' && second.size() == 2 && second[1] == L':';
  return !bothDrives || first == second;
}

bool TPathUtils::ValidateHomePath(std::wstring_view HomePath) {
  return !TrimView(HomePath).empty() && DirectoryExists(HomePath);
}

std::wstring TPathUtils::SanitizeFileName(std::wstring_view FileName) {
  std::wstring result(FileName);
  for (wchar_t& c : result)
    if (kForbiddenFileNameChars.find(c) != std::wstring_view::npos) c = L'_';
  return result;
}

// For example, home "C:\\proj" with full path "C:\\proj\\img\\a.png" gives "img\\a.png". The
// target must exist, and the home folder itself is refused, because it does not start with the
// inside prefix.
std::wstring TPathUtils::CalculateRelativePath(std::wstring_view HomePath, std::wstring_view FullPath) {
  RequireText(HomePath, L"HomePath cannot be empty");
  RequireText(FullPath, L"FullPath cannot be empty");
  if (!FileExists(FullPath) && !DirectoryExists(FullPath))
    throw Failure(L"Path does not exist: " + std::wstring(FullPath));
  RequireHomeFolder(HomePath);
  std::wstring home = NormalFullPath(HomePath);
  std::wstring full = NormalFullPath(FullPath);
  if (!PathsAreOnSameDrive(home, full))
    throw Failure(L"Paths are on different drives: " + home + L" and " + full);
  std::wstring prefix = InsidePrefix(home);
  if (!StartsWithIgnoreCase(full, prefix))
    throw Failure(L"File path is outside project directory: " + full + L" not within " + home);
  std::wstring result = full.substr(prefix.size());
  if (result.empty()) result = FileNameOf(full);
  if (!IsValidRelativePath(result)) throw Failure(L"Invalid relative path calculated: " + result);
  return result;
}

std::wstring TPathUtils::ResolveFullPath(std::wstring_view HomePath, std::wstring_view RelativePath) {
  RequireText(HomePath, L"HomePath cannot be empty");
  RequireText(RelativePath, L"RelativePath cannot be empty");
  RequireHomeFolder(HomePath);
  if (!IsValidRelativePath(RelativePath))
    throw Failure(L"Invalid relative path: " + std::wstring(RelativePath));
  std::wstring home = NormalFullPath(HomePath);
  // The combined path is expanded again, so the prefix check below judges the path that is
  // actually meant and not its spelling.
  std::wstring result = NormalFullPath(CombinePath(home, NormalizePathSeparators(RelativePath)));
  if (!StartsWithIgnoreCase(result, InsidePrefix(home)))
    throw Failure(L"Resolved path escapes project directory: " + result);
  return result;
}

std::wstring TPathUtils::DeriveZipPath(std::wstring_view HomePath, std::wstring_view ProjectName) {
  // Only the zip variant labels a missing-folder message with its own name.
  return DerivePath(HomePath, ProjectName, L".zip", L"DeriveZipPath: ");
}

std::wstring TPathUtils::DeriveExePath(std::wstring_view HomePath, std::wstring_view ProjectName) {
  return DerivePath(HomePath, ProjectName, L".exe", L"");
}

}  // namespace qh
