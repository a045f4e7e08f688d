#pragma once
#include <string_view>

namespace qh {

// The forms a deciphered settings text can take.
enum class SettingsTextForm { Empty, Json, Legacy, Unrecognised };

// JSON when the first line, trimmed, is "{" or begins with "{" directly followed by
// a double quote (so "{ "a":1}" on one line is not JSON). Otherwise the older
// "Key=value" record when it reads as one; anything else is unrecognised.
SettingsTextForm ClassifySettingsText(std::wstring_view text);

bool IsJsonFirstLine(std::wstring_view trimmedLine);

// The older record: no control characters besides tabs and line ends, and at least
// one "Key=value" line whose key is one of the record's keys. Text deciphered with
// a wrong password or from damaged data practically never passes.
bool LooksLikeLegacyProjectText(std::wstring_view text);

}  // namespace qh
