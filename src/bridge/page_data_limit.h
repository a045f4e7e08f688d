#pragma once
#include <cstdint>

namespace qh::bridge {

// The most a page may pull into its memory in one reply (64 MiB), whether a
// fetched body or a file read: the data, as text in a reply, costs the page
// several times its size.
inline constexpr uint64_t kLongestBodyForPage = 64ull * 1024 * 1024;

}  // namespace qh::bridge
