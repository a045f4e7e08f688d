// Pop-out and the drag overlay on the main form in this process: the real
// cursor, key state and mouse messages, the watch on the manual clock.
#include <windows.h>

#include <gtest/gtest.h>

#include "shell/form/main_form_fixture.h"
#include "shell/rules/popout_edge.h"
#include "support/exclusive_resource.h"
#include "support/pump.h"
#include "support/scale_change.h"
#include "ui/dpi.h"
#include "ui/label.h"
#include "ui/menu.h"
#include "ui/message_loop.h"
#include "ui/panel.h"
#include "ui/range_controls.h"
#include "ui/timer.h"
#include "ui/tray_icon.h"

namespace qh {
namespace {

using namespace std::chrono_literals;

RECT PrimaryWorkArea() {
  MONITORINFO info{sizeof(info)};
  GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcWork;
}

// Keys held for the thread while it lives; none held afterwards.
class HeldKeys {
public:
  explicit HeldKeys(std::initializer_list<BYTE> keys) {
    BYTE state[256] = {};
    for (BYTE key : keys) state[key] = 0x80;
    SetKeyboardState(state);
  }
  ~HeldKeys() {
    BYTE state[256] = {};
    SetKeyboardState(state);
  }
};

class PopoutTest : public test::MainFormTest {
protected:
  test::ExclusiveInput input_;  // the watch follows the system's cursor
  ~PopoutTest() override {
    UsePopoutFlag = false;
    MinimizeToTrayFlag = false;
  }

  void Start() {
    Create();
    form->Show();
    form->SetBounds(300, 200, 400, 300);
  }

