/*
 * Makes new identifiers: a braced GUID string, or a sixteen-hex-digit id taken from a GUID or from
 * a clock-seeded generator.
 */
#include "startup/project_ids.h"

#include <objbase.h>
#include <windows.h>

#include <chrono>
#include <random>

namespace qh {

std::wstring NewGuidString() {
  GUID guid{};
  CoCreateGuid(&guid);
  // 38 characters of braced GUID plus the terminator.
  wchar_t text[39] = {};
  StringFromGUID2(guid, text, 39);
  return text;
}

std::wstring NewShortId(bool useGuid) {
  if (useGuid) {
    std::wstring digits;
    for (wchar_t c : NewGuidString())
      if (c != L'{' && c != L'}' && c != L'-') digits.push_back(c);
    // Removing braces and hyphens leaves 32 hex digits; the first 16 are kept.
    return digits.substr(0, 16);
  }
  static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
  std::mt19937 generator(
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<int> pick(0, 15);
  std::wstring id;
  for (int i = 0; i < 16; ++i) id.push_back(kDigits[pick(generator)]);
  return id;
}

}  // namespace qh
