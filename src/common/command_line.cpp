/*
 * Quotes one argument so that the usual Windows command-line parsing reads it back unchanged.
 */
#include "common/command_line.h"

namespace qh {

std::wstring QuoteCommandLineArgument(std::wstring_view argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, plus one more to escape the quote. Trailing ones are
    // doubled so they cannot escape the closing quote.
    if (c == L'"') backslashes = backslashes * 2 + 1;
    quoted.append(backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

}  // namespace qh
