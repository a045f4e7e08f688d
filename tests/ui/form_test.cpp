/*
 * Tests a Form as a modal dialog, as a plain window and as the main form. ShowModal runs its own
 * loop, so each modal test first queues a lambda with PostToUiThread. That lambda runs inside the
 * loop, checks the form and ends it by a button click, SetModalResult or Close. Other tests check
 * that close actions, frame styles, layering, placement, window state and bounds set while
 * minimised reach the real window, that key preview works, and how the application reacts when the
 * main form is minimised or closed.
 */
#include <gtest/gtest.h>

#include "support/pump.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/message_loop.h"
#include "ui/ui_thread.h"

namespace qh::ui {
namespace {

using namespace std::chrono_literals;

TEST(FormTest, ModalFormClosedByAButtonReturnsItsResult) {
  Form form(nullptr);
  form.SetCaption(L"Question");
  // The button gets the form as its owner and is never deleted here.
  auto* ok = new Button(&form);
  ok->SetParent(&form);
  ok->SetModalResult(mrOk);
  int closeQueries = 0;
  form.OnCloseQuery = [&](Form&, bool&) { ++closeQueries; };
  // ShowModal blocks until a modal result is set, so the checks and the click are queued to run
  // inside its loop. The click hands over the button's mrOk, and OnCloseQuery is expected to run
  // once before the form hides.
  PostToUiThread([&] {
    EXPECT_TRUE(form.Modal());
    EXPECT_TRUE(IsWindowVisible(form.Handle()));
    ok->Click();
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_FALSE(form.Modal());
  EXPECT_FALSE(IsWindowVisible(form.Handle()));
  EXPECT_EQ(closeQueries, 1);
}

TEST(FormTest, ModalFormThatRefusesToCloseStaysUntilAllowed) {
  Form form(nullptr);
  bool allow = false;
  form.OnCloseQuery = [&](Form&, bool& canClose) { canClose = allow; };
  PostToUiThread([&] {
    form.Close();  // the close box: cancel, refused
    // Queued again, so this runs after the refused Close has returned and the loop has kept going.
    // With allow now true, mrYes passes the close query and ends ShowModal.
    PostToUiThread([&] {
      EXPECT_TRUE(form.Modal());
      allow = true;
      form.SetModalResult(mrYes);
    });
  });
  EXPECT_EQ(form.ShowModal(), mrYes);
}

TEST(FormTest, ModalFormDisablesTheOtherWindowsWhileItRuns) {
  Form other(nullptr);
  other.Show();
  Form dialog(nullptr);
  bool otherEnabledDuring = true;
  PostToUiThread([&] {
    // Read from inside the modal loop, where the other top-level form is expected to be disabled;
    // after ShowModal returns it must be enabled again.
    otherEnabledDuring = IsWindowEnabled(other.Handle());
    dialog.SetModalResult(mrCancel);
  });
  dialog.ShowModal();
  EXPECT_FALSE(otherEnabledDuring);
  EXPECT_TRUE(IsWindowEnabled(other.Handle()));
}

TEST(FormTest, ShowEventRunsOnceAndCloseActionDecides) {
  Form form(nullptr);
  int shows = 0;
  form.OnShow = [&](Form&) { ++shows; };
  // Hide is expected to hide the form on Close, and None to leave it showing. OnShow fires only
  // once: shows stays 1 although the form is shown twice.
  CloseAction action = CloseAction::Hide;
  form.OnClose = [&](Form&, CloseAction& chosen) { chosen = action; };
  form.Show();
  form.Close();
  EXPECT_FALSE(form.Visible());
  form.Show();
  action = CloseAction::None;
  form.Close();
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(shows, 1);
}

TEST(FormTest, CloseActionFreeDeletesTheFormFromTheMessageLoop) {
  auto* form = new Form(nullptr);
  form->OnClose = [](Form&, CloseAction& action) { action = CloseAction::Free; };
  form->Show();
  auto life = form->LifeToken();
  // SendMessageW delivers WM_CLOSE at once. PumpUntil then runs messages for up to 2 s until the
  // weak token expires, which shows that Free deletes the form from a later message.
  SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(life.expired());  // not while its own message runs
  EXPECT_TRUE(test::PumpUntil([&] { return life.expired(); }, 2s));
}

TEST(FormTest, FrameTransparencyAndPlacementReachTheWindow) {
  Form form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  form.SetBorderStyle(BorderStyle::Single);
  form.SetBorderIcons(biSystemMenu);
  form.SetAlphaBlend(true);
  form.SetAlphaBlendValue(0);
  form.SetPlacement(Placement::ScreenCenter);
  form.Show();
  HWND window = form.Handle();
  LONG style = GetWindowLongW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_FALSE(style & WS_MINIMIZEBOX);
  // Starts at 1 so that the check for 0 passes only if GetLayeredWindowAttributes wrote the value.
  BYTE alpha = 1;
  DWORD flags = 0;
  ASSERT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
  ASSERT_TRUE(GetLayeredWindowAttributes(window, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 0);
  // ScreenCenter uses integer halves. On a 1920 by 1080 screen, Left is (1920-300)/2 = 810 and Top
  // is (1080-200)/2 = 440.
  EXPECT_EQ(form.Left(), (GetSystemMetrics(SM_CXSCREEN) - 300) / 2);
  EXPECT_EQ(form.Top(), (GetSystemMetrics(SM_CYSCREEN) - 200) / 2);

  // Changing the border of a shown window must rewrite its style bits in place and keep
  // WS_VISIBLE; turning alpha blending off must remove WS_EX_LAYERED.
  form.SetBorderStyle(BorderStyle::None);
  style = GetWindowLongW(window, GWL_STYLE);
  EXPECT_FALSE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_VISIBLE);
  form.SetAlphaBlend(false);
  EXPECT_FALSE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST(FormTest, PlacementCentresOnScreenOwnerOrMainForm) {
  Form main(nullptr);
  main.SetBounds(100, 100, 600, 400);
  main.Show();
  // Set so that MainFormCenter, and OwnerFormCenter without an owner, have a form to centre on;
  // reset at the end because App() is shared by all tests.
  App().SetMainForm(&main);
  Form owner(nullptr);
  owner.SetBounds(500, 300, 300, 300);
  owner.Show();
  struct Case {
    Placement placement;
    Component* formOwner;
    POINT expected;
  };
  // Designed keeps 7,9. In main at 100,100 sized 600 by 400, a 200 by 100 form centres at
  // 100+(600-200)/2 = 300 and 100+(400-100)/2 = 250. In owner at 500,300 sized 300 by 300, it
  // centres at 500+50 = 550 and 300+100 = 400.
  const Case cases[] = {
      {Placement::Designed, nullptr, {7, 9}},
      {Placement::ScreenCenter, nullptr,
       {(GetSystemMetrics(SM_CXSCREEN) - 200) / 2, (GetSystemMetrics(SM_CYSCREEN) - 100) / 2}},
      {Placement::MainFormCenter, nullptr, {300, 250}},
      {Placement::OwnerFormCenter, &owner, {550, 400}},
      {Placement::OwnerFormCenter, nullptr, {300, 250}},  // no owner form: the main form
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.placement));
    auto* form = new Form(c.formOwner);
    form->SetBounds(7, 9, 200, 100);
    form->SetPlacement(c.placement);
    form->Show();
    EXPECT_EQ(form->Left(), c.expected.x);
    EXPECT_EQ(form->Top(), c.expected.y);
    delete form;
  }
  App().SetMainForm(nullptr);
}

TEST(FormTest, WindowStateFollowsTheWindow) {
  Form form(nullptr);
  form.Show();
  form.SetWindowState(WindowState::Maximized);
  EXPECT_TRUE(IsZoomed(form.Handle()));
  EXPECT_EQ(form.GetWindowState(), WindowState::Maximized);
  // Restored through the system rather than SetWindowState, so GetWindowState must follow the live
  // window.
  ShowWindow(form.Handle(), SW_RESTORE);  // as the user does it
  EXPECT_EQ(form.GetWindowState(), WindowState::Normal);
}

// Bounds set while the form is minimised are where it comes back: moved as it
// was, only its minimised place moved, and restoring brought it back where it
// had been. Shown or hidden as it is, it stays so, minimised.
TEST(FormTest, BoundsSetWhileMinimisedAreWhereItComesBack) {
  struct Case {
    const char* name;
    bool hidden;
    BorderStyle border;
  };
  const Case cases[] = {
      {"minimised on the taskbar", false, BorderStyle::Sizeable},
      {"minimised and hidden", true, BorderStyle::Sizeable},
      {"a tool window, minimised and hidden", true, BorderStyle::ToolWindow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Form form(nullptr);
    form.SetBorderStyle(c.border);
    form.SetBounds(300, 200, 400, 300);
    form.Show();
    form.SetWindowState(WindowState::Minimized);
    if (c.hidden) form.Hide();
    ASSERT_TRUE(IsIconic(form.Handle()));

    // Must neither restore nor show the window: it stays iconic and keeps its visibility, while
    // the new bounds become the place it is restored to.
    form.SetBounds(40, 30, 420, 310);
    EXPECT_TRUE(IsIconic(form.Handle()));
    EXPECT_EQ(IsWindowVisible(form.Handle()) != FALSE, !c.hidden);

    if (c.hidden) form.Show();
    form.SetWindowState(WindowState::Normal);
    ASSERT_FALSE(IsIconic(form.Handle()));
    // Both the real window rectangle and GetBounds must match the bounds given while the window
    // was iconic.
    RECT real{};
    GetWindowRect(form.Handle(), &real);
    EXPECT_EQ(real.left, 40);
    EXPECT_EQ(real.top, 30);
    EXPECT_EQ(real.right - real.left, 420);
    EXPECT_EQ(real.bottom - real.top, 310);
    EXPECT_EQ(form.GetBounds(), (Bounds{40, 30, 420, 310}));
  }
}

TEST(FormTest, KeyPreviewSeesKeysBeforeTheFocusedControl) {
  Form form(nullptr);
  form.SetKeyPreview(true);
  auto* edit = new Edit(&form);
  edit->SetParent(&form);
  std::vector<WORD> seen;
  form.OnKeyDown = [&](Control&, WORD& key, unsigned) {
    seen.push_back(key);
    if (key == VK_ESCAPE) key = 0;
  };
  form.Show();
  edit->SetFocus();
  // A hand-built WM_KEYDOWN goes through PreTranslateMessage as the loop would send it. With key
  // preview, OnKeyDown sees it first, and zeroing Escape makes it count as handled. 'A' is left
  // unchanged, so its return value is not checked.
  MSG message{edit->Handle(), WM_KEYDOWN, VK_ESCAPE, 0};
  EXPECT_TRUE(PreTranslateMessage(message));
  message.wParam = 'A';
  PreTranslateMessage(message);
  EXPECT_EQ(seen, (std::vector<WORD>{VK_ESCAPE, 'A'}));
}


TEST(ApplicationTest, ClosingTheMainFormEndsTheApplicationAndMinimizeIsHeard) {
  Form main(nullptr);
  App().SetMainForm(&main);
  int minimized = 0;
  App().OnMinimize = [&] { ++minimized; };
  main.Show();
  // SC_MINIMIZE sent to the main form should raise App().OnMinimize once and leave the form
  // minimised.
  SendMessageW(main.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(minimized, 1);
  EXPECT_EQ(main.GetWindowState(), WindowState::Minimized);
  // Closing the main form posts WM_QUIT to this thread's queue. PM_REMOVE takes it out again, so
  // it does not stay queued after the test.
  main.Close();
  MSG quit;
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_FALSE(main.Visible());
  App().OnMinimize = nullptr;
  App().SetMainForm(nullptr);
}

}  // namespace
}  // namespace qh::ui
