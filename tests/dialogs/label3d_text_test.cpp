/*
 * Checks the Label3D caption helpers: where a caption turned by a given angle sits inside its
 * bounding box, how DarkenColor and LightenColor change each channel, and how DrawMarkupLine
 * strips inline tags, picks fonts and colours, and measures a line. The markup tests draw on a
 * MarkupCanvas, a white 400 by 40 canvas with an unsmoothed Arial. They count pixels of exact
 * colours and compare widths with GDI's own measure of the plain text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/label3d_text.h"
#include "ui/gdi.h"

namespace qh {
namespace {

// A 100 by 20 caption at 45 degrees has a box of 70.7 + 14.1 = 84.8 each way, and the table wants
// 84, so fractions are dropped rather than rounded. dx and dy are where drawing starts inside the
// box, (0, 100) at 90 degrees, and 360 must land where 0 does.
TEST(Label3DTextTest, PlacesRotatedTextAtEveryEighthTurn) {
  struct Case {
    int degrees;
    RotatedPlacement placement;
  };
  // A caption 100 wide and 20 high; 45 degrees turn 100 into 70.7 and 20 into 14.1.
  const Case cases[] = {
      {0, {0, 0, 100, 20}},     {45, {0, 70, 84, 84}},   {90, {0, 100, 20, 100}},
      {135, {70, 84, 84, 84}},  {180, {100, 20, 100, 20}}, {225, {84, 14, 84, 84}},
      {270, {20, 0, 20, 100}},  {315, {14, 0, 84, 84}},  {360, {0, 0, 100, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    RotatedPlacement placement = PlaceRotatedText(100, 20, c.degrees);
    EXPECT_EQ(placement.dx, c.placement.dx);
    EXPECT_EQ(placement.dy, c.placement.dy);
    EXPECT_EQ(placement.width, c.placement.width);
    EXPECT_EQ(placement.height, c.placement.height);
  }
}

// Dark keeps a tenth of the channel with halves going to even: 5, 15 and 25 give 0.5, 1.5 and 2.5,
// so 0, 2 and 2. Each light value is 230 plus the dark one, held at 255: 255 darkens to 26 and
// lightens to 256 cut to 255, and a zero channel lightens to 230.
TEST(Label3DTextTest, DarkensAndLightensEachChannelRoundingHalvesToEven) {
  struct Case {
    int channel, dark, light;
  };
  const Case cases[] = {{0, 0, 230}, {5, 0, 230}, {15, 2, 232}, {25, 2, 232}, {128, 13, 243}, {255, 26, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    EXPECT_EQ(DarkenColor(RGB(c.channel, 0, 0)), RGB(c.dark, 0, 0));
    EXPECT_EQ(DarkenColor(RGB(0, c.channel, 0)), RGB(0, c.dark, 0));
    EXPECT_EQ(DarkenColor(RGB(0, 0, c.channel)), RGB(0, 0, c.dark));
    EXPECT_EQ(LightenColor(RGB(c.channel, 0, 0)), RGB(c.light, 230, 230));
    EXPECT_EQ(LightenColor(RGB(0, c.channel, 0)), RGB(230, c.light, 230));
    EXPECT_EQ(LightenColor(RGB(0, 0, c.channel)), RGB(230, 230, c.light));
  }
}

// A canvas with a font that draws without smoothing, so colours can be read back.
struct MarkupCanvas {
  ui::MemoryCanvas canvas{400, 40};
  // Without antialiasing every glyph pixel is exactly the text colour, which the pixel counts
  // depend on.
  ui::UniqueFont font{CreateFontW(-20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                                  NONANTIALIASED_QUALITY, 0, L"Arial")};
  ui::UniqueFont bold{CreateFontW(-20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                                  NONANTIALIASED_QUALITY, 0, L"Arial")};
  ui::SelectScope selected{canvas.dc(), font.get()};

  MarkupCanvas() {
    // The transparent background mode lets only glyphs change pixels, so counting white shows
    // whether anything was drawn.
    ui::FillSolid(canvas.dc(), {0, 0, 400, 40}, RGB(255, 255, 255));
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextColor(canvas.dc(), RGB(0, 0, 0));
  }
  int Width(std::wstring_view text, HFONT with) {
    ui::SelectScope scope(canvas.dc(), with);
    SIZE size{};
    GetTextExtentPoint32W(canvas.dc(), text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  int Count(COLORREF color) const {
    int count = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 400; ++x) count += canvas.Pixel(x, y) == color;
    return count;
  }
  // The final false draws; passing true, as the measuring test does, must leave the canvas
  // untouched.
  MarkupLine Draw(std::wstring_view line, MarkupColorMode mode = MarkupColorMode::AsIs) {
    return DrawMarkupLine(canvas.dc(), {0, 0, 400, 40}, line, mode, false);
  }
};

// Only complete, known tags vanish: a lone '<', an unknown tag, a colour tag without ':' or a '<b'
// with no '>' stays in the text.
TEST(Label3DTextTest, MarkupLineDropsItsTagsAndMeasuresItsRuns) {
  struct Case {
    const wchar_t* line;
    const wchar_t* text;
  };
  const Case cases[] = {
      {L"Plain", L"Plain"},
      {L"<i>one</I> <U>two</u> <c:Red>three</C>", L"one two three"},
      {L"<c:$00FF00>green</c>", L"green"},
      {L"<c:NoColour>kept</c>", L"kept"},
      {L"<c:>empty name", L"empty name"},
      {L"a<b", L"a<b"},
      {L"<x>", L"<x>"},
      {L"<c>", L"<c>"},
      {L"<b", L"<b"},
      {L"an <c:Red unclosed tag", L"an "},  // the rest of the line is the tag's name
      {L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    MarkupCanvas m;
    MarkupLine measured = DrawMarkupLine(m.canvas.dc(), {0, 0, 400, 40}, c.line, MarkupColorMode::AsIs, true);
    EXPECT_EQ(measured.text, c.text);
    // Every width, the empty line's too, is the plain font's width of the visible text plus 4.
    EXPECT_EQ(measured.width, m.Width(c.text, m.font.get()) + 4);
    EXPECT_EQ(m.Count(RGB(255, 255, 255)), 400 * 40);  // measuring draws nothing
    MarkupLine drawn = m.Draw(c.line);
    EXPECT_EQ(drawn.text, measured.text);
    EXPECT_EQ(drawn.width, measured.width);
  }
}

// Both <b> and <B> open bold, and a bold run that is never closed lasts to the end of the line.
TEST(Label3DTextTest, BoldRunsAreMeasuredInBoldAndEndWithTheLine) {
  MarkupCanvas m;
  MarkupLine line = m.Draw(L"a <b>Bold</b> and <B>open");
  EXPECT_EQ(line.text, L"a Bold and open");
  int expected = m.Width(L"a ", m.font.get()) + m.Width(L"Bold", m.bold.get()) +
                 m.Width(L" and ", m.font.get()) + m.Width(L"open", m.bold.get()) + 4;
  EXPECT_EQ(line.width, expected);
  EXPECT_GT(line.width, m.Width(line.text, m.font.get()) + 4);
  // The line leaves the canvas as it found it: the next line starts plain.
  EXPECT_EQ(m.Draw(L"open").width, m.Width(L"open", m.font.get()) + 4);
  EXPECT_EQ(GetTextColor(m.canvas.dc()), RGB(0, 0, 0));
}

// Colour names match regardless of case, and a $ value is read as hex. Darken and Lighten pass the
// tag's colour through DarkenColor or LightenColor, so Red's 255 becomes 26 and Navy's 128 blue
// becomes 243, with 230 in the other channels.
TEST(Label3DTextTest, ColourTagsTakeNamesAndValuesChangedByTheMode) {
  struct Case {
    const wchar_t* line;
    MarkupColorMode mode;
    COLORREF expected;
  };
  const Case cases[] = {
      {L"<c:Red>WWW</c>", MarkupColorMode::AsIs, RGB(255, 0, 0)},
      {L"<c:red>WWW</c>", MarkupColorMode::AsIs, RGB(255, 0, 0)},
      {L"<c:$00FF00>WWW</c>", MarkupColorMode::AsIs, RGB(0, 255, 0)},
      {L"<c:Red>WWW</c>", MarkupColorMode::Darken, RGB(26, 0, 0)},
      {L"<c:Navy>WWW</c>", MarkupColorMode::Lighten, RGB(230, 230, 243)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    MarkupCanvas m;
    m.Draw(c.line, c.mode);
    EXPECT_GT(m.Count(c.expected), 30);
    EXPECT_EQ(m.Count(RGB(0, 0, 0)), 0);
  }
  // Unknown names, /c and an unclosed tag keep the colour the line started with.
  for (const wchar_t* line : {L"<c:NoColour>WWW", L"<c:Red></c>WWW", L"WWW<c:Red WWW", L"<c:$XYZ>WWW"}) {
    SCOPED_TRACE(line);
    MarkupCanvas m;
    m.Draw(line);
    EXPECT_GT(m.Count(RGB(0, 0, 0)), 30);
    EXPECT_EQ(m.Count(RGB(255, 0, 0)), 0);
  }
}

}  // namespace
}  // namespace qh
