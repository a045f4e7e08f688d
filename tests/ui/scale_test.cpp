#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ui/button.h"
#include "ui/dpi.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/panel.h"

namespace qh::ui {
namespace {

// The height a GDI font was made with.
LONG HeightOf(HFONT font) {
  LOGFONTW description{};
  GetObjectW(font, sizeof description, &description);
  return description.lfHeight;
}

LONG WindowFontHeight(WinControl& control) {
  return HeightOf(reinterpret_cast<HFONT>(SendMessageW(control.Handle(), WM_GETFONT, 0, 0)));
}

// A form designed at 96 DPI, the way our dialogs are: a bar on top, a panel
// filling the rest inside margins and a border, and placed controls with fonts
// of their own or the form's.
// A form that lets a test act from inside a move of its window, where the
// system sends WM_DPICHANGED.
class MovingForm : public Form {
public:
  MovingForm() : Form(nullptr) {}
  std::function<void()> onWindowMoved;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = Form::WindowProc(message, wParam, lParam);
    if (message == WM_WINDOWPOSCHANGED && onWindowMoved &&
        !(reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_NOMOVE && reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_NOSIZE))
      onWindowMoved();
    return result;
  }
};

struct DesignedForm {
  MovingForm form;
  Panel* bar = new Panel(&form);
  Panel* content = new Panel(&form);
  Edit* edit = new Edit(&form);
  Button* button = new Button(&form);
  Label* label = new Label(&form);

  DesignedForm() {
    form.SetFont(Font(L"Tahoma", -12));
    bar->SetParent(&form);
    bar->SetHeight(form.Scaled(40));
    bar->SetAlign(Align::Top);
    content->SetParent(&form);
    content->SetAlignWithMargins(true);
    content->SetMargins(form.Scaled(Margins{30, 30, 30, 30}));
    content->SetAlign(Align::Client);
    content->SetBorderWidth(form.Scaled(5));
    edit->SetParent(content);
    edit->SetBounds(form.Scaled(Bounds{16, 40, 200, 23}));
    button->SetParent(content);
    button->SetBounds(form.Scaled(Bounds{230, 40, 75, 25}));
    button->SetFont(Font(L"Tahoma", -11, fsBold));
    button->SetCaption(L"Continue");
    label->SetParent(content);
    label->SetLeft(form.Scaled(16));
    label->SetTop(form.Scaled(10));
    label->SetCaption(L"Address:");
    form.SetBounds(form.Scaled(Bounds{100, 100, 460, 360}));
  }

