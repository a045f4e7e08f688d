#pragma once
#include <string>
#include <string_view>

namespace qh {

// The packaging side's path rules between a project's home folder and its files.
// Refusals throw qh::Failure with the message of the refused check.
class TPathUtils {
public:
  static std::wstring CalculateRelativePath(std::wstring_view HomePath, std::wstring_view FullPath);
  static std::wstring ResolveFullPath(std::wstring_view HomePath, std::wstring_view RelativePath);
  static std::wstring DeriveZipPath(std::wstring_view HomePath, std::wstring_view ProjectName);
  static std::wstring DeriveExePath(std::wstring_view HomePath, std::wstring_view ProjectName);
  static std::wstring SanitizeFileName(std::wstring_view FileName);
  static bool ValidateHomePath(std::wstring_view HomePath);
  static std::wstring NormalizePathSeparators(std::wstring_view Path);
  static bool IsValidRelativePath(std::wstring_view RelativePath);
  static bool PathsAreOnSameDrive(std::wstring_view Path1, std::wstring_view Path2);
};

}  // namespace qh
