#include "bridge/escaping.h"

namespace qh::bridge {
namespace {

// What each variant writes for the characters it treats; null means "removed".
struct LineRule {
  bool escapeQuote;
  const wchar_t* carriageReturn;
  const wchar_t* lineFeed;
  bool foldPairs;  // a CR LF pair becomes one replacement, that of LF
};

constexpr LineRule kRules[] = {
    /* String */ {true, L"\\r", L"\\n", false},
    /* Path */ {false, L"\r", L"\n", false},
    /* LineFolding */ {true, L"\\n", L"\\n", true},
    /* CarriageReturnDropping */ {true, nullptr, L"\\n", false},
    /* LineBreakDropping */ {true, nullptr, nullptr, false},
    /* SingleLineMessage */ {true, nullptr, L" ", false},
};

}  // namespace

std::wstring Escape(std::wstring_view text, Escaping escaping) {
  const LineRule& rule = kRules[static_cast<int>(escaping)];
  std::wstring out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'\0': out += L"\\u0000"; break;
      case L'"':
        if (rule.escapeQuote) out += L'\\';
        out += c;
        break;
      case L'\r':
        if (rule.foldPairs && i + 1 < text.size() && text[i + 1] == L'\n') break;  // the LF writes it
        if (rule.carriageReturn) out += rule.carriageReturn;
        break;
      case L'\n':
        if (rule.lineFeed) out += rule.lineFeed;
        break;
      default: out += c; break;
    }
  }
  return out;
}

std::wstring Quoted(std::wstring_view text, Escaping escaping) {
  return L"\"" + Escape(text, escaping) + L"\"";
}

}  // namespace qh::bridge
