#pragma once
#include <optional>
#include <string_view>

#include "common/decoded_image.h"

namespace qh {

// Decodes a picture by its content, not its name: PNG, JPEG, GIF (every frame,
// composed as a viewer shows them), BMP and icons. Nothing when the bytes are
// none of these, are damaged, or would decode to more than 64 million pixels.
// GIF, BMP and icons go through the platform's imaging component, so the calling
// thread must have COM initialised.
std::optional<DecodedImage> DecodePicture(std::string_view bytes);

}  // namespace qh
