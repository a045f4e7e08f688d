/*
 * Decides whether a name can stand alone as a Windows file name by checking its length, each
 * character, its last character and whether it names a device.
 */
#include "common/file_name.h"

#include <array>

#include "common/text.h"

namespace qh {
namespace {

constexpr size_t kMaxNameLength = 255;
constexpr std::wstring_view kForbidden = L"<>:\"/\\|?*";

// The device names the system answers in every folder, with or without an
// extension.
constexpr std::array<std::wstring_view, 4> kDevices = {L"CON", L"PRN", L"AUX", L"NUL"};
constexpr std::array<std::wstring_view, 2> kNumberedDevices = {L"COM", L"LPT"};

bool IsDeviceName(std::wstring_view name) {
  // The stem is the text before the first dot, with trailing blanks dropped: "nul .txt" gives
  // "nul".
  std::wstring_view stem = name.substr(0, name.find(L'.'));
  while (!stem.empty() && stem.back() == L' ') stem.remove_suffix(1);
  for (std::wstring_view device : kDevices)
    if (EqualsIgnoreAsciiCase(stem, device)) return true;
  for (std::wstring_view device : kNumberedDevices) {
    // COM and LPT count only when followed by one digit or by superscript one, two or three:
    // "lpt3" matches, "com10" does not.
    if (stem.size() == 4 && EqualsIgnoreAsciiCase(stem.substr(0, 3), device) &&
        ((stem[3] >= L'0' && stem[3] <= L'9') || stem[3] == L'\u00B9' || stem[3] == L'\u00B2' ||
         stem[3] == L'\u00B3'))
      return true;
  }
  return false;
}

}  // namespace

bool IsPlainFileName(std::wstring_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  for (wchar_t c : name)
    if (c < 0x20 || kForbidden.find(c) != std::wstring_view::npos) return false;
  // Also refuses "." and "..".
  if (name.back() == L'.' || name.back() == L' ') return false;
  return !IsDeviceName(name);
}

}  // namespace qh
