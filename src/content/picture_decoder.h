#pragma once
#include <optional>
#include <string_view>

#include "common/decoded_image.h"

namespace qh {

// Decodes a picture by its content, not its name: PNG, JPEG, GIF (every frame,
// composed as a viewer shows them), BMP and icons. Nothing when the bytes are
// none of these, are damaged, or would decode to more than 64 million pixels
// (a GIF also when its frames declare more than that together, or are more
// than its canvas allows: it is refused before the platform's decoder sees it).
// GIF, BMP and icons go through the platform's imaging component, so the calling
// thread must have COM initialised.
std::optional<DecodedImage> DecodePicture(std::string_view bytes);

}  // namespace qh
