/*
 * Tests windowless GraphicControl children that their parent Panel draws and drives. Scene builds
 * a 200 by 200 form with a white panel holding two overlapping coloured Blocks. PixelAt paints the
 * panel into an off-screen canvas, and Mouse sends mouse messages straight to the panel's window.
 * The tests cover painting in z-order, hit testing, mouse enter, leave and click routing with
 * capture, and how a Label draws its caption.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/form.h"
#include "ui/gdi.h"
#include "ui/label.h"
#include "ui/panel.h"

namespace qh::ui {
namespace {

// A block of one colour that writes down what the mouse did to it.
class Block : public GraphicControl {
public:
  // Each mouse callback is written into events as text, so tests compare the exact sequence; down
  // also records the point in the block's own coordinates.
  Block(Component* owner, WinControl* parent, Bounds bounds, COLORREF color) : GraphicControl(owner), color_(color) {
    SetParent(parent);
    SetBounds(bounds);
  }
  void Paint(HDC dc) override { FillSolid(dc, {0, 0, Width(), Height()}, color_); }
  void MouseEnter() override { events.push_back(L"enter"); }
  void MouseLeave() override { events.push_back(L"leave"); }
  void MouseDown(MouseButton, unsigned, int x, int y) override {
    events.push_back(L"down " + std::to_wstring(x) + L"," + std::to_wstring(y));
  }
  void MouseUp(MouseButton, unsigned, int, int) override { events.push_back(L"up"); }
  void Click() override { events.push_back(L"click"); }

  std::vector<std::wstring> events;

private:
  COLORREF color_;
};

struct Scene {
  Form form{nullptr};
  Panel* panel = new Panel(&form);
  Block* red;
  Block* blue;

  Scene() {
    form.SetClientSize(200, 200);
    panel->SetParent(&form);
    panel->SetBevelOuter(Bevel::None);
    panel->SetColor(RGB(255, 255, 255));
    panel->SetBounds(0, 0, 200, 200);
    red = new Block(&form, panel, {10, 10, 50, 50}, RGB(255, 0, 0));
    // Red covers 10..59 and blue 40..89 on each axis, so 40..59 is their overlap.
    blue = new Block(&form, panel, {40, 40, 50, 50}, RGB(0, 0, 255));  // above red where they overlap
  }

  COLORREF PixelAt(int x, int y) {
    MemoryCanvas canvas(200, 200);
    RECT all{0, 0, 200, 200};
    // Paints the panel and its children into the memory canvas, so colours are read from memory
    // rather than from the screen.
    panel->PaintTo(canvas.dc(), all);
    return canvas.Pixel(x, y);
  }

  void Mouse(UINT message, int x, int y, WPARAM keys = 0) {
    // The point is packed into lParam in the panel's client coordinates, and the key flags go into
    // wParam, as in a real mouse message.
    SendMessageW(panel->Handle(), message, keys, MAKELPARAM(x, y));
  }
};

TEST(GraphicControlTest, ParentPaintsChildrenInZOrderOverItsBackground) {
  Scene s;
  EXPECT_EQ(s.PixelAt(5, 5), RGB(255, 255, 255));
  EXPECT_EQ(s.PixelAt(20, 20), RGB(255, 0, 0));
  EXPECT_EQ(s.PixelAt(45, 45), RGB(0, 0, 255));
  s.red->BringToFront();
  EXPECT_EQ(s.PixelAt(45, 45), RGB(255, 0, 0));
  s.red->Hide();
  EXPECT_EQ(s.PixelAt(20, 20), RGB(255, 255, 255));
  EXPECT_EQ(s.PixelAt(45, 45), RGB(0, 0, 255));
}

TEST(GraphicControlTest, HitTestingFindsTheTopmostVisibleChild) {
  Scene s;
  struct Case {
    POINT point;
    Control* expected;
  };
  // 89,89 is blue's last pixel and 90,90 lies just past it, so the right and bottom edges are
  // exclusive.
  const Case cases[] = {
      {{5, 5}, nullptr}, {{15, 15}, s.red}, {{45, 45}, s.blue}, {{89, 89}, s.blue}, {{90, 90}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
    EXPECT_EQ(s.panel->GraphicControlAt(c.point), c.expected);
  }
  // After SendToBack, blue lies under red, so red wins the overlap until it is disabled; a
  // disabled child is skipped and blue is found again.
  s.blue->SendToBack();
  EXPECT_EQ(s.panel->GraphicControlAt({45, 45}), s.red);
  s.red->SetEnabled(false);
  EXPECT_EQ(s.panel->GraphicControlAt({45, 45}), s.blue);
}

TEST(GraphicControlTest, MouseEntersLeavesAndClicksThroughTheParent) {
  Scene s;
  s.Mouse(WM_MOUSEMOVE, 15, 15);
  s.Mouse(WM_MOUSEMOVE, 45, 45);  // onto blue, which lies above red
  // The press at 50,55 lands in blue, whose origin is 40,40, so blue records it as 10,15. The
  // panel holds the capture for blue until the button goes up, and a release inside blue makes a
  // click.
  s.Mouse(WM_LBUTTONDOWN, 50, 55, MK_LBUTTON);
  EXPECT_EQ(GetCapture(), s.panel->Handle());
  EXPECT_TRUE(s.blue->MouseCapture());
  s.Mouse(WM_LBUTTONUP, 51, 56);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(s.red->events, (std::vector<std::wstring>{L"enter", L"leave"}));
  EXPECT_EQ(s.blue->events, (std::vector<std::wstring>{L"enter", L"down 10,15", L"up", L"click"}));
}

TEST(GraphicControlTest, ReleasingOutsideTheCapturingChildIsNoClick) {
  Scene s;
  s.Mouse(WM_MOUSEMOVE, 15, 15);
  s.Mouse(WM_LBUTTONDOWN, 15, 15, MK_LBUTTON);
  s.Mouse(WM_MOUSEMOVE, 150, 150, MK_LBUTTON);  // still the red block's: it holds the capture
  s.Mouse(WM_LBUTTONUP, 150, 150);
  // down 5,5 is 15,15 less red's origin of 10,10. No click follows, because the release was
  // outside red.
  EXPECT_EQ(s.red->events, (std::vector<std::wstring>{L"enter", L"down 5,5", L"up"}));
  // Only once the capture has ended does a move outside red produce its leave.
  s.Mouse(WM_MOUSEMOVE, 150, 150);
  EXPECT_EQ(s.red->events.back(), L"leave");
}

TEST(GraphicControlTest, LabelDrawsItsCaptionInItsFontColour) {
  Scene s;
  auto* label = new Label(&s.form);
  label->SetParent(s.panel);
  label->SetBounds(100, 100, 10, 10);
  // A negative GDI height asks for a character height of 24 pixels.
  Font font(L"Tahoma", -24, fsBold, RGB(0, 128, 0));
  label->SetFont(font);
  label->SetCaption(L"WWW");
  EXPECT_GT(label->Width(), 30);  // sized to its caption
  MemoryCanvas canvas(200, 200);
  s.panel->PaintTo(canvas.dc(), {0, 0, 200, 200});
  int green = 0;
  // Counts pixels in exactly the font colour inside the label, stopping at the canvas width of
  // 200. More than 20 shows the caption was drawn, and the white pixel just left of the label
  // shows nothing spilled there.
  for (int y = label->Top(); y < label->GetBounds().Bottom(); ++y)
    for (int x = label->Left(); x < std::min(200, label->GetBounds().Right()); ++x)
      if (canvas.Pixel(x, y) == RGB(0, 128, 0)) ++green;
  EXPECT_GT(green, 20);
  EXPECT_EQ(canvas.Pixel(label->Left() - 1, label->Top()), RGB(255, 255, 255));
}

}  // namespace
}  // namespace qh::ui
