#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/module_path.h"

namespace qh {

uint32_t HashStringROL5(std::wstring_view text);

// Window class names hold at most 255 characters plus the terminating zero.
inline constexpr size_t kMaxWindowClassName = 255;

// "{APP-" + file name + "-" + eight hex digits of the path's hash + "}". A file
// name too long for a class name is shortened and the hash kept, so that sender
// and receiver, both calling this, still agree on the class.
std::wstring BuildAppInstanceIdFor(std::wstring_view exePath);
std::wstring BuildAppInstanceId();

// Built once, before the entry's first step; the main window's class name.
const std::wstring& AppInstanceId();

}  // namespace qh
