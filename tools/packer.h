#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_read.h"
#include "startup/project_manager.h"

namespace qh {

struct PackRequest {
  std::filesystem::path runtime;  // the runtime executable to copy
  std::filesystem::path app;      // the application's files
  std::filesystem::path project;  // the project JSON
  std::filesystem::path out;      // the packaged executable to write
  std::vector<std::wstring> encrypt;  // patterns of files to encipher
  std::filesystem::path saveProject;  // a project file to save the project as
  // Asked between files and pieces of them: true ends the pack, the output left
  // as it was and the temporary file gone.
  StopCheck stop;
};

// The project a package is made from: its record (the manager's current one)
// and the text that the settings resource enciphers.
struct PackProject {
  TProjectManager manager;
  std::string settingsText;
  // An older text project without a GUID line got a new one at this reading.
  bool guidMade = false;
};

// A project JSON as it is, or a ".web" project file (consolidated or older text)
// through the project loaders, its record then written back compactly. Throws
// qh::Failure with a message for the user.
PackProject LoadPackProject(const std::filesystem::path& file);

// A file of the application folder that is not the application's.
struct LeftOutFile {
  std::filesystem::path path;
  std::wstring why;
};

struct PackSummary {
  size_t files = 0;
  size_t enciphered = 0;
  std::vector<LeftOutFile> leftOut;
};

// Writes the packaged executable: a copy of the runtime with the enciphered
// project record and its scrambled password in its resources, and the
// application's files appended as a ZIP archive. Throws qh::Failure with a
// message for the user; the output is then left as it was.
PackSummary PackApplication(const PackRequest& request);
PackSummary PackApplication(const PackRequest& request, const PackProject& project);

}  // namespace qh
