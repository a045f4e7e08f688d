#pragma once
#include <string>

namespace qh {

// A new random GUID as {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, upper-case digits.
std::wstring NewGuidString();

// Sixteen upper-case hexadecimal characters: from a new GUID, or drawn one by one
// from a generator seeded from the clock at each call.
std::wstring NewShortId(bool useGuid);

}  // namespace qh
