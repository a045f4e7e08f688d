#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qh::bridge {

// The zoom factor a page asks for, written as a JSON number writes it (a full
// stop, an optional exponent); nothing when the text is no such number or no
// factor the page can be shown at (not above 0, or not finite).
std::optional<double> ZoomFactorFromText(std::wstring_view text);

// The factor as the page reads it back: the shortest form with at most 15
// significant digits ("1", "1.25", "0.8"), with a full stop whatever the
// user's settings say, so that the page can read it as a number.
std::wstring ZoomFactorText(double factor);

}  // namespace qh::bridge
