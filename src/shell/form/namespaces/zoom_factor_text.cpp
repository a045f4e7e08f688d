#include "shell/form/namespaces/zoom_factor_text.h"

#include <charconv>
#include <string>

#include "browser/component/browser_texts.h"
#include "common/text.h"

namespace qh::bridge {

std::optional<double> ZoomFactorFromText(std::wstring_view text) {
  const std::string digits = WideToUtf8(text);
  // from_chars also takes "inf", "nan" and hexadecimal forms: a JSON number
  // starts with a digit or a minus sign.
  if (digits.empty() || !(digits[0] == '-' || (digits[0] >= '0' && digits[0] <= '9'))) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (!IsSendableZoomFactor(value)) return std::nullopt;
  return value;
}

std::wstring ZoomFactorText(double factor) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), factor, std::chars_format::general, 15);
  if (error != std::errc()) return L"0";
  return Utf8ToWide(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

}  // namespace qh::bridge
