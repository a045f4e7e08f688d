/*
 * Tests TLabel3D by painting its parent panel into a memory canvas and reading back the pixels of
 * the label's box. Scene puts a bold 32-pixel Arial "WHW" caption in kInk on a white panel, with
 * distinct recess and raise colours, so that each colour in a shot can be traced to one drawing
 * pass. ExpectPasses compares a styled shot with the same label drawn plain and checks each relief
 * or shadow pass by its offset. Further tests cover frames, DPI scaling, style colours, markup,
 * auto-size, escapement, defaults and link clicks. LinkScene keeps its form on the heap so that a
 * click handler may free it.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "dialogs/label3d.h"
#include "support/recording_launcher.h"
#include "support/pump.h"
#include "ui/dpi.h"
#include "ui/form.h"
#include "ui/gdi.h"
#include "ui/panel.h"
#include "ui/style_manager.h"

namespace qh {
namespace {

// Four distinct colours, so an exact pixel match tells what painted it: the panel, the caption,
// the recess pass or the raise pass.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(128, 0, 0);
constexpr COLORREF kRecess = RGB(0, 0, 200);
constexpr COLORREF kRaise = RGB(0, 200, 0);

// What the parent painted of the label's box.
struct Shot {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  // Pixels are stored row by row: (x, y) is at y * width + x.
  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  int Count(COLORREF color) const {
    int count = 0;
    for (COLORREF pixel : pixels) count += pixel == color;
    return count;
  }
};

// A white panel holding one label with a large caption and colours of its own.
struct Scene {
  ui::Form form{nullptr};
  ui::Panel* panel = new ui::Panel(&form);
  TLabel3D* label = new TLabel3D(&form);

  Scene() {
    form.SetClientSize(320, 200);
    panel->SetParent(&form);
    panel->SetBevelOuter(ui::Bevel::None);
    panel->SetColor(kWhite);
    panel->SetBounds(0, 0, 320, 200);
    label->SetParent(panel);
    label->SetFont(ui::Font(L"Arial", -32, ui::fsBold, kInk));
    label->SetColorRR(kRecess, kRaise);
    // Auto-size is off so that the fixed 200 by 60 box stays put whatever the caption or style.
    label->SetAutoSize(false);
    label->SetBounds(20, 20, 200, 60);
    label->SetCaption(L"WHW");
  }

  Shot Take() const {
    // Painting the panel, not the label alone, captures what the parent shows, including the panel
    // behind a transparent label.
    ui::MemoryCanvas canvas(panel->Width(), panel->Height());
    panel->PaintTo(canvas.dc(), {0, 0, panel->Width(), panel->Height()});
    // Only the label's box is copied, read at the label's position within the panel.
    Shot shot{label->Width(), label->Height(), {}};
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x) shot.pixels.push_back(canvas.Pixel(label->Left() + x, label->Top() + y));
    return shot;
  }

  // What the system sends when the form is moved to a monitor at `dpi`.
  void MoveToDpi(int dpi) {
    RECT suggested{0, 0, 1000, 800};
    // The new DPI goes in both halves of wParam, and lParam points to the suggested window
    // rectangle.
    SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  }

  Shot TakeAs(TTextStyle style) {
    // The previous style is put back so that one scene can be shot in several styles in turn.
    TTextStyle before = label->TextStyle();
    label->SetTextStyle(style);
    Shot shot = Take();
    label->SetTextStyle(before);
    return shot;
  }
};

// One extra drawing of the caption in `color`, moved by (dx, dy) pixels.
struct Pass {
  int dx, dy;
  COLORREF color;
};

// `look` is `plain` (the same label drawn tsNone in `ink`) with passes drawn
// below the caption. Fonts differ between machines, so only fully covered pixels
// are compared: every pixel of the caption keeps the main colour, each pass
// shows where the caption moved by its offset lies free, and a pass's colour
// shows nowhere else.
void ExpectPasses(const Shot& plain, const Shot& look, COLORREF ink, COLORREF main,
                  const std::vector<Pass>& passes) {
  // Caption pixels are those of exactly the ink colour in the plain shot, that is, fully covered
  // by the glyphs; smoothed edges are left out.
  std::vector<POINT> caption;
  for (int y = 0; y < plain.height; ++y)
    for (int x = 0; x < plain.width; ++x)
      if (plain.At(x, y) == ink) caption.push_back({x, y});
  // Requiring over 100 pixels keeps a caption that drew nothing from passing every check below
  // without testing anything.
  ASSERT_GT(caption.size(), 100u);
  // The main caption is drawn last, so every one of its pixels shows the main colour.
  for (POINT p : caption) ASSERT_EQ(look.At(p.x, p.y), main) << p.x << "," << p.y;
  for (const Pass& pass : passes) {
    SCOPED_TRACE(std::to_string(pass.dx) + "," + std::to_string(pass.dy));
    int shown = 0;
    // A pass counts as shown when more than 10 shifted caption pixels carry its colour; the rest
    // may lie under the main caption.
    for (POINT p : caption)
      if (look.Inside(p.x + pass.dx, p.y + pass.dy) && look.At(p.x + pass.dx, p.y + pass.dy) == pass.color) ++shown;
    EXPECT_GT(shown, 10);
  }
  // A pixel in a pass colour is stray unless some pass of that colour explains it, meaning the
  // plain shot has ink at that pixel minus the pass offset; with pass (1, 1, kRecess), kRecess at
  // (30, 25) needs ink at (29, 24).
  int stray = 0;
  for (int y = 0; y < look.height; ++y)
    for (int x = 0; x < look.width; ++x) {
      COLORREF color = look.At(x, y);
      bool passColour = false, explained = false;
      for (const Pass& pass : passes) {
        if (pass.color != color) continue;
        passColour = true;
        int px = x - pass.dx, py = y - pass.dy;
        explained |= plain.Inside(px, py) && plain.At(px, py) == ink;
      }
      stray += passColour && !explained;
    }
  EXPECT_EQ(stray, 0);
}

TEST(Label3DTest, EachLookDrawsItsPassesBelowTheCaption) {
  struct Case {
    TTextStyle style;
    int shift;
    std::vector<Pass> passes;
  };
  // Raised draws the recess colour one step down-right, and LightRaised adds the raise colour one
  // step up-left; the recessed looks swap the colours, and Shadow uses Shift as its offset, so
  // shift 3 means three steps.
  const Case cases[] = {
      {tsNone, 1, {}},
      {tsRaised, 1, {{1, 1, kRecess}}},
      {tsLightRaised, 1, {{1, 1, kRecess}, {-1, -1, kRaise}}},
      {tsRecessed, 1, {{1, 1, kRaise}}},
      {tsHeavyRecessed, 1, {{1, 1, kRaise}, {-1, -1, kRecess}}},
      {tsShadow, 3, {{3, 3, kRecess}}},
      {tsShadow, 1, {{1, 1, kRecess}}},
  };
  // The shifts are at 96 DPI: on a monitor of twice the scale the relief is
  // twice as deep, as the caption is twice as large.
  Scene s;
  // The base DPI is read from the form rather than assumed.
  const int dpi = s.form.Dpi();
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "at " << scale * dpi << " DPI");
    // The scene moves only once, to twice the base DPI, and stays there for the second round of
    // cases.
    if (scale != 1) s.MoveToDpi(scale * dpi);
    Shot plain = s.TakeAs(tsNone);
    for (const Case& c : cases) {
      SCOPED_TRACE(static_cast<int>(c.style));
      std::vector<Pass> passes;
      for (const Pass& pass : c.passes)
        passes.push_back({ui::ScaleSize(pass.dx, scale * dpi), ui::ScaleSize(pass.dy, scale * dpi), pass.color});
      s.label->SetShift(c.shift);
      // Only the style changes between the two shots: ink and main colour are both kInk.
      ExpectPasses(plain, s.TakeAs(c.style), kInk, kInk, passes);
    }
  }
}

// A frame's width and its step inwards are at 96 DPI too.
TEST(Label3DTest, FramesStepInFartherAtALargerScale) {
  Scene s;
  // An empty caption in tsNone leaves only the frame to paint.
  s.label->SetCaption(L"");
  s.label->SetTextStyle(tsNone);
  s.label->SetBorder(true);
  s.label->SetBorderType(btRecessed);
  s.MoveToDpi(2 * s.form.Dpi());
  // Confirms the form now scales by two, so the frame positions below are in doubled pixels.
  ASSERT_EQ(s.form.Scaled(1), 2);
  const int w = s.label->Width(), h = s.label->Height();
  Shot shot = s.Take();
  // Two pixels in from each side, the lines of a rectangle (0, 0, w - 5, h - 5).
  EXPECT_EQ(shot.At(w / 2, 0), kRecess);
  // The bottom and right lines use the raise colour, and the panel's white shows beyond them.
  EXPECT_EQ(shot.At(w / 2, h - 5), kRaise);
  EXPECT_EQ(shot.At(w - 5, h / 2), kRaise);
  EXPECT_EQ(shot.At(w / 2, h - 3), kWhite);
  EXPECT_EQ(shot.At(w - 3, h / 2), kWhite);
}

TEST(Label3DTest, DisabledGreysOnlyTheCaption) {
  Scene s;
  Shot plain = s.TakeAs(tsNone);
  // Disabled, the caption takes the system grey-text colour while the passes keep their own
  // colours.
  s.label->SetEnabled(false);
  ExpectPasses(plain, s.TakeAs(tsLightRaised), kInk, GetSysColor(COLOR_GRAYTEXT),
               {{1, 1, kRecess}, {-1, -1, kRaise}});
}

class Label3DStyleTest : public testing::Test {
protected:
  // The style switch is global, so restoring the system style keeps it from reaching later tests.
  void TearDown() override { ui::Styles().TrySetStyle(ui::Style::kSystemName); }
};

TEST_F(Label3DStyleTest, FollowsTheStyleOnlyWhenAsked) {
  Scene s;
  const ui::Style* style = ui::Styles().LoadFromResource(GetModuleHandleW(nullptr), L"CHARCOAL DARK SLATE");
  ASSERT_NE(style, nullptr);
  const COLORREF highlight = style->Get(ui::StyleColor::ButtonHighlight);
  const COLORREF shadow = style->Get(ui::StyleColor::ButtonShadow);
  const COLORREF text = style->Get(ui::StyleColor::WindowTextNormal);
  // Once the style is loaded, the label reports the style's colours in place of its own.
  EXPECT_EQ(s.label->GetRaiseColor(), highlight);
  EXPECT_EQ(s.label->GetRecessColor(), shadow);
  EXPECT_EQ(s.label->GetTextColor(), text);
  {
    Shot plain = s.TakeAs(tsNone);
    // With the style's colours, HeavyRecessed puts the highlight down-right and the shadow
    // up-left.
    ExpectPasses(plain, s.TakeAs(tsHeavyRecessed), text, text, {{1, 1, highlight}, {-1, -1, shadow}});
  }
  // Turning style colours off clears StyleElements and brings back the label's own colours.
  s.label->SetUseStyleColors(false);
  EXPECT_EQ(s.label->StyleElements(), 0u);
  EXPECT_EQ(s.label->GetRaiseColor(), kRaise);
  EXPECT_EQ(s.label->GetRecessColor(), kRecess);
  EXPECT_EQ(s.label->GetTextColor(), kInk);
  Shot plain = s.TakeAs(tsNone);
  ExpectPasses(plain, s.TakeAs(tsHeavyRecessed), kInk, kInk, {{1, 1, kRaise}, {-1, -1, kRecess}});
}

TEST(Label3DTest, OpaqueLabelFillsItsBoxWithItsColour) {
  Scene s;
  s.label->SetColor(RGB(250, 240, 10));
  // Opaque, the label fills the whole box, corners included, with its colour.
  s.label->SetTransparent(false);
  Shot shot = s.TakeAs(tsNone);
  EXPECT_EQ(shot.At(0, 0), RGB(250, 240, 10));
  EXPECT_EQ(shot.At(shot.width - 1, shot.height - 1), RGB(250, 240, 10));
}

TEST(Label3DTest, MarkupColoursOnlyTheTaggedWord) {
  Scene s;
  // With markup on, a <c:Red> tag colours only the text it encloses.
  s.label->SetColored(true);
  s.label->SetCaption(L"ab <c:Red>WW</c> cd");
  Shot shot = s.TakeAs(tsNone);
  // Where "WW" lies: after the margin and the measured "ab ".
  ui::ScreenDC screen;
  // Measured with the label's own font; the 2 below is the markup's left margin (auto-size adds 4
  // for both sides).
  ui::SelectScope font(screen.get(), s.label->FontHandle());
  SIZE before{}, word{};
  GetTextExtentPoint32W(screen.get(), L"ab ", 3, &before);
  GetTextExtentPoint32W(screen.get(), L"WW", 2, &word);
  int red = 0, outside = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (shot.At(x, y) == RGB(255, 0, 0)) {
        ++red;
        // A red pixel counts as outside when it lies before 2 plus the width of "ab ", or at or
        // beyond that point plus the width of "WW".
        outside += x < 2 + before.cx || x >= 2 + before.cx + word.cx;
      }
  EXPECT_GT(red, 50);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(shot.Count(kInk), 50);  // the untagged words keep the font colour
}

TEST(Label3DTest, AutoSizeMeasuresEveryKindOfCaption) {
  Scene s;
  s.label->SetFont(ui::Font(L"Arial", -32, 0, kInk));
  s.label->SetAutoSize(true);
  s.label->SetCaption(L"Bold");
  const int plainWidth = s.label->Width();
  const int lineHeight = s.label->Height();
  s.label->SetColored(true);
  // Turning markup on adds 4 pixels of margins around the same text.
  EXPECT_EQ(s.label->Width(), plainWidth + 4);  // the markup's margins
  s.label->SetCaption(L"<b>Bold</b>");
  EXPECT_GT(s.label->Width(), plainWidth + 4);  // the bold run is wider, the tags take no room
  // CRLF and a lone LF both break lines: the width is that of the widest line and the height is
  // three lines.
  s.label->SetCaption(L"Bold\r\nBold\nBold");
  EXPECT_EQ(s.label->Width(), plainWidth + 4);
  EXPECT_EQ(s.label->Height(), 3 * lineHeight);
  s.label->SetColored(false);
  s.label->SetCaption(L"A rotated caption");
  const int width = s.label->Width();
  // At 90 degrees the box turns, so its height becomes the former width.
  s.label->SetEscapement(90);
  EXPECT_EQ(s.label->Height(), width);
  EXPECT_LT(s.label->Width(), s.label->Height());
  s.label->SetEscapement(0);
  EXPECT_EQ(s.label->Width(), width);
  // A caption longer than 255 characters is measured whole.
  s.label->SetFont(ui::Font(L"Arial", -12));
  s.label->SetCaption(std::wstring(400, L'x'));
  const int longWidth = s.label->Width();
  // 270 degrees turns the box just as 90 does.
  s.label->SetEscapement(270);
  EXPECT_EQ(s.label->Height(), longWidth);
}

TEST(Label3DTest, RotatedCaptionDrawsTallerThanWide) {
  Scene s;
  s.label->SetAutoSize(true);
  s.label->SetCaption(L"HHHH");
  s.label->SetEscapement(90);
  Shot shot = s.TakeAs(tsNone);
  // Finds the bounding box of every pixel that is not panel white.
  int left = shot.width, right = -1, top = shot.height, bottom = -1;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (shot.At(x, y) != kWhite) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, left);
  // Drawn at 90 degrees, the four letters stand more than twice as tall as they are wide.
  EXPECT_GT(bottom - top, 2 * (right - left));
}

TEST(Label3DTest, FramesStartAtTheTopLeftCorner) {
  Scene s;
  s.label->SetCaption(L"");
  s.label->SetTextStyle(tsNone);
  s.label->SetBorder(true);
  s.label->SetBorderColor(RGB(255, 0, 255));
  s.label->SetBorderWidth(3);
  Shot framed = s.Take();
  EXPECT_EQ(framed.At(0, 0), RGB(255, 0, 255));
  // The far corner stays white, so a 3-pixel frame starts at the top-left corner and does not
  // reach the box's bottom-right edge.
  EXPECT_EQ(framed.At(framed.width - 1, framed.height - 1), kWhite);

  s.label->SetBorderWidth(1);
  const int w = s.label->Width(), h = s.label->Height();
  struct Case {
    TBorderType type;
    COLORREF above, below;
  };
  // Recessed puts the recess colour above and left and the raise colour below and right; Raised
  // reverses them.
  for (const Case& c : {Case{btRecessed, kRecess, kRaise}, Case{btRaised, kRaise, kRecess}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    s.label->SetBorderType(c.type);
    Shot shot = s.Take();
    // One pixel in from each side, the lines of a rectangle (0, 0, w - 3, h - 3).
    EXPECT_EQ(shot.At(w / 2, 0), c.above);
    EXPECT_EQ(shot.At(0, h / 2), c.above);
    EXPECT_EQ(shot.At(w / 2, h - 3), c.below);
    EXPECT_EQ(shot.At(w - 3, h / 2), c.below);
    EXPECT_EQ(shot.At(w / 2, h - 1), kWhite);
  }
  s.label->SetBorder(false);
  // Without a border the corner shows the panel again.
  EXPECT_EQ(s.Take().At(0, 0), kWhite);
}

TEST(Label3DTest, EscapementIsKeptWithinATurn) {
  // Escapement is folded into a single turn: -90 becomes 270 and 450 becomes 90, but positive
  // multiples of 360 stay 360 while -360 becomes 0.
  const std::pair<int, int> cases[] = {{-90, 270}, {450, 90}, {360, 360}, {-360, 0}, {720, 360}, {45, 45}};
  for (auto [given, kept] : cases) {
    SCOPED_TRACE(given);
    TLabel3D label(nullptr);
    label.SetEscapement(given);
    EXPECT_EQ(label.Escapement(), kept);
  }
}

TEST(Label3DTest, StartsWithItsOwnDefaults) {
  TLabel3D label(nullptr);
  EXPECT_EQ(label.TextStyle(), tsRaised);
  EXPECT_EQ(label.LabelStyle(), lsDefault);
  EXPECT_EQ(label.ColorRecess(), ui::clBtnShadow);
  EXPECT_EQ(label.ColorRaise(), ui::clBtnHighlight);
  EXPECT_EQ(label.ActiveColor(), ui::clRed);
  EXPECT_EQ(label.BorderColor(), ui::clRed);
  EXPECT_EQ(label.BorderWidth(), 1);
  EXPECT_EQ(label.BorderPenStyle(), PS_SOLID);
  EXPECT_FALSE(label.Border());
  EXPECT_EQ(label.Shift(), 1);
  EXPECT_TRUE(label.UseStyleColors());
  EXPECT_EQ(label.StyleElements(), ui::kAllStyleElements);
  EXPECT_EQ(label.GetFont().Name(), L"Arial");
  // AutoSize still reads false after an ellipsis style is set.
  label.SetEllipsesStyle(esEnd);
  EXPECT_FALSE(label.AutoSize());
}

// A scene whose form the test may free.
struct LinkScene {
  // On the heap so that a handler may free it; the destructor deletes it unless the test has set
  // the pointer to nullptr.
  ui::Form* form = new ui::Form(nullptr);
  ui::Panel* panel = new ui::Panel(form);
  TLabel3D* label = new TLabel3D(form);
  test::RecordingLauncher launcher;
  std::vector<std::wstring> events;

  LinkScene() {
    form->SetClientSize(200, 100);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 200, 100);
    label->SetParent(panel);
    label->SetFont(ui::Font(L"Arial", -16, 0, ui::clBlue));
    label->SetCaption(L"example");
    // Fixes the bounds at the size the caption gave the label.
    label->SetBounds(10, 10, label->Width(), label->Height());
    label->OnMouseEnter = [this](ui::Control&) { events.push_back(L"enter"); };
    label->OnMouseExit = [this](ui::Control&) { events.push_back(L"exit"); };
    label->OnClick = [this](ui::Control&) { events.push_back(L"click"); };
  }
  ~LinkScene() { delete form; }

  void Mouse(UINT message, int x, int y, WPARAM keys = 0) {
    SendMessageW(panel->Handle(), message, keys, MAKELPARAM(x, y));
  }
  void ClickLabel() {
    // (12, 12) lies inside the label, whose top-left corner is at (10, 10).
    Mouse(WM_MOUSEMOVE, 12, 12);
    Mouse(WM_LBUTTONDOWN, 12, 12, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 12, 12);
  }
};

TEST(Label3DLinkTest, ClickOpensTheAddressThroughTheLauncher) {
  struct Case {
    TLabelStyle style;
    const wchar_t* address;
    const wchar_t* opened;  // nullptr: nothing opened
  };
  // A web address opens as given and an e-mail address gets "mailto:" in front; an empty address,
  // or a default label, opens nothing, though the click event still fires.
  const Case cases[] = {
      {lsWWWAddress, L"https://www.example.com/", L"https://www.example.com/"},
      {lsEMailAddress, L"someone@example.com", L"mailto:someone@example.com"},
      {lsEMailAddress, L"", nullptr},
      {lsWWWAddress, L"", nullptr},
      {lsDefault, L"https://www.example.com/", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    LinkScene s;
    s.label->SetLabelStyle(c.style);
    s.label->SetAddress(c.address);
    s.ClickLabel();
    EXPECT_EQ(s.events, (std::vector<std::wstring>{L"enter", L"click"}));
    if (!c.opened) {
      EXPECT_TRUE(s.launcher.requests.empty());
      continue;
    }
    ASSERT_EQ(s.launcher.requests.size(), 1u);
    EXPECT_EQ(s.launcher.requests[0].file, c.opened);
    // Link opens use an empty verb and SW_SHOWNORMAL, unlike the image button's "open" and
    // SW_SHOW.
    EXPECT_EQ(s.launcher.requests[0].verb, L"");
    EXPECT_EQ(s.launcher.requests[0].show, SW_SHOWNORMAL);
  }
}

TEST(Label3DLinkTest, AFailedOpenStillClicks) {
  LinkScene s;
  // The launcher's failure does not stop OnClick from firing.
  s.launcher.answer = [](const LaunchRequest&) -> INT_PTR { return SE_ERR_NOASSOC; };
  s.label->SetLabelStyle(lsWWWAddress);
  s.label->SetAddress(L"nowhere:at-all");
  s.ClickLabel();
  EXPECT_EQ(s.events.back(), L"click");
}

TEST(Label3DLinkTest, LinkTakesTheActiveColourUnderTheMouse) {
  LinkScene s;
  s.label->SetLabelStyle(lsWWWAddress);
  s.Mouse(WM_MOUSEMOVE, 12, 12);
  // Under the mouse the link's font takes ActiveColor, red by default, and the hand cursor;
  // leaving restores blue and no cursor.
  EXPECT_EQ(s.label->GetFont().FontColor(), ui::clRed);
  EXPECT_EQ(s.label->Cursor(), LoadCursorW(nullptr, IDC_HAND));
  s.Mouse(WM_MOUSEMOVE, 150, 80);
  EXPECT_EQ(s.label->GetFont().FontColor(), ui::clBlue);
  EXPECT_EQ(s.label->Cursor(), nullptr);
  EXPECT_EQ(s.events, (std::vector<std::wstring>{L"enter", L"exit"}));

  // A plain label keeps its colour and only raises the events.
  s.label->SetLabelStyle(lsDefault);
  s.Mouse(WM_MOUSEMOVE, 12, 12);
  EXPECT_EQ(s.label->GetFont().FontColor(), ui::clBlue);
  s.Mouse(WM_MOUSEMOVE, 150, 80);
  // Only the enter and exit events are added for the plain label.
  EXPECT_EQ(s.events.size(), 4u);
}

TEST(Label3DLinkTest, ClickHandlerMayFreeTheForm) {
  auto* s = new LinkScene();
  // The token expires when the form is destroyed, which shows when the form was freed without
  // touching it.
  std::weak_ptr<const void> formLife = s->form->LifeToken();
  s->label->SetLabelStyle(lsWWWAddress);
  s->label->SetAddress(L"https://www.example.com/");
  // Closing with CloseAction::Free frees the form, and the close is asked for from inside the
  // click handler.
  s->form->OnClose = [](ui::Form&, ui::CloseAction& action) { action = ui::CloseAction::Free; };
  s->label->OnClick = [s](ui::Control&) { s->form->Close(); };
  s->ClickLabel();
  // The form is freed after the click, never inside it.
  EXPECT_FALSE(formLife.expired());
  EXPECT_EQ(s->launcher.requests.size(), 1u);
  // Freeing happens once pending messages are pumped, after the launch has been made.
  EXPECT_TRUE(test::PumpUntil([&] { return formLife.expired(); }));
  // Cleared so that ~LinkScene does not delete the already freed form.
  s->form = nullptr;
  delete s;
}

}  // namespace
}  // namespace qh
