#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/scratch.h"

namespace qh::test {

// The fixtures the build makes beside the test programs.
inline std::filesystem::path FixturePath(const std::filesystem::path& relative) {
  return ProgramFolder() / L"fixtures" / relative;
}

inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace qh::test