  // What the system sends when the window is moved to a monitor at `dpi`.
  void MoveToMonitorAt(int dpi, RECT suggested) {
    SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  }
};

Bounds ScaledBy(const Bounds& b, int numerator, int denominator) {
  return {MulDiv(b.left, numerator, denominator), MulDiv(b.top, numerator, denominator),
          MulDiv(b.width, numerator, denominator), MulDiv(b.height, numerator, denominator)};
}

// The numbers below are those of a form designed at 96 DPI and moved to 192.
constexpr const char* kAtDesignScale = "the tests run with the screen at 96 DPI";

TEST(ScaleTest, AMoveToAMonitorOfAnotherScaleLaysTheFormOutAgainWithItsFonts) {
  DesignedForm f;
  ASSERT_EQ(f.form.Dpi(), 96) << kAtDesignScale;
  EXPECT_EQ(WindowDpi(f.form.Handle()), 96);
  const Bounds edit = f.edit->GetBounds();
  const int labelHeight = f.label->Height();
  EXPECT_EQ(WindowFontHeight(*f.button), -11);
  EXPECT_EQ(HeightOf(f.label->FontHandle()), -12);

  const RECT suggested{300, 200, 300 + 927, 200 + 723};
  f.MoveToMonitorAt(192, suggested);

  EXPECT_EQ(f.form.Dpi(), 192);
  EXPECT_EQ(f.form.Scaled(100), 200);
  // The user's move: the suggested rectangle is taken as it is, and the window with it.
  EXPECT_EQ(f.form.GetBounds(), (Bounds{300, 200, 927, 723}));
  RECT window{};
  GetWindowRect(f.form.Handle(), &window);
  EXPECT_EQ(window.right - window.left, 927);
  // Placed controls, margins, borders and kept heights at twice the size;
  // aligned ones fill the new client area.
  EXPECT_EQ(f.edit->GetBounds(), (Bounds{32, 80, 400, 46}));
  EXPECT_EQ(f.content->GetMargins(), (Margins{60, 60, 60, 60}));
  EXPECT_EQ(f.content->Padding(), 10);
  EXPECT_EQ(f.bar->GetBounds(), (Bounds{0, 0, f.form.ClientWidth(), 80}));
  EXPECT_EQ(f.content->GetBounds(),
            (Bounds{60, 80 + 60, f.form.ClientWidth() - 120, f.form.ClientHeight() - 80 - 120}));
  RECT buttonRect{};
  GetWindowRect(f.button->Handle(), &buttonRect);
  EXPECT_EQ(buttonRect.right - buttonRect.left, 150);
  // Fonts are made anew for the scale: the windows' own and the painted ones.
  EXPECT_EQ(WindowFontHeight(*f.button), -22);
  EXPECT_EQ(WindowFontHeight(*f.edit), -24);
  EXPECT_EQ(HeightOf(f.label->FontHandle()), -24);
  EXPECT_GE(f.label->Height(), 2 * labelHeight - 2);  // measured again with the larger font
  // A control made now takes its default size and margins at the form's scale.
  auto* late = new Button(&f.form);
  EXPECT_EQ(late->GetBounds(), (Bounds{0, 0, 150, 50}));
  EXPECT_EQ(late->GetMargins(), (Margins{6, 6, 6, 6}));

  // Back to the first monitor: the layout it had.
  f.MoveToMonitorAt(96, {100, 100, 100 + 460, 100 + 360});
  EXPECT_EQ(f.edit->GetBounds(), edit);
  EXPECT_EQ(f.label->Height(), labelHeight);
  EXPECT_EQ(WindowFontHeight(*f.button), -11);
}

// The system sends WM_DPICHANGED from inside the move that crosses to a
// monitor of another scale; here the test sends it there, one change per move
// of the window.
TEST(ScaleTest, AFormsOwnMoveKeepsTheRectangleItAskedForAndTheUsersTakesTheSuggestion) {
  struct Change {
    int dpi;
    RECT suggested;
  };
  // The form's SetBounds; a drag the program moves the window by for the user
  // (MoveByUser); a drag of the caption, which the system moves.
  enum class Mover { Own, ProgramsDrag, CaptionDrag };
  struct Case {
    const char* name;
    Mover mover;
    std::vector<Change> changes;        // the first comes with the move, each further one with the next
    size_t sent;                        // as many as the window moved
    Bounds bounds;
    int dpi;
  };
  constexpr RECT kDoubled{100, 100, 1100, 900};  // 500 x 400 at 100, 100 rescaled for 192 DPI
  constexpr RECT kAcross{50, 60, 550, 460};      // a suggestion lying across two monitors
  const Case cases[] = {
      {"own move onto 192", Mover::Own, {{192, kDoubled}}, 1, {100, 100, 500, 400}, 192},
      // Taking the suggestions moved the window again each time, bouncing it.
      {"own move among suggestions that would bounce it", Mover::Own,
       {{192, kDoubled}, {96, kAcross}, {192, kDoubled}}, 1, {100, 100, 500, 400}, 192},
      {"the user's move onto 192", Mover::CaptionDrag, {{192, kDoubled}}, 1, {100, 100, 1000, 800}, 192},
      // The suggestion taken moves the window once; the change that brings
      // lays out the contents only.
      {"the user's move, its suggestion across two monitors", Mover::CaptionDrag,
       {{192, kAcross}, {96, kDoubled}, {192, kAcross}}, 2, {50, 60, 500, 400}, 96},
      // A drag the program carries out is the user's all the same: kept at its
      // pixels, the layout showed at half size and was stored so.
      {"a drag by the program onto 192", Mover::ProgramsDrag, {{192, kDoubled}}, 1, {100, 100, 1000, 800}, 192},
      {"a drag by the program, its suggestion across two monitors", Mover::ProgramsDrag,
       {{192, kAcross}, {96, kDoubled}, {192, kAcross}}, 2, {50, 60, 500, 400}, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesignedForm f;
    ASSERT_EQ(f.form.Dpi(), 96) << kAtDesignScale;
    const Bounds edit = f.edit->GetBounds();
    size_t sent = 0;
    auto sendNext = [&] {
      if (sent == c.changes.size()) return;
      const Change& change = c.changes[sent++];
      f.MoveToMonitorAt(change.dpi, change.suggested);
    };
    // Shown: a hidden form compares its window's scale after the move, below.
    f.form.Show();
    f.form.onWindowMoved = sendNext;
    switch (c.mover) {
      case Mover::Own: f.form.SetBounds(100, 100, 500, 400); break;
      case Mover::ProgramsDrag: f.form.MoveByUser(120, 110); break;
      case Mover::CaptionDrag: sendNext(); break;
    }

    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(f.form.GetBounds(), c.bounds);
    RECT window{};
    GetWindowRect(f.form.Handle(), &window);
    EXPECT_EQ(window.right - window.left, c.bounds.width);
    EXPECT_EQ(f.form.Dpi(), c.dpi);
    EXPECT_EQ(f.edit->GetBounds(), ScaledBy(edit, c.dpi, 96));
    EXPECT_EQ(WindowFontHeight(*f.edit), c.dpi == 96 ? -12 : -24);
  }
}

// A hidden window may not hear of a new scale. After a move of a hidden form
// it compares its window's scale with its own: here the form was told of 192
// and its window lies at 96, as when it went hidden from a monitor of twice the
// scale onto the primary one.
TEST(ScaleTest, AHiddenFormMovedLaysItselfOutForItsWindowsScale) {
  struct Case {
    const char* name;
    bool placed;  // centred on the screen when shown, else moved by SetBounds
  };
  for (const Case c : {Case{"moved", false}, Case{"centred on the screen as it shows", true}}) {
    SCOPED_TRACE(c.name);
    DesignedForm f;
    ASSERT_EQ(f.form.Dpi(), 96) << kAtDesignScale;
    const Bounds edit = f.edit->GetBounds();
    f.MoveToMonitorAt(192, {0, 0, 920, 720});
    ASSERT_EQ(f.form.Dpi(), 192);
    ASSERT_FALSE(IsWindowVisible(f.form.Handle()));
    if (c.placed) {
      f.form.SetPlacement(Placement::ScreenCenter);
      f.form.Show();
    } else {
      f.form.SetBounds(40, 30, 920, 720);
    }
    EXPECT_EQ(f.form.Dpi(), 96);
    EXPECT_EQ(f.edit->GetBounds(), edit);
    EXPECT_EQ(WindowFontHeight(*f.edit), -12);
    if (c.placed) {
      // Its own size, designed at 96 DPI, follows the scale; centred at it.
      const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
      EXPECT_EQ(f.form.GetBounds(), (Bounds{(screenWidth - 460) / 2, (screenHeight - 360) / 2, 460, 360}));
    } else {
      // The rectangle asked for stands.
      EXPECT_EQ(f.form.GetBounds(), (Bounds{40, 30, 920, 720}));
    }
  }
}

// Font heights are design sizes: points convert at 96 DPI, the GDI font is
// made for the DPI asked for.
TEST(ScaleTest, AFontIsMadeForTheDpiItDrawsAt) {
  Font font(L"Courier New", -12);
  font.SetSize(9);
  EXPECT_EQ(font.Height(), -12);
  EXPECT_EQ(font.Size(), 9);
  const struct {
    int dpi;
    LONG height;
  } cases[] = {{96, -12}, {120, -15}, {144, -18}, {192, -24}, {96, -12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    EXPECT_EQ(HeightOf(font.Handle(c.dpi)), c.height);
    UniqueFont rotated = font.CreateRotated(900, c.dpi);
    EXPECT_EQ(HeightOf(rotated.get()), c.height);
  }
}

}  // namespace
}  // namespace qh::ui