  // One tick of the watch with the cursor at `point`.
  void TickAt(POINT point) {
    SetCursorPos(point.x, point.y);
    clock.Advance(200);
    ui::ProcessPendingMessages();
  }
};

TEST_F(PopoutTest, EdgeBringsTheHiddenWindowUpThereAndLeavingHidesItOnlyIntoTheTray) {
  record().FUseTrayIcon = L"true";
  Start();
  MinimizeToTrayFlag = true;
  UsePopoutFlag = true;
  form->FEdgePosition = epLeft;
  form->Hide();
  form->FMouseInForm = false;
  form->StartPopoutWatch();
  const RECT work = PrimaryWorkArea();

  TickAt({work.left + 1, 500});  // one pixel past the band of one monitor
  EXPECT_FALSE(form->Visible());
  TickAt({work.left, 500});
  EXPECT_TRUE(form->Visible());
  EXPECT_TRUE(form->FMouseInForm);
  EXPECT_EQ(form->Left(), 0);
  EXPECT_EQ(form->Top(), 0);
  EXPECT_TRUE(form->FMouseTimer->Enabled());

  // Inside the window it stays; away from it and the edge, it goes to the tray.
  TickAt({form->Left() + 50, form->Top() + 50});
  EXPECT_TRUE(form->Visible());
  TickAt({work.right - 100, work.bottom - 100});
  EXPECT_FALSE(form->Visible());
  EXPECT_TRUE(form->TrayIcon1->Visible());
  EXPECT_FALSE(form->FMouseInForm);

  form->StopPopoutWatch();
  EXPECT_FALSE(form->FMouseTimer->Enabled());
}

// The watch hides the window minimised; it comes back up at the edge, the real
// window there and not only its bounds as the form keeps them: restored, it
// went back to where it was minimised from, whether the user had moved it or
// chose another edge from the tray menu meanwhile.
TEST_F(PopoutTest, AWindowTheWatchHidComesBackAtTheEdge) {
  record().FUseTrayIcon = L"true";
  Start();
  MinimizeToTrayFlag = true;
  UsePopoutFlag = true;
  form->FEdgePosition = epLeft;
  form->FMouseInForm = true;
  form->StartPopoutWatch();
  const RECT work = PrimaryWorkArea();
  constexpr SIZE kSize{400, 300};
  struct Case {
    const char* name;
    ui::MenuItem* chosen;  // from the tray menu while hidden
    TEdgePosition edge;
    POINT cursor;
  };
  const Case cases[] = {
      {"the same edge, the window moved before it hid", nullptr, epLeft, {work.left, 500}},
      {"the right edge chosen from the tray menu", form->Right1, epRight, {work.right - 1, 500}},
      {"the top edge chosen", form->Top1, epTop, {600, work.top}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Where the user left it; then away from it and from the edge.
    form->SetBounds(300, 200, kSize.cx, kSize.cy);
    TickAt({work.right - 100, work.bottom - 100});
    ASSERT_FALSE(form->Visible());
    ASSERT_TRUE(IsIconic(form->Handle()));
    if (c.chosen) ASSERT_TRUE(form->PresetTrayPopupMenu->DispatchCommand(c.chosen->Command()));
    ASSERT_EQ(form->FEdgePosition, c.edge);
    TickAt(c.cursor);
    ASSERT_TRUE(form->Visible());
    EXPECT_FALSE(IsIconic(form->Handle()));
    const POINT place = PopoutPlace(c.edge, kSize, work);
    RECT real{};
    GetWindowRect(form->Handle(), &real);
    EXPECT_EQ(real.left, place.x);
    EXPECT_EQ(real.top, place.y);
    EXPECT_EQ(real.right - real.left, kSize.cx);
    EXPECT_EQ(real.bottom - real.top, kSize.cy);
    EXPECT_EQ(form->GetBounds(), (ui::Bounds{place.x, place.y, kSize.cx, kSize.cy}));
  }
  form->StopPopoutWatch();
}

TEST_F(PopoutTest, WithoutTheTrayTheWindowComesUpButNeverHides) {
  Start();
  MinimizeToTrayFlag = true;
  form->FEdgePosition = epTop;
  form->Hide();
  form->FMouseInForm = false;
  form->StartPopoutWatch();
  const RECT work = PrimaryWorkArea();
  TickAt({600, work.top});
  EXPECT_TRUE(form->Visible());
  TickAt({work.right - 100, work.bottom - 100});
  EXPECT_TRUE(form->Visible());
  EXPECT_FALSE(form->FMouseInForm);
  form->StopPopoutWatch();
}

TEST_F(PopoutTest, LeavingTheWindowPostsNothingAndKeepsTheFlag) {
  Start();
  form->FMouseInForm = true;
  SendMessageW(form->Handle(), WM_MOUSELEAVE, 0, 0);
  MSG message;
  EXPECT_FALSE(PeekMessageW(&message, form->Handle(), WM_USER + 1, WM_USER + 1, PM_NOREMOVE));
  EXPECT_TRUE(form->FMouseInForm);
}

// The real items of the tray menu, clicked through the menu as the user's
// choice arrives: each is checked alone and its edge taken.
TEST_F(PopoutTest, PositionItemsOfTheTrayMenuChooseTheEdge) {
  Start();
  ui::PopupMenu& tray = *form->PresetTrayPopupMenu;
  form->FEdgePosition = epTop;
  const std::pair<ui::MenuItem*, TEdgePosition> items[] = {
      {form->Bottom1, epBottom}, {form->Left1, epLeft}, {form->Right1, epRight}, {form->Top1, epTop}};
  for (const auto& [item, edge] : items) {
    SCOPED_TRACE(testing::PrintToString(item->Caption()));
    ASSERT_TRUE(tray.DispatchCommand(item->Command()));
    EXPECT_EQ(form->FEdgePosition, edge);
    for (const auto& [other, otherEdge] : items) EXPECT_EQ(other->Checked(), other == item);
  }
}

TEST_F(PopoutTest, ResizeKeepsTheLastStateOtherThanMinimisedAndCentresTheBar) {
  Start();
  form->SetBounds(300, 200, 500, 400);
  EXPECT_EQ(form->LastWindowState, ui::WindowState::Normal);
  EXPECT_EQ(form->ProgressBar1->Left(), (form->ClientWidth() - form->ProgressBar1->Width()) / 2);
  EXPECT_EQ(form->ProgressBar1->Top(), (form->ClientHeight() - form->ProgressBar1->Height()) / 2);
  form->SetWindowState(ui::WindowState::Maximized);
  EXPECT_EQ(form->LastWindowState, ui::WindowState::Maximized);
  form->SetWindowState(ui::WindowState::Minimized);
  EXPECT_EQ(form->LastWindowState, ui::WindowState::Maximized);
}

class DragOverlayTest : public PopoutTest {
protected:
  // A key going down or up through the message loop, as the user's would, to
  // a child window of the form (where the page has the focus).
  void Key(UINT message, WPARAM key) {
    PostMessageW(form->WebPanel->Handle(), message, key, 0);
    ui::ProcessPendingMessages();
  }
};

TEST_F(DragOverlayTest, FramelessWindowGetsAHiddenHalfTransparentOverlay) {
  record().FWinFrameless = L"true";
  Start();
  ASSERT_NE(form->DragPanel, nullptr);
  EXPECT_FALSE(form->DragPanel->Visible());
  EXPECT_EQ(form->DragPanel->GetAlign(), ui::Align::Client);
  EXPECT_EQ(form->DragPanel->GetColor(), 0x202020u);
  EXPECT_TRUE(form->KeyPreview());
  HWND overlay = form->DragPanel->Handle();
  // Layered at half strength, or, where the system refuses that for a child, opaque.
  if (GetWindowLongPtrW(overlay, GWL_EXSTYLE) & WS_EX_LAYERED) {
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(overlay, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
  }
  auto* label = form->FindComponentOf<ui::Label>(L"DragPanelLabel");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Caption(),
            L"\U0001F5B1 Drag Mode Active\r\n\r\nHold left mouse button to drag window\r\n"
            L"        \u2022 Release to place \u2022         ");
  auto* box = form->FindComponentOf<ui::Panel>(L"DragPanelBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Top(), 50);
  EXPECT_EQ(box->Width(), 400);
  EXPECT_EQ(box->Left(), (form->DragPanel->Width() - 400) / 2);
}

// The held keys are this thread's: another program's window taking the front
// meanwhile clears them, and the step is done again.
TEST_F(DragOverlayTest, CtrlAltShowsArrowsMoveEscOrReleaseHides) {
  record().FWinFrameless = L"true";
  Start();
  bool shownByCtrlAlt = false, hiddenByEsc = false, shownAgain = false, hiddenByAltUp = false;
  POINT moved{};
  ASSERT_TRUE(InFrontThroughout([&] {
    if (form->DragPanel->Visible()) form->HideDragPanel();
    form->SetBounds(300, 200, 400, 300);
    {
      HeldKeys held{VK_CONTROL, VK_MENU};
      Key(WM_KEYDOWN, VK_CONTROL);
      shownByCtrlAlt = form->DragPanel->Visible();
      Key(WM_KEYDOWN, VK_LEFT);
      Key(WM_KEYDOWN, VK_DOWN);
      moved = {form->Left(), form->Top()};
      NoteTheFront();
    }
    Key(WM_KEYDOWN, VK_ESCAPE);
    hiddenByEsc = !form->DragPanel->Visible();
    {
      HeldKeys held{VK_CONTROL, VK_MENU};
      Key(WM_KEYDOWN, VK_CONTROL);
      shownAgain = form->DragPanel->Visible();
      NoteTheFront();
    }
    Key(WM_KEYUP, VK_MENU);
    hiddenByAltUp = !form->DragPanel->Visible();
  })) << "the form never stayed in front for the steps";
  EXPECT_TRUE(shownByCtrlAlt);
  EXPECT_EQ(moved.x, 295);
  EXPECT_EQ(moved.y, 205);
  EXPECT_TRUE(hiddenByEsc);
  EXPECT_TRUE(shownAgain);
  EXPECT_TRUE(hiddenByAltUp);
}

// AltGr is the right Alt with a Ctrl the system adds: it types characters, and
// neither its Ctrl nor the key it types touches the overlay.
TEST_F(DragOverlayTest, AltGrLeavesTheOverlayHiddenAndItsKeysPass) {
  record().FWinFrameless = L"true";
  Start();
  HeldKeys held{VK_CONTROL, VK_LCONTROL, VK_MENU, VK_RMENU};
  Key(WM_KEYDOWN, VK_CONTROL);
  EXPECT_FALSE(form->DragPanel->Visible());
  for (WORD typed : {WORD{'Q'}, WORD{'7'}, WORD{VK_OEM_4}}) {
    WORD key = typed;
    form->FormKeyDown(key, ui::ssCtrl | ui::ssAlt);
    EXPECT_EQ(key, typed);
  }
  EXPECT_FALSE(form->DragPanel->Visible());
}

// The overlay takes the focus when clicked (and when shown from the page); as
// it hides, the focus goes back to the window that had it, the page's field.
TEST_F(DragOverlayTest, HidingGivesTheFocusBack) {
  record().FWinFrameless = L"true";
  Start();
  const HWND field = form->WebPanel->Handle();
  struct Case {
    const char* name;
    UINT message;
    WPARAM key;
  };
  const Case cases[] = {{"Esc", WM_KEYDOWN, VK_ESCAPE}, {"Alt released", WM_KEYUP, VK_MENU}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND focusAtStart = nullptr;
    HWND focusOnOverlay = nullptr;
    bool shown = false;
    ASSERT_TRUE(InFrontThroughout([&] {
      if (form->DragPanel->Visible()) form->HideDragPanel();
      SetFocus(field);
      NoteTheFront();
      focusAtStart = GetFocus();
      {
        HeldKeys held{VK_CONTROL, VK_MENU};
        Key(WM_KEYDOWN, VK_CONTROL);
        shown = form->DragPanel->Visible();
        form->DragPanelClick();
        NoteTheFront();
        focusOnOverlay = GetFocus();
      }
      Key(c.message, c.key);
    })) << "the form never stayed in front for the case";
    EXPECT_EQ(focusAtStart, field);
    EXPECT_TRUE(shown);
    EXPECT_EQ(focusOnOverlay, form->DragPanel->Handle());
    EXPECT_FALSE(form->DragPanel->Visible());
    EXPECT_EQ(GetFocus(), field);
  }
}

// The arrows' step is at 96 DPI: on a monitor of twice the scale it is 10.
TEST_F(DragOverlayTest, ArrowsStepByTheFormsScale) {
  record().FWinFrameless = L"true";
  Start();
  const int dpi = form->Dpi();
  RECT suggested{300, 200, 300 + 2 * form->Width(), 200 + 2 * form->Height()};
  SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(2 * dpi, 2 * dpi), reinterpret_cast<LPARAM>(&suggested));
  ASSERT_EQ(form->Left(), 300);
  HeldKeys held{VK_CONTROL, VK_MENU};
  Key(WM_KEYDOWN, VK_CONTROL);
  Key(WM_KEYDOWN, VK_RIGHT);
  Key(WM_KEYDOWN, VK_UP);
  EXPECT_EQ(form->Left(), 300 + ui::ScaleSize(5, 2 * dpi));
  EXPECT_EQ(form->Top(), 200 - ui::ScaleSize(5, 2 * dpi));
}

// The overlay's drag is the user's: carried onto a monitor of another scale,
// the window takes the rectangle the system suggests, as a drag of a caption
// does. Kept at its pixels, a frameless window at 100 % showed its layout at
// half size on a monitor at 200 %, with no border to mend it.
TEST_F(DragOverlayTest, ADragAcrossAChangeOfScaleTakesTheSuggestedRectangle) {
  record().FWinFrameless = L"true";
  Start();
  const int dpi = form->Dpi();
  form->DragPanel->Show();
  HWND overlay = form->DragPanel->Handle();
  struct Case {
    const char* name;
    bool byMouse;  // else by the arrow keys
    int dpi;
    RECT suggested;
  };
  const Case cases[] = {
      {"the mouse, onto twice the scale", true, 2 * dpi, {320, 215, 320 + 800, 215 + 600}},
      {"an arrow key, back onto the first", false, dpi, {330, 215, 330 + 400, 215 + 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScaleChangeOnNextMove change(form->Handle(), c.dpi, c.suggested);
    if (c.byMouse) {
      SendMessageW(overlay, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
      SendMessageW(overlay, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 25));
      SendMessageW(overlay, WM_LBUTTONUP, 0, MAKELPARAM(30, 25));
    } else {
      HeldKeys held{VK_CONTROL, VK_MENU};
      Key(WM_KEYDOWN, VK_CONTROL);
      Key(WM_KEYDOWN, VK_RIGHT);
    }
    ASSERT_TRUE(change.Sent());
    EXPECT_EQ(form->Dpi(), c.dpi);
    const RECT& r = c.suggested;
    EXPECT_EQ(form->GetBounds(), (ui::Bounds{r.left, r.top, r.right - r.left, r.bottom - r.top}));
    RECT real{};
    GetWindowRect(form->Handle(), &real);
    EXPECT_TRUE(EqualRect(&real, &r)) << real.left << "," << real.top << "," << real.right << "," << real.bottom;
  }
}

TEST_F(DragOverlayTest, WindowWithAFrameHasNoOverlayAndKeysPass) {
  Start();
  EXPECT_EQ(form->DragPanel, nullptr);
  HeldKeys held{VK_CONTROL, VK_MENU};
  WORD key = VK_LEFT;
  form->FormKeyDown(key, ui::ssCtrl | ui::ssAlt);
  EXPECT_EQ(key, VK_LEFT);
  Key(WM_KEYDOWN, VK_LEFT);
  EXPECT_EQ(form->Left(), 300);
}

TEST_F(DragOverlayTest, DraggingMovesTheFormByTheMouseAndFreesTheCapture) {
  record().FWinFrameless = L"true";
  Start();
  form->DragPanel->Show();
  HWND overlay = form->DragPanel->Handle();
  SendMessageW(overlay, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_EQ(GetCapture(), overlay);
  SendMessageW(overlay, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 25));
  EXPECT_EQ(form->Left(), 320);
  EXPECT_EQ(form->Top(), 215);
  SendMessageW(overlay, WM_LBUTTONUP, 0, MAKELPARAM(30, 25));
  EXPECT_NE(GetCapture(), overlay);
  // A move after the release does nothing; nor does the right button.
  SendMessageW(overlay, WM_MOUSEMOVE, 0, MAKELPARAM(60, 60));
  SendMessageW(overlay, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
  SendMessageW(overlay, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(60, 60));
  SendMessageW(overlay, WM_RBUTTONUP, 0, MAKELPARAM(60, 60));
  EXPECT_EQ(form->Left(), 320);
  EXPECT_EQ(form->Top(), 215);
}

// Alt+Tab or a dialog takes the capture while the button is down: the release
// never reaches the overlay, and the moves that still do are no drag.
TEST_F(DragOverlayTest, ALostCaptureEndsTheDrag) {
  record().FWinFrameless = L"true";
  Start();
  form->DragPanel->Show();
  HWND overlay = form->DragPanel->Handle();
  SendMessageW(overlay, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  SendMessageW(overlay, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 25));
  ASSERT_EQ(form->Left(), 320);
  ASSERT_EQ(form->Top(), 215);
  SetCapture(form->WebPanel->Handle());
  ReleaseCapture();
  SendMessageW(overlay, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 60));
  SendMessageW(overlay, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(80, 70));
  EXPECT_EQ(form->Left(), 320);
  EXPECT_EQ(form->Top(), 215);
  // A new press drags again.
  SendMessageW(overlay, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  SendMessageW(overlay, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 10));
  EXPECT_EQ(form->Left(), 330);
  SendMessageW(overlay, WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
}

}  // namespace
}  // namespace qh
