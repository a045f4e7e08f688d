#pragma once
#include <cstdint>
#include <span>

namespace qh {

// Fills `bytes` from the system's preferred generator; throws qh::Failure
// when the system gives none. Every random byte the program needs comes from
// here.
void FillWithSystemRandom(std::span<uint8_t> bytes);

}  // namespace qh
