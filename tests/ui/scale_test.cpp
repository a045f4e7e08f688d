#include <gtest/gtest.h>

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
struct DesignedForm {
  Form form{nullptr};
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

TEST(ScaleTest, AMoveToAMonitorOfAnotherScaleLaysTheFormOutAgainWithItsFonts) {
  DesignedForm f;
  const int dpi = f.form.Dpi();
  EXPECT_EQ(dpi, WindowDpi(f.form.Handle()));
  const Bounds edit = f.edit->GetBounds();
  const int labelHeight = f.label->Height();
  const LONG buttonFont = WindowFontHeight(*f.button);
  EXPECT_EQ(buttonFont, ScaleSize(-11, dpi));
  EXPECT_EQ(HeightOf(f.label->FontHandle()), ScaleSize(-12, dpi));

  const RECT suggested{300, 200, 300 + 2 * f.form.Width() + 7, 200 + 2 * f.form.Height() + 3};
  f.MoveToMonitorAt(2 * dpi, suggested);

  EXPECT_EQ(f.form.Dpi(), 2 * dpi);
  EXPECT_EQ(f.form.Scaled(100), ScaleSize(100, 2 * dpi));
  // The suggested rectangle is taken as it is, and the window with it.
  EXPECT_EQ(f.form.GetBounds(), (Bounds{300, 200, suggested.right - 300, suggested.bottom - 200}));
  RECT window{};
  GetWindowRect(f.form.Handle(), &window);
  EXPECT_EQ(window.right - window.left, suggested.right - suggested.left);
  // Placed controls, margins, borders and kept heights at twice the size;
  // aligned ones fill the new client area.
  EXPECT_EQ(f.edit->GetBounds(), ScaledBy(edit, 2, 1));
  EXPECT_EQ(f.content->GetMargins(), (Margins{ScaleSize(30, 2 * dpi), ScaleSize(30, 2 * dpi), ScaleSize(30, 2 * dpi),
                                              ScaleSize(30, 2 * dpi)}));
  EXPECT_EQ(f.content->Padding(), ScaleSize(5, 2 * dpi));
  EXPECT_EQ(f.bar->GetBounds(), (Bounds{0, 0, f.form.ClientWidth(), ScaleSize(40, 2 * dpi)}));
  const int margin = ScaleSize(30, 2 * dpi);
  EXPECT_EQ(f.content->GetBounds(), (Bounds{margin, ScaleSize(40, 2 * dpi) + margin, f.form.ClientWidth() - 2 * margin,
                                            f.form.ClientHeight() - ScaleSize(40, 2 * dpi) - 2 * margin}));
  RECT buttonRect{};
  GetWindowRect(f.button->Handle(), &buttonRect);
  EXPECT_EQ(buttonRect.right - buttonRect.left, ScaleSize(75, 2 * dpi));
  // Fonts are made anew for the scale: the windows' own and the painted ones.
  EXPECT_EQ(WindowFontHeight(*f.button), ScaleSize(-11, 2 * dpi));
  EXPECT_EQ(WindowFontHeight(*f.edit), ScaleSize(-12, 2 * dpi));
  EXPECT_EQ(HeightOf(f.label->FontHandle()), ScaleSize(-12, 2 * dpi));
  EXPECT_GE(f.label->Height(), 2 * labelHeight - 2);  // measured again with the larger font
  // A control made now takes its default size and margins at the form's scale.
  auto* late = new Button(&f.form);
  EXPECT_EQ(late->GetBounds(), (Bounds{0, 0, ScaleSize(75, 2 * dpi), ScaleSize(25, 2 * dpi)}));
  const int three = ScaleSize(3, 2 * dpi);
  EXPECT_EQ(late->GetMargins(), (Margins{three, three, three, three}));

  // Back to the first monitor: the layout it had.
  f.MoveToMonitorAt(dpi, {100, 100, 100 + suggested.right / 2, 100 + suggested.bottom / 2});
  EXPECT_EQ(f.edit->GetBounds(), edit);
  EXPECT_EQ(f.label->Height(), labelHeight);
  EXPECT_EQ(WindowFontHeight(*f.button), buttonFont);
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
