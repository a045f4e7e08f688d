#pragma once
#include <objidl.h>

#include <memory>
#include <string_view>

#include "common/com_ptr.h"

namespace qh {

// A read-only stream over bytes that someone else keeps: the holder `keeper`
// keeps them alive for as long as the stream (or a clone) lives, so the store's
// bytes reach the browser without a second copy.
ComPtr<IStream> CreateSharedBytesStream(std::shared_ptr<const void> keeper, std::string_view bytes);

}  // namespace qh
