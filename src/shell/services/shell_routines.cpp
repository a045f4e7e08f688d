// The text conversions of the shell routines: zoom, colours, edges, rotation.
#include "shell/services/shell_routines.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "common/text.h"
#include "ui/combo_box.h"

namespace qh {
namespace {

wchar_t UserDecimalSeparator() {
  wchar_t separator[4] = {};
  // The count returned includes the null, so anything under 2 is a failure or an empty separator;
  // both fall back to ".".
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 4) < 2) return L'.';
  return separator[0];
}

// A finite decimal number, all of the text. NaN, infinities and numbers beyond
// the double range are no zoom a project could mean.
std::optional<double> ParseDecimal(std::wstring_view text, wchar_t separator) {
  std::string narrow;
  for (wchar_t c : text) {
    // The user's separator becomes ".", while "." itself passes unchanged: with "," as the
    // separator, "1,5" and "1.5" both read as 1.5.
    if (c == separator) c = L'.';
    // Anything outside ASCII is refused before narrowing, so no wide character can be cut down to
    // a digit or a sign.
    if (c > 0x7F) return std::nullopt;
    narrow += static_cast<char>(c);
  }
  std::string_view digits = narrow;
  // from_chars takes no leading "+", so one is stripped here; "+" alone and "+-1" are then
  // refused, allowing at most one sign.
  bool plus = !digits.empty() && digits.front() == '+';
  if (plus) digits.remove_prefix(1);
  if (digits.empty() || (plus && digits.front() == '-')) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars also reads "inf" and "nan", which isfinite turns away; a number out of range comes
  // back as an error.
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

int DigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  // 99 exceeds every base, so the digit loop refuses any character that is not a digit.
  return 99;
}

// An integer as colours are written: an optional sign, then decimal digits, or
// hexadecimal ones after "$" or "0x"; hexadecimal fills all 32 bits.
std::optional<uint32_t> ParseColorNumber(std::wstring_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
  int base = 10;
  if (i < text.size() && text[i] == L'$') {
    base = 16;
    ++i;
  } else if (text.size() - i >= 2 && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) {
    base = 16;
    i += 2;
  }
  if (i == text.size()) return std::nullopt;
  // Decimal allows -2147483648 to 2147483647, while hexadecimal allows any 32-bit pattern,
  // "$FFFFFFFF" included.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    int digit = DigitValue(text[i]);
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
    // Checking after each digit keeps the 64-bit value far from overflow: at most 0xFFFFFFFF * 16
    // + 15.
    if (value > limit) return std::nullopt;
  }
  // Negation wraps in 64 bits and the cast keeps the low 32, which is the two's-complement
  // pattern: "-1" gives 0xFFFFFFFF and "-2147483648" gives 0x80000000.
  return static_cast<uint32_t>(negative ? 0 - value : value);
}

struct EdgeName {
  TEdgePosition position;
  const wchar_t* name;
};
// One table serves both directions, so a name and its position cannot drift apart.
constexpr std::array<EdgeName, 4> kEdgeNames = {
    {{epLeft, L"epLeft"}, {epTop, L"epTop"}, {epRight, L"epRight"}, {epBottom, L"epBottom"}}};

}  // namespace

double StrToZoomFactor(std::wstring_view text) { return StrToZoomFactor(text, UserDecimalSeparator()); }

double StrToZoomFactor(std::wstring_view text, wchar_t decimalSeparator) {
  std::optional<double> value = ParseDecimal(TrimView(text), decimalSeparator);
  if (!value) return 1.0;
  // For example "7" gives 5.0 and "0.05" gives 0.1; unreadable text returns 1.0 before reaching
  // the clamp.
  return std::clamp(*value, 0.1, 5.0);
}

std::wstring ZoomFactorToStr(double factor) {
  char buffer[64];
  // Without a format argument, to_chars writes the shortest text that reads back exactly; if the
  // buffer proves too small, "1" is returned.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), factor);
  if (error != std::errc()) return L"1";
  return std::wstring(buffer, end);
}

void Rot13InPlace(std::wstring& text) {
  for (wchar_t& c : text) {
    // Only ASCII letters rotate, so applying it twice restores the text.
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(L'A' + (c - L'A' + 13) % 26);
    else if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(L'a' + (c - L'a' + 13) % 26);
  }
}

std::wstring Rot13(std::wstring_view text) {
  std::wstring copy(text);
  Rot13InPlace(copy);
  return copy;
}

bool TryStrToColor(std::wstring_view text, ui::Color& color) {
  if (std::optional<ui::Color> named = ui::ColorFromName(text)) {
    color = *named;
    return true;
  }
  std::optional<uint32_t> number = ParseColorNumber(text);
  // Decimal is tried first, so "123" is 123 and never hexadecimal 0x123; only text that fails,
  // such as "FF8000", is retried with "$".
  if (!number && !text.empty()) number = ParseColorNumber(L"$" + std::wstring(text));
  if (!number) return false;
  color = *number;
  return true;
}

void SelectComboItemByText(ui::ComboBox& combo, std::wstring_view text) {
  std::vector<std::wstring> items = combo.Items();
  auto found = std::find(items.begin(), items.end(), text);
  // -1 clears the selection when no item matches.
  combo.SetItemIndex(found == items.end() ? -1 : static_cast<int>(found - items.begin()));
}

TEdgePosition StrToEdgePosition(std::wstring_view text) {
  for (const EdgeName& edge : kEdgeNames)
    if (EqualsIgnoreAsciiCase(edge.name, text)) return edge.position;
  return epLeft;
}

std::wstring EdgePositionToStr(TEdgePosition position) {
  for (const EdgeName& edge : kEdgeNames)
    if (edge.position == position) return edge.name;
  // A value outside the four listed positions is written as "epLeft", matching what
  // StrToEdgePosition returns for unknown text.
  return L"epLeft";
}

}  // namespace qh
