/*
 * Computes where rotated text is placed and how large its box is. It also darkens and lightens
 * colours for relief passes, and parses and draws the label's inline markup one line at a time.
 * PlaceRotatedText and NormalizeEscapement serve the label's sizing and rotated drawing.
 * DrawMarkupLine walks a line, sending each run of plain text to GDI and switching font or colour
 * at each tag. Colour tags go through ApplyMode, so the relief passes tint them with DarkenColor
 * or LightenColor.
 */
#include "dialogs/label3d_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <optional>

#include "common/text.h"
#include "ui/color.h"
#include "ui/gdi.h"

namespace qh {
namespace {

// Sine of whole degrees, exact at the quarter turns so that truncation never
// turns a 0 or 1 into -1 or 0.
double SinDeg(int degrees) {
  // Wraps negatives too: -90 becomes 270.
  int turn = ((degrees % 360) + 360) % 360;
  switch (turn) {
    case 0:
    case 180:
      return 0.0;
    case 90:
      return 1.0;
    case 270:
      return -1.0;
    default:
      return std::sin(turn * 3.14159265358979323846 / 180.0);
  }
}

// Cosine is the sine a quarter turn on, so it shares the exact quarter-turn values.
double CosDeg(int degrees) { return SinDeg(degrees + 90); }

int Trunc(double value) { return static_cast<int>(std::trunc(value)); }

// value / 10 rounded to the nearest integer, halves to the even one.
int TenthRoundedEven(int value) {
  // 255 gives 25 rest 5, and 25 is odd, so 26; 245 gives 24 rest 5 and stays 24; 199 gives 20.
  int quotient = value / 10;
  int rest = value % 10;
  if (rest > 5 || (rest == 5 && (quotient & 1))) ++quotient;
  return quotient;
}

// 255 - 25.5, rounded halves to even.
constexpr int kLightenFloor = 230;

COLORREF ApplyMode(COLORREF color, MarkupColorMode mode) {
  switch (mode) {
    case MarkupColorMode::Darken:
      return DarkenColor(color);
    case MarkupColorMode::Lighten:
      return LightenColor(color);
    case MarkupColorMode::AsIs:
      break;
  }
  return color;
}

enum class TagKind { BoldOn, BoldOff, ItalicOn, ItalicOff, UnderlineOn, UnderlineOff, ColorOff, Color };

struct FixedTag {
  std::wstring_view text;  // after "<"
  TagKind kind;
};

// Matched in this order against the text after "<", as a prefix and ignoring ASCII case.
constexpr FixedTag kFixedTags[] = {
    {L"b>", TagKind::BoldOn},      {L"/b>", TagKind::BoldOff},      {L"i>", TagKind::ItalicOn},
    {L"/i>", TagKind::ItalicOff},  {L"u>", TagKind::UnderlineOn},   {L"/u>", TagKind::UnderlineOff},
    {L"/c>", TagKind::ColorOff},
};

struct Tag {
  TagKind kind;
  size_t length;          // including "<" and ">"
  std::wstring_view name;  // of a colour tag
};

// The tag starting at `line[at]` (a "<"), or nothing when the "<" is plain text.
std::optional<Tag> ReadTag(std::wstring_view line, size_t at) {
  std::wstring_view rest = line.substr(at + 1);
  for (const FixedTag& tag : kFixedTags)
    if (rest.size() >= tag.text.size() && EqualsIgnoreAsciiCase(rest.substr(0, tag.text.size()), tag.text))
      return Tag{tag.kind, tag.text.size() + 1, {}};
  if (rest.size() >= 2 && EqualsIgnoreAsciiCase(rest.substr(0, 2), L"c:")) {
    size_t close = rest.find(L'>', 2);
    // Without its ">" the tag takes the rest of the line as its name.
    if (close == std::wstring_view::npos) return Tag{TagKind::Color, rest.size() + 1, rest.substr(2)};
    return Tag{TagKind::Color, close + 2, rest.substr(2, close - 2)};
  }
  return std::nullopt;
}

std::optional<COLORREF> HexColor(std::wstring_view digits) {
  // Between 1 and 8 hex digits are accepted; anything else is not a colour.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (wchar_t c : digits) {
    if (!std::iswxdigit(c)) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(std::iswdigit(c) ? c - L'0' : std::towlower(c) - L'a' + 10);
  }
  return ui::ColorToRgb(value);
}

// "$BBGGRR" or a colour name without its "cl"; nothing for a name that is none.
std::optional<COLORREF> MarkupColor(std::wstring_view name) {
  // "Red" is looked up as "clRed"; a leading "$" switches to hex digits.
  if (!name.empty() && name.front() == L'$') return HexColor(name.substr(1));
  std::optional<ui::Color> color = ui::ColorFromName(L"cl" + std::wstring(name));
  if (!color) return std::nullopt;
  return ui::ColorToRgb(*color);
}

}  // namespace

// -30 becomes 330 and 720 becomes 360, since only values above 360 are reduced.
int NormalizeEscapement(int degrees) {
  while (degrees < 0) degrees += 360;
  while (degrees > 360) degrees -= 360;
  return degrees;
}

