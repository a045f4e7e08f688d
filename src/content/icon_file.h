#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qh {

// One picture of an icon file, as its directory and its own header describe it.
struct IconPicture {
  std::string_view directoryEntry;  // its 16 bytes in the file's directory
  std::string_view bytes;           // a whole PNG file, or a bitmap header, pixels and mask
  bool png = false;
  uint32_t width = 0;
  uint32_t height = 0;  // of the picture, not counting the mask
};

// The pictures of an icon file, every one of them checked: inside the file,
// big enough for what its header says it holds, and a bitmap header of a known
// size whose positive width and height agree with the directory. Nothing when
// any of them fails: such a file never reaches the system's decoder.
std::optional<std::vector<IconPicture>> ReadIconFile(std::string_view file);

// An icon file holding just this picture, for the system's decoder.
std::string SinglePictureIcon(const IconPicture& picture);

}  // namespace qh
