/*
 * Tests TShadowBox, a control that paints a blurred shadow under another control and keeps itself
 * placed around that target. ShadowForm builds a shown 500 by 400 form with a panel target at (50,
 * 40), sized 200 by 100, and a box created on the form. Its Painted renders the form's client area
 * into a memory canvas for pixel comparisons. Each test builds its own ShadowForm, and a box
 * follows a target only after SetControl, so bounds, parent and visibility are checked after
 * attaching.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "dialogs/shadow_box.h"
#include "ui/color.h"
#include "ui/dpi.h"
#include "ui/form.h"
#include "ui/gdi.h"
#include "ui/label.h"
#include "ui/panel.h"

namespace qh {
namespace {

// A shown form with a panel as the shadow's target.
struct ShadowForm {
  ui::Form form{nullptr};
  ui::Panel* target = new ui::Panel(&form);
  TShadowBox* box = new TShadowBox(&form);

  ShadowForm() {
    form.SetBounds(0, 0, 500, 400);
    target->SetParent(&form);
    target->SetBounds(50, 40, 200, 100);
    form.Show();
  }

  // The form's client area as it paints now.
  std::unique_ptr<ui::MemoryCanvas> Painted() {
    auto canvas = std::make_unique<ui::MemoryCanvas>(form.ClientWidth(), form.ClientHeight());
    RECT all{0, 0, canvas->width(), canvas->height()};
    form.PaintTo(canvas->dc(), all);
    return canvas;
  }
};

// Opacity is held to 0..255 and blur to 0..50; values inside those ranges are kept as given.
TEST(ShadowBoxTest, DefaultsAndClampedValues) {
  TShadowBox box(nullptr);
  EXPECT_EQ(box.Control(), nullptr);
  EXPECT_EQ(box.ShadowOffsetX(), 10);
  EXPECT_EQ(box.ShadowOffsetY(), 10);
  EXPECT_EQ(box.ShadowColor(), ui::Color{0x808080});
  EXPECT_EQ(box.ShadowOpacity(), 200);
  EXPECT_EQ(box.ShadowBlur(), 5);
  EXPECT_TRUE(box.ShadowVisible());
  const std::pair<int, int> opacities[] = {{300, 255}, {-5, 0}, {128, 128}};
  for (const auto& [given, kept] : opacities) {
    box.SetShadowOpacity(given);
    EXPECT_EQ(box.ShadowOpacity(), kept);
  }
  const std::pair<int, int> blurs[] = {{60, 50}, {-2, 0}, {7, 7}};
  for (const auto& [given, kept] : blurs) {
    box.SetShadowBlur(given);
    EXPECT_EQ(box.ShadowBlur(), kept);
  }
}

// The box spans the target moved by the offsets and widened on every side by twice the blur plus
// 4. Blur 5 gives a margin of 14, so with no offset the left is 50 - 14 and the width 200 + 28.
// Blur 80 is first cut to 50, for a margin of 104.
TEST(ShadowBoxTest, BoundsAroundTheTarget) {
  struct Case {
    int blur, offsetX, offsetY;
    ui::Bounds expected;
  };
  const Case cases[] = {
      {5, 0, 0, {50 - 14, 40 - 14, 200 + 28, 100 + 28}},
      {5, 10, 10, {50 - 4, 40 - 4, 228, 128}},
      {0, 10, 10, {56, 46, 208, 108}},
      {2, -3, 7, {50 - 3 - 8, 40 + 7 - 8, 216, 116}},
      {80, 0, 0, {50 - 104, 40 - 104, 408, 308}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blur " << c.blur << " offsets " << c.offsetX << "," << c.offsetY);
    ShadowForm shadow;
    shadow.box->SetShadowBlur(c.blur);
    shadow.box->SetShadowOffsetX(c.offsetX);
    shadow.box->SetShadowOffsetY(c.offsetY);
    shadow.box->SetControl(shadow.target);
    // Attaching puts the box in the target's parent, here the form.
    EXPECT_EQ(shadow.box->Parent(), &shadow.form);
    EXPECT_EQ(shadow.box->GetBounds(), c.expected);
  }
}

// Moved to a monitor at twice the scale, the shadow keeps its look: offsets,
// blur and the room around it grow with the target.
TEST(ShadowBoxTest, ScalesWithTheForm) {
  ShadowForm shadow;
  TShadowBox& box = *shadow.box;
  box.SetShadowBlur(3);
  box.SetShadowOffsetX(6);
  box.SetShadowOffsetY(-2);
  box.SetControl(shadow.target);
  const int dpi = shadow.form.Dpi();
  RECT suggested{0, 0, 1000, 800};
  // Doubling the DPI in both halves of wParam, with a suggested rectangle, makes the form rescale
  // itself and its children as a move between monitors would.
  SendMessageW(shadow.form.Handle(), WM_DPICHANGED, MAKEWPARAM(2 * dpi, 2 * dpi), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(box.ShadowBlur(), 6);
  EXPECT_EQ(box.ShadowOffsetX(), 12);
  EXPECT_EQ(box.ShadowOffsetY(), -4);
  EXPECT_EQ(shadow.target->GetBounds(), (ui::Bounds{100, 80, 400, 200}));
  // The room beyond the blur scales too: 2 x 6 + 8.
  const int margin = 2 * 6 + ui::ScaleSize(4, 2 * dpi);
  EXPECT_EQ(box.GetBounds(), (ui::Bounds{100 + 12 - margin, 80 - 4 - margin, 400 + 2 * margin, 200 + 2 * margin}));
}

// The blur's limit scales as the blur does: a move to a monitor of twice the
// scale and back keeps a large blur whole instead of cutting it on the way.
TEST(ShadowBoxTest, ALargeBlurComesBackFromAnotherScaleWhole) {
  ShadowForm shadow;
  TShadowBox& box = *shadow.box;
  box.SetControl(shadow.target);
  const int dpi = shadow.form.Dpi();
  box.SetShadowBlur(ui::ScaleSize(40, dpi));
  for (const int scale : {2, 1}) {
    SCOPED_TRACE(scale);
    RECT suggested{0, 0, 1000, 800};
    // If the form starts at 96 DPI, the doubled blur is 80, above a limit of 50. Only a limit
    // scaled to 100 keeps it whole, so the trip back gives 40 and not 25.
    SendMessageW(shadow.form.Handle(), WM_DPICHANGED, MAKEWPARAM(scale * dpi, scale * dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(box.ShadowBlur(), ui::ScaleSize(40 * scale, dpi));
  }
}

TEST(ShadowBoxTest, FollowsMovesVisibilityAndParent) {
  ShadowForm shadow;
  TShadowBox& box = *shadow.box;
  box.SetControl(shadow.target);
  shadow.target->SetBounds(100, 90, 50, 60);
  // With the default offset 10 and margin 14 the bounds are (100 + 10 - 14, 90 + 10 - 14, 50 + 28,
  // 60 + 28).
  EXPECT_EQ(box.GetBounds(), (ui::Bounds{96, 86, 78, 88}));
  // A move made by the system, not through the control.
  SetWindowPos(shadow.target->Handle(), nullptr, 20, 30, 80, 40, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(box.GetBounds(), (ui::Bounds{16, 26, 108, 68}));

  // The box shows only while the target is visible and ShadowVisible is true; showing the target
  // again does not undo a hidden shadow.
  shadow.target->Hide();
  EXPECT_FALSE(box.Visible());
  shadow.target->Show();
  EXPECT_TRUE(box.Visible());
  box.SetShadowVisible(false);
  EXPECT_FALSE(box.Visible());
  shadow.target->Hide();
  shadow.target->Show();
  EXPECT_FALSE(box.Visible());
  box.SetShadowVisible(true);
  EXPECT_TRUE(box.Visible());

  auto* holder = new ui::Panel(&shadow.form);
  holder->SetParent(&shadow.form);
  holder->SetBounds(0, 0, 300, 300);
  // Moving the target to another parent carries the box along.
  shadow.target->SetParent(holder);
  EXPECT_EQ(box.Parent(), holder);
}

// Attaching the box to itself is refused. Attaching the same target twice and then nullptr leaves
// no link, so the old target's moves and hides no longer reach the box.
TEST(ShadowBoxTest, AttachesOnceAndLetsGo) {
  ShadowForm shadow;
  TShadowBox& box = *shadow.box;
  box.SetControl(&box);
  EXPECT_EQ(box.Control(), nullptr);
  box.SetControl(shadow.target);
  box.SetControl(shadow.target);
  box.SetControl(nullptr);
  const ui::Bounds detached = box.GetBounds();
  shadow.target->SetBounds(0, 0, 10, 10);
  shadow.target->Hide();
  EXPECT_EQ(box.GetBounds(), detached);
  EXPECT_TRUE(box.Visible());
}

TEST(ShadowBoxTest, TheTargetDestroyedFirstDetachesTheBox) {
  ShadowForm shadow;
  shadow.box->SetControl(shadow.target);
  // Deleting the attached target clears the box's Control, and the setters and the box's own
  // deletion after it run with no target left to reach.
  delete shadow.target;
  EXPECT_EQ(shadow.box->Control(), nullptr);
  shadow.box->SetShadowOffsetX(3);
  shadow.box->SetControl(nullptr);
  delete shadow.box;
}

// Only non-windowed controls are in the paint order checked here. Though sent to the back, the box
// attached to the windowed panel ends up after the label and paints above it. Attached to the
// label, it sits just before it, so the label paints over its own shadow.
TEST(ShadowBoxTest, LiesAboveOtherPaintedControlsUnlessTheTargetIsPainted) {
  ShadowForm shadow;
  auto* label = new ui::Label(&shadow.form);
  label->SetParent(&shadow.form);
  shadow.box->SetParent(&shadow.form);
  shadow.box->SendToBack();
  shadow.box->SetControl(shadow.target);
  auto painted = [&] {
    std::vector<ui::Control*> order;
    for (ui::Control* control : shadow.form.Controls())
      if (!control->IsWindowed()) order.push_back(control);
    return order;
  };
  EXPECT_EQ(painted(), (std::vector<ui::Control*>{label, shadow.box}));
  shadow.box->SetControl(label);
  EXPECT_EQ(painted(), (std::vector<ui::Control*>{shadow.box, label}));
}

// Sums the three channels, 0 to 765, as a rough measure of lightness.
int Brightness(COLORREF color) { return GetRValue(color) + GetGValue(color) + GetBValue(color); }

// Compares the form painted with and without the shadow. Two pixels right of the target, inside
// the shadow shifted by 10, must be more than 60 levels darker than the background and darker than
// the box's top-left corner, which stays as it was. Pixels outside the box's bounds must not
// change.
TEST(ShadowBoxTest, PaintsDarkerBesideTheTargetThanAtItsCorner) {
  ShadowForm shadow;
  TShadowBox& box = *shadow.box;
  box.SetControl(shadow.target);
  const int width = shadow.form.ClientWidth(), height = shadow.form.ClientHeight();
  const auto painted = shadow.Painted();
  const ui::MemoryCanvas& canvas = *painted;
  box.SetShadowVisible(false);
  const auto paintedBare = shadow.Painted();
  const ui::MemoryCanvas& bare = *paintedBare;

  const COLORREF background = bare.Pixel(width - 1, height - 1);
  const ui::Bounds& area = box.GetBounds();  // (46, 36) to (274, 164)
  const COLORREF beside = canvas.Pixel(shadow.target->GetBounds().Right() + 2, 100);
  const COLORREF corner = canvas.Pixel(area.left, area.top);
  EXPECT_LT(Brightness(beside), Brightness(background) - 60);
  EXPECT_LT(Brightness(beside), Brightness(corner));
  EXPECT_EQ(corner, bare.Pixel(area.left, area.top));
  for (POINT outside : {POINT{area.left - 1, 100}, POINT{area.Right(), 100}, POINT{150, area.Bottom()},
                        POINT{width - 1, height - 1}}) {
    SCOPED_TRACE(testing::Message() << outside.x << "," << outside.y);
    EXPECT_EQ(canvas.Pixel(outside.x, outside.y), bare.Pixel(outside.x, outside.y));
  }
}

// Blurring is the slow part of a paint: the image is made again only when what
// it looks like changes, not for every repaint while the window is resized or moved.
TEST(ShadowBoxTest, KeepsItsBlurredImageUntilItsLookChanges) {
  struct Case {
    const char* what;
    std::function<void(ShadowForm&)> change;
    bool madeAgain;
  };
  // Only the target's size, the blur and the resolved colour make a new image; moving the target
  // or changing the offset or opacity keeps the old one.
  const Case cases[] = {
      {"nothing", [](ShadowForm&) {}, false},
      {"the target moved", [](ShadowForm& s) { s.target->SetBounds(80, 60, 200, 100); }, false},
      {"offset", [](ShadowForm& s) { s.box->SetShadowOffsetX(3); }, false},
      {"opacity", [](ShadowForm& s) { s.box->SetShadowOpacity(90); }, false},
      {"the same colour given as a system colour",
       [](ShadowForm& s) { s.box->SetShadowColor(ui::clBtnFace); }, false},
      {"the target resized", [](ShadowForm& s) { s.target->SetBounds(50, 40, 201, 100); }, true},
      {"blur", [](ShadowForm& s) { s.box->SetShadowBlur(6); }, true},
      {"colour", [](ShadowForm& s) { s.box->SetShadowColor(0x0000C0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShadowForm shadow;
    // The colour starts as the RGB that clBtnFace resolves to, so setting clBtnFace itself changes
    // nothing the image depends on.
    shadow.box->SetShadowColor(ui::ColorToRgb(ui::clBtnFace));
    shadow.box->SetControl(shadow.target);
    // No image exists until the first paint builds one.
    EXPECT_EQ(shadow.box->ShadowImage(), nullptr);
    shadow.Painted();
    const HBITMAP first = shadow.box->ShadowImage();
    ASSERT_NE(first, nullptr);
    c.change(shadow);
    shadow.Painted();
    // A new image is made before the old one goes, so it has another handle.
    EXPECT_EQ(shadow.box->ShadowImage() != first, c.madeAgain);
  }
}

// A system colour is painted as the red, green and blue it stands for, not as
// the low bits of its number.
TEST(ShadowBoxTest, PaintsASystemColourAsTheColourItStandsFor) {
  const ui::Color system = ui::clHighlight;
  const COLORREF resolved = ui::ColorToRgb(system);
  // If the resolved colour matched the low bits, the comparison below could not tell the two
  // paintings apart.
  ASSERT_NE(resolved, system & 0x00FFFFFF);
  auto paintedIn = [](ui::Color color) {
    ShadowForm shadow;
    shadow.box->SetShadowColor(color);
    shadow.box->SetControl(shadow.target);
    return shadow.Painted();
  };
  const auto asSystem = paintedIn(system);
  const auto asRgb = paintedIn(resolved);
  const auto asLowBits = paintedIn(system & 0x00FFFFFF);
  const int y = 100;  // across the box beside the target: (46, y) to (274, y)
  int differentFromLowBits = 0;
  // Along y = 100 the system colour must paint exactly as its resolved RGB and differ from its low
  // bits at one x or more.
  for (int x = 40; x < 280; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(asSystem->Pixel(x, y), asRgb->Pixel(x, y));
    if (asSystem->Pixel(x, y) != asLowBits->Pixel(x, y)) ++differentFromLowBits;
  }
  EXPECT_GT(differentFromLowBits, 0);
}

}  // namespace
}  // namespace qh
