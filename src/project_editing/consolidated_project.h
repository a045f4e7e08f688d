#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "project_editing/project_date_time.h"

namespace qh {

enum class TFileInclusionType { fitIncluded, fitExcluded, fitConditional };
enum class TFileStorageType { fstInternal, fstExternal };
enum class TCompressionType { ctNone, ctFast, ctNormal, ctMaximum };

// One source file of a project, with how it is to be packaged.
class TProjectFileEntry {
public:
  explicit TProjectFileEntry(std::wstring ARelativePath);

  std::wstring GetFullPath(std::wstring_view HomePath) const;
  json::Value ToJSON() const;
  // Throws qh::Failure for a date-time text that is no ISO 8601 date and time.
  void FromJSON(const json::Value& JSON);
  void UpdateFileInfo(std::wstring_view HomePath);
  bool IsFileChanged(std::wstring_view HomePath) const;
  std::wstring GetDisplayName() const;
  std::wstring GetArchivePath() const;
  bool IsVirtual() const;

  std::wstring FRelativePath;
  std::wstring FVirtualPath;
  bool FIsVirtualFolder = false;
  TFileInclusionType FInclusionType = TFileInclusionType::fitIncluded;
  TFileStorageType FStorageType = TFileStorageType::fstInternal;
  TCompressionType FCompressionType = TCompressionType::ctNormal;
  int64_t FFileSize = 0;
  ProjectDateTime FModified = 0;
  std::wstring FChecksum;
  bool FEnabled = true;
  bool FEncrypted = false;
};

// The file-management record: the project's source files in insertion order.
class TFileManagementData {
public:
  TFileManagementData();

  json::Value ToJSON() const;
  void FromJSON(const json::Value& JSON);
  void Clear();
  // The entry of an existing file (a new one, or the one already listed);
  // nullptr when the file does not exist. Throws qh::Failure for a refused path.
  TProjectFileEntry* AddFile(std::wstring_view FilePath, std::wstring_view HomePath);
  TProjectFileEntry* FindFile(std::wstring_view RelativePath) const;
  bool RemoveFile(std::wstring_view RelativePath);
  void RefreshAllFiles(std::wstring_view HomePath);

  ProjectDateTime FCreated;
  ProjectDateTime FModified;
  std::wstring FVersion = L"1.0";
  std::wstring FAuthor;
  std::wstring FProjectName;
  std::vector<std::unique_ptr<TProjectFileEntry>> FFiles;
};

// The consolidated project file: the project JSON beside the file list.
class TProjectData {
public:
  json::Value ToJSON() const;
  void FromJSON(const json::Value& JSON);
  void Clear();
  // Never throw: false, with the reason in the debug output for loading.
  bool LoadFromFile(std::wstring_view FilePath);
  // False when the file cannot be written, with the system's reason in Why
  // when it is given.
  bool SaveToFile(std::wstring_view FilePath, std::wstring* Why = nullptr) const;

  std::wstring FFileVersion = L"3.0";
  json::Value FProject = json::Value::Object();
  TFileManagementData FFileManagement;
};

}  // namespace qh
