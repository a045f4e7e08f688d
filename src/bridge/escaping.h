#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qh::bridge {

// How a text is made safe between the double quotes of a reply's argument. Every
// variant doubles backslashes and writes U+0000 as \u0000 (a raw NUL would cut the
// statement short and leave the page's promise pending for ever).
enum class Escaping : uint8_t {
  String,                  // " escaped; CR -> \r, LF -> \n
  Path,                    // only backslashes (host-made paths hold no quote or break)
  LineFolding,             // " escaped; CR LF, CR and LF each -> \n
  CarriageReturnDropping,  // " escaped; CR removed; LF -> \n
  LineBreakDropping,       // " escaped; CR and LF removed (Base64 texts)
  SingleLineMessage,       // " escaped; CR removed; LF -> one blank
};

std::wstring Escape(std::wstring_view text, Escaping escaping = Escaping::String);

// The text as a JavaScript string literal: a double quote, the escaped text, a
// double quote.
std::wstring Quoted(std::wstring_view text, Escaping escaping = Escaping::String);

}  // namespace qh::bridge
