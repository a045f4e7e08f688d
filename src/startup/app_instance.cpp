/*
 * Builds the main window's class name from the executable's path: its file name, cut to fit, then
 * a 32-bit hash of the whole path. AppInstanceId builds it once.
 */
#include "startup/app_instance.h"

#include <windows.h>

#include <bit>

#include "common/text.h"

namespace qh {

uint32_t HashStringROL5(std::wstring_view text) {
  uint32_t hash = 0;
  // "AB": (0x41 rotl 5) ^ 0x42 = 0x820 ^ 0x42 = 0x862.
  for (wchar_t c : text) hash = std::rotl(hash, 5) ^ static_cast<uint16_t>(c);
  return hash;
}

std::wstring BuildAppInstanceIdFor(std::wstring_view exePath) {
  size_t cut = exePath.find_last_of(L"\\/:");
  std::wstring_view fileName = cut == std::wstring_view::npos ? exePath : exePath.substr(cut + 1);
  const std::wstring suffix = L"-" + Hex8(HashStringROL5(exePath)) + L"}";
  const std::wstring_view prefix = L"{APP-";
  // 255 - 5 - 10 leaves 240 characters for the file name.
  size_t room = kMaxWindowClassName - prefix.size() - suffix.size();
  fileName = CutToLength(fileName, room);
  std::wstring id(prefix);
  id += fileName;
  id += suffix;
  return id;
}

std::wstring BuildAppInstanceId() { return BuildAppInstanceIdFor(RunningExecutablePath()); }

namespace {
// Computed during static initialisation so that it is ready before the entry runs.
const std::wstring& kAppInstanceId = AppInstanceId();
}  // namespace

const std::wstring& AppInstanceId() {
  static const std::wstring id = BuildAppInstanceId();
  return id;
}

}  // namespace qh
