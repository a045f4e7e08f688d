#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace qh {

struct PackRequest {
  std::filesystem::path runtime;  // the runtime executable to copy
  std::filesystem::path app;      // the application's files
  std::filesystem::path project;  // the project JSON
  std::filesystem::path out;      // the packaged executable to write
  std::vector<std::wstring> encrypt;  // patterns of files to encipher
};

struct PackSummary {
  size_t files = 0;
  size_t enciphered = 0;
};

// Writes the packaged executable: a copy of the runtime with the enciphered
// project record and its scrambled password in its resources, and the
// application's files appended as a ZIP archive. Throws qh::Failure with a
// message for the user; the output is then left as it was.
PackSummary PackApplication(const PackRequest& request);

}  // namespace qh