// Moves the origin so the turned text stays inside a box starting at (0, 0). For 100x20 at 90
// degrees, dy is 100 and the box is 20x100. At 180 degrees, dx is 100, dy is 20 and the box is
// 100x20.
RotatedPlacement PlaceRotatedText(int width, int height, int degrees) {
  const double w = width, h = height;
  const int a = degrees;
  RotatedPlacement placement;
  if (a <= 90) {
    placement.dy = Trunc(w * SinDeg(a));
  } else if (a <= 180) {
    placement.dx = Trunc(-w * CosDeg(a));
    placement.dy = Trunc(w * SinDeg(a) + h * CosDeg(180 - a));
  } else if (a <= 270) {
    placement.dx = Trunc(-w * CosDeg(a) + h * SinDeg(a - 180));
    placement.dy = Trunc(h * SinDeg(270 - a));
  } else {
    placement.dx = Trunc(h * SinDeg(360 - a));
  }
  placement.width = std::abs(Trunc(w * CosDeg(a))) + std::abs(Trunc(h * SinDeg(a)));
  placement.height = std::abs(Trunc(w * SinDeg(a))) + std::abs(Trunc(h * CosDeg(a)));
  return placement;
}

// Each channel becomes a tenth of itself, rounded half to even: 200 gives 20.
COLORREF DarkenColor(COLORREF color) {
  return RGB(TenthRoundedEven(GetRValue(color)), TenthRoundedEven(GetGValue(color)),
             TenthRoundedEven(GetBValue(color)));
}

COLORREF LightenColor(COLORREF color) {
  // A tenth of the channel plus 230, capped: 200 gives 250, and 255 gives 256, capped to 255.
  auto lighten = [](int channel) { return std::min(255, TenthRoundedEven(channel) + kLightenFloor); };
  return RGB(lighten(GetRValue(color)), lighten(GetGValue(color)), lighten(GetBValue(color)));
}

MarkupLine DrawMarkupLine(HDC dc, const RECT& rect, std::wstring_view line, MarkupColorMode mode,
                          bool measureOnly) {
  // The DC's font and colour are saved so that every tag in the line starts from them and both are
  // put back at the end.
  HGDIOBJ originalFont = GetCurrentObject(dc, OBJ_FONT);
  const COLORREF originalColor = GetTextColor(dc);
  LOGFONTW style{};
  GetObjectW(originalFont, sizeof(style), &style);
  // Closing <b> on a bold font falls back to normal weight, not to the bold it started with.
  const LONG normalWeight = style.lfWeight >= FW_BOLD ? FW_NORMAL : style.lfWeight;
  ui::UniqueFont font;
  MarkupLine result;
  // Drawing starts 2 px in, and the width adds 2 more at the end; runs of 50 and 30 px give 84.
  int x = rect.left + 2;
  std::wstring run;

  auto flush = [&] {
    if (run.empty()) return;
    SIZE size{};
    GetTextExtentPoint32W(dc, run.c_str(), static_cast<int>(run.size()), &size);
    if (!measureOnly) TextOutW(dc, x, rect.top, run.c_str(), static_cast<int>(run.size()));
    x += size.cx;
    result.text += run;
    run.clear();
  };
  auto restyle = [&] {
    // The new font is selected before the old one is replaced, so the font released is never the
    // one selected. The DC's own font is never owned here.
    ui::UniqueFont next(CreateFontIndirectW(&style));
    SelectObject(dc, next.get());
    font = std::move(next);  // the previous one is no longer selected
  };

  for (size_t at = 0; at < line.size();) {
    // A "<" that starts no known tag is kept as text.
    std::optional<Tag> tag = line[at] == L'<' ? ReadTag(line, at) : std::nullopt;
    if (!tag) {
      run += line[at++];
      continue;
    }
    flush();
    at += tag->length;
    switch (tag->kind) {
      case TagKind::BoldOn:
      case TagKind::BoldOff:
        style.lfWeight = tag->kind == TagKind::BoldOn ? FW_BOLD : normalWeight;
        restyle();
        break;
      case TagKind::ItalicOn:
      case TagKind::ItalicOff:
        style.lfItalic = tag->kind == TagKind::ItalicOn;
        restyle();
        break;
      case TagKind::UnderlineOn:
      case TagKind::UnderlineOff:
        style.lfUnderline = tag->kind == TagKind::UnderlineOn;
        restyle();
        break;
      case TagKind::ColorOff:
        SetTextColor(dc, originalColor);
        break;
      case TagKind::Color:
        // An unknown colour name leaves the current colour unchanged. </c> restores the pass
        // colour untinted.
        if (std::optional<COLORREF> color = MarkupColor(tag->name))
          SetTextColor(dc, ApplyMode(*color, mode));
        break;
    }
  }
  flush();
  result.width = x - rect.left + 2;
  // Tags never reach past their line.
  SelectObject(dc, originalFont);
  SetTextColor(dc, originalColor);
  return result;
}

}  // namespace qh
