/*
 * Turns text into the inside of a JavaScript string literal. EscapeFor walks the text once,
 * escaping backslashes, the chosen quote, NUL, U+2028, U+2029 and lone surrogates, and writes line
 * breaks as the variant's row in kRules says. Escape and Quoted use the double quote; SingleQuoted
 * uses the single quote with the String rules; QuotedArray joins Quoted texts.
 */
#include "bridge/escaping.h"

#include <windows.h>

#include "common/text.h"

namespace qh::bridge {
namespace {

// What each variant writes for the line breaks; null means "removed".
struct LineRule {
  const wchar_t* carriageReturn;
  const wchar_t* lineFeed;
  bool foldPairs;  // a CR LF pair becomes one replacement, that of LF
};

// Indexed by the Escaping value cast to int, so the rows must stay in the enum's order.
constexpr LineRule kRules[] = {
    /* String */ {L"\\r", L"\\n", false},
    /* LineFolding */ {L"\\n", L"\\n", true},
    /* CarriageReturnDropping */ {nullptr, L"\\n", false},
    /* LineBreakDropping */ {nullptr, nullptr, false},
    /* SingleLineMessage */ {nullptr, L" ", false},
};

std::wstring EscapeFor(std::wstring_view text, Escaping escaping, wchar_t quote) {
  const LineRule& rule = kRules[static_cast<int>(escaping)];
  std::wstring out;
  // One eighth extra room for escapes; a text that needs more only makes the string grow.
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'"':
      case L'\'':
        // Only the quote around the literal is escaped; the other one passes raw, as it cannot end
        // the literal.
        if (c == quote) out += L'\\';
        out += c;
        break;
      case L'\0': out += L"\\u0000"; break;
      case L'\u2028': out += L"\\u2028"; break;
      case L'\u2029': out += L"\\u2029"; break;
      case L'\r':
        // With folding, "a\r\nb" writes nothing for the CR and \n for the LF, giving a\nb; a lone
        // CR still writes its carriageReturn.
        if (rule.foldPairs && i + 1 < text.size() && text[i + 1] == L'\n') break;  // the LF writes it
        if (rule.carriageReturn) out += rule.carriageReturn;
        break;
      case L'\n':
        if (rule.lineFeed) out += rule.lineFeed;
        break;
      default:
        if (IsLoneSurrogateAt(text, i))
          out += UnicodeEscape(c);
        else
          out += c;
        break;
    }
  }
  return out;
}

}  // namespace

std::wstring Escape(std::wstring_view text, Escaping escaping) { return EscapeFor(text, escaping, L'"'); }

std::wstring Quoted(std::wstring_view text, Escaping escaping) {
  return L"\"" + Escape(text, escaping) + L"\"";
}

std::wstring SingleQuoted(std::wstring_view text) { return L"'" + EscapeFor(text, Escaping::String, L'\'') + L"'"; }

std::wstring QuotedArray(const std::vector<std::wstring>& texts) {
  std::wstring array = L"[";
  for (const std::wstring& text : texts) {
    // A size above 1 means an element follows the "[", so a comma goes first; an empty vector
    // gives "[]".
    if (array.size() > 1) array += L',';
    array += Quoted(text);
  }
  return array + L"]";
}

}  // namespace qh::bridge
