#include <gtest/gtest.h>

#include "dialogs/shadow_box.h"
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
};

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
    EXPECT_EQ(shadow.box->Parent(), &shadow.form);
    EXPECT_EQ(shadow.box->GetBounds(), c.expected);
  }
}

TEST(ShadowBoxTest, FollowsMovesVisibilityAndParent) {
  ShadowForm shadow;
  TShadowBox& box = *shadow.box;
  box.SetControl(shadow.target);
  shadow.target->SetBounds(100, 90, 50, 60);
  EXPECT_EQ(box.GetBounds(), (ui::Bounds{96, 86, 78, 88}));
  // A move made by the system, not through the control.
  SetWindowPos(shadow.target->Handle(), nullptr, 20, 30, 80, 40, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(box.GetBounds(), (ui::Bounds{16, 26, 108, 68}));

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
  shadow.target->SetParent(holder);
  EXPECT_EQ(box.Parent(), holder);
}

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
  delete shadow.target;
  EXPECT_EQ(shadow.box->Control(), nullptr);
  shadow.box->SetShadowOffsetX(3);
  shadow.box->SetControl(nullptr);
  delete shadow.box;
}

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

int Brightness(COLORREF color) { return GetRValue(color) + GetGValue(color) + GetBValue(color); }

TEST(ShadowBoxTest, PaintsDarkerBesideTheTargetThanAtItsCorner) {
  ShadowForm shadow;
  TShadowBox& box = *shadow.box;
  box.SetControl(shadow.target);
  const int width = shadow.form.ClientWidth(), height = shadow.form.ClientHeight();
  ui::MemoryCanvas canvas(width, height);
  RECT all{0, 0, width, height};
  shadow.form.PaintTo(canvas.dc(), all);
  ui::MemoryCanvas bare(width, height);
  box.SetShadowVisible(false);
  shadow.form.PaintTo(bare.dc(), all);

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

}  // namespace
}  // namespace qh
