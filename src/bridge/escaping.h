#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qh::bridge {

// How a text is made safe between the double quotes of a reply's argument. Every
// variant doubles backslashes, escapes the quote around the literal, and writes U+0000 as
// \u0000 (a raw NUL would cut the statement short and leave the page's promise
// pending for ever), U+2028 and U+2029 as \u2028 and \u2029 (line ends to
// older script engines), and half of a surrogate pair without its other half
// as its \uXXXX escape (raw, the engine turns it into U+FFFD). Names and folders
// from the file system, the environment or the system take String like any page
// text: a file name may hold a quote or a line break, and one left raw would end
// the literal.
enum class Escaping : uint8_t {
  String,                  // CR -> \r, LF -> \n
  LineFolding,             // CR LF, CR and LF each -> \n
  CarriageReturnDropping,  // CR removed; LF -> \n
  LineBreakDropping,       // CR and LF removed (Base64 texts)
  SingleLineMessage,       // CR removed; LF -> one blank
};

std::wstring Escape(std::wstring_view text, Escaping escaping = Escaping::String);

// The text as a JavaScript string literal: a double quote, the escaped text, a
// double quote.
std::wstring Quoted(std::wstring_view text, Escaping escaping = Escaping::String);

// The same between single quotes: the single quote is escaped instead of the
// double quote.
std::wstring SingleQuoted(std::wstring_view text);

// The texts as a JavaScript array literal of such strings: "[" + each Quoted,
// joined by "," + "]".
std::wstring QuotedArray(const std::vector<std::wstring>& texts);

}  // namespace qh::bridge
