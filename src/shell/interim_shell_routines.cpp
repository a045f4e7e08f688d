/*
 * Three checks the shell needs: whether text begins with a web scheme, reading a colour from a
 * name or a number, and whether the machine is online, which a test can force through the
 * environment.
 */
#include "shell/interim_shell_routines.h"

#include <windows.h>
#include <wininet.h>

#include "common/text.h"

namespace qh::interim {

bool IsWebUrl(std::wstring_view text) {
  std::wstring_view trimmed = TrimView(text);
  for (std::wstring_view scheme : {L"http://", L"https://"})
    if (trimmed.size() >= scheme.size() && EqualsIgnoreAsciiCase(trimmed.substr(0, scheme.size()), scheme))
      return true;
  return false;
}

std::optional<ui::Color> TryStrToColor(std::wstring_view text) {
  if (auto named = ui::ColorFromName(text)) return named;
  std::wstring value(TrimView(text));
  if (value.empty()) return std::nullopt;
  int base = 10;
  // "$" switches to hexadecimal: "$FF" is read as 255, while "FF" without it fails.
  if (value[0] == L'$') {
    value.erase(0, 1);
    base = 16;
  }
  try {
    size_t used = 0;
    unsigned long number = std::stoul(value, &used, base);
    // Trailing text fails the whole value: "12ab" reads 2 of its 4 characters and gives nullopt.
    if (used != value.size()) return std::nullopt;
    return static_cast<ui::Color>(number);
  } catch (...) {
    return std::nullopt;
  }
}

bool IsInternetAvailable() {
  std::wstring forced = GetEnvironmentText(L"QH_TEST_INTERNET");
  // Any non-empty value of the variable decides the answer: "1" means online, any other text
  // offline.
  if (!forced.empty()) return forced == L"1";
  DWORD flags = 0;
  return InternetGetConnectedState(&flags, 0) != FALSE;
}

}  // namespace qh::interim
