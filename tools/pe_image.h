#pragma once
#include <cstdint>
#include <string_view>

namespace qh {

// Where the image of a Portable Executable file ends: the largest end of a
// section's raw data (0 without sections). What follows is appended data, where
// the runtime looks for its archive. Throws qh::Failure for a file that is not a
// Windows executable.
uint32_t PeImageEnd(std::string_view file);

}  // namespace qh
