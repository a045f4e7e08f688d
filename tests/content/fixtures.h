#pragma once
#include <filesystem>

#include "support/scratch.h"

namespace qh::test {

// The fixtures the build makes beside the test programs.
inline std::filesystem::path FixturePath(const std::filesystem::path& relative) {
  return ProgramFolder() / L"fixtures" / relative;
}

}  // namespace qh::test
