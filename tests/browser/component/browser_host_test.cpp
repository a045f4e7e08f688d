#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "browser/component/browser.h"
#include "browser/component/window_parent.h"
#include "support/scale_change.h"
#include "ui/form.h"

namespace qh {
namespace {

// The desktop the form-moving operations see, for the duration of a test.
class ScopedDesktop {
public:
  explicit ScopedDesktop(RECT desktop) : saved_(TWVBrowser::DesktopRect) {
    current = desktop;
    TWVBrowser::DesktopRect = [] { return current; };
  }
  ~ScopedDesktop() { TWVBrowser::DesktopRect = saved_; }

private:
  static inline RECT current{};
  RECT (*saved_)();
};

class FormMovingTest : public testing::Test {
protected:
  void SetUp() override {
    form = std::make_unique<ui::Form>(nullptr);
    form->SetBounds(100, 100, 800, 600);
    browser = new TWVBrowser(form.get());
  }
  std::unique_ptr<ui::Form> form;
  TWVBrowser* browser = nullptr;
};

TEST_F(FormMovingTest, MovesStayOnTheDesktopCountedFromItsOwnEdges) {
  ScopedDesktop primaryOnly({0, 0, 1920, 1080});
  browser->MoveFormBy(10, 10);
  EXPECT_EQ(form->Left(), 110);
  EXPECT_EQ(form->Top(), 110);
  browser->SetFormLeftTo(-200);
  EXPECT_EQ(form->Left(), 0);
  browser->SetFormLeftTo(5000);
  EXPECT_EQ(form->Left(), 1120);
  browser->SetFormTopTo(5000);
  EXPECT_EQ(form->Top(), 480);
  browser->MoveFormTo(-50, -50);
  EXPECT_EQ(form->GetBounds(), (ui::Bounds{0, 0, 800, 600}));

  // A monitor left of and above the primary one is part of the desktop.
  ScopedDesktop twoMonitors({-1920, -200, 1920, 1080});
  browser->MoveFormTo(-1500, -100);
  EXPECT_EQ(form->Left(), -1500);
  EXPECT_EQ(form->Top(), -100);
  browser->MoveFormBy(-1000, 0);
  EXPECT_EQ(form->Left(), -1920);
}

TEST_F(FormMovingTest, SizesSetTheClientAreaWithAMinimumOf100) {
  struct Case {
    int asked, client;
  } cases[] = {{50, 100}, {800, 800}, {333, 333}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    browser->ResizeFormWidthTo(c.asked);
    EXPECT_EQ(form->ClientWidth(), c.client);
    browser->ResizeFormHeightTo(c.asked);
    EXPECT_EQ(form->ClientHeight(), c.client);
  }
}

// The minimum is at 96 DPI: on a monitor of twice the scale it is 200. The
// form is shown, as one on that monitor is: a hidden form checks its window's
// own scale after a move and would go back to the test screen's.
TEST_F(FormMovingTest, TheMinimumSizeScalesWithTheForm) {
  ASSERT_EQ(form->Dpi(), 96) << "the tests run with the screen at 96 DPI";
  form->Show();
  RECT suggested{100, 100, 900, 700};
  SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
  ASSERT_EQ(form->Dpi(), 192);
  browser->ResizeFormWidthTo(50);
  EXPECT_EQ(form->ClientWidth(), 200);
  browser->ResizeFormHeightTo(150);
  EXPECT_EQ(form->ClientHeight(), 200);
}

// The page's title bar is the user's to drag: carried onto a monitor of twice
// the scale, the window takes the rectangle the system suggests, as a drag of
// a caption does; kept at its pixels, a frameless window showed its layout at
// half size with no border to mend it. A move the page asks for to a place is
// its own, and keeps the rectangle.
TEST(FormMoving, ThePagesTitleBarDragTakesTheSuggestedRectangle) {
  ScopedDesktop desktop({0, 0, 5000, 3000});
  constexpr RECT kSuggested{140, 100, 140 + 1600, 100 + 1200};
  struct Case {
    const char* name;
    bool titleBarDrag;
    ui::Bounds bounds;
  };
  const Case cases[] = {
      {"the title bar dragged", true, {140, 100, 1600, 1200}},
      {"a move to a place", false, {140, 100, 800, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Form form(nullptr);
    form.SetBorderStyle(ui::BorderStyle::None);
    form.SetBounds(100, 100, 800, 600);
    ASSERT_EQ(form.Dpi(), 96) << "the tests run with the screen at 96 DPI";
    // Shown, as a window on a monitor is: a hidden form checks its window's own
    // scale after a move of its own.
    form.Show();
    auto* browser = new TWVBrowser(&form);
    test::ScaleChangeOnNextMove change(form.Handle(), 192, kSuggested);
    if (c.titleBarDrag) browser->MoveFormBy(40, 0);
    else browser->MoveFormTo(140, 100);
    ASSERT_TRUE(change.Sent());
    EXPECT_EQ(form.Dpi(), 192);
    EXPECT_EQ(form.GetBounds(), c.bounds);
    RECT onScreen{};
    GetWindowRect(form.Handle(), &onScreen);
    EXPECT_EQ(onScreen.right - onScreen.left, c.bounds.width);
    EXPECT_EQ(onScreen.bottom - onScreen.top, c.bounds.height);
  }
}

TEST(FormMoving, ABrowserWithoutAFormAmongItsOwnersMovesNothing) {
  ScopedDesktop desktop({0, 0, 1920, 1080});
  // A form that is not among the browser's owners, shown and in front.
  ui::Form form(nullptr);
  form.SetBounds(100, 100, 400, 300);
  form.Show();
  ui::Component owner(nullptr);
  auto* browser = new TWVBrowser(&owner);
  browser->MoveFormTo(10, 10);
  browser->MoveFormBy(10, 10);
  browser->ResizeFormWidthTo(300);
  browser->ResizeFormHeightTo(300);
  browser->SetFormLeftTo(10);
  browser->SetFormTopTo(10);
  EXPECT_EQ(form.GetBounds(), (ui::Bounds{100, 100, 400, 300}));
  RECT onScreen{};
  GetWindowRect(form.Handle(), &onScreen);
  EXPECT_EQ(onScreen.left, 100);
  EXPECT_EQ(onScreen.right - onScreen.left, 400);

  // Through a component between them, the form is still found.
  auto* middle = new ui::Component(&form);
  auto* nested = new TWVBrowser(middle);
  nested->MoveFormTo(20, 30);
  EXPECT_EQ(form.Left(), 20);
  EXPECT_EQ(form.Top(), 30);
}

TEST(HostWindow, ItsFirstChildWindowFollowsItsClientArea) {
  ui::Form form(nullptr);
  form.SetBounds(0, 0, 500, 400);
  auto* host = new TWVWinControl(&form);
  host->SetParent(&form);
  host->SetBounds(10, 10, 200, 100);
  EXPECT_EQ(host->FirstChildHandle(), nullptr);
  HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, host->Handle(), nullptr,
                               nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(host->FirstChildHandle(), child);
  host->SetBounds(10, 10, 320, 240);
  RECT rect{};
  GetWindowRect(child, &rect);
  EXPECT_EQ(rect.right - rect.left, host->ClientWidth());
  EXPECT_EQ(rect.bottom - rect.top, host->ClientHeight());
}

}  // namespace
}  // namespace qh

namespace qh {
namespace {

TEST(BrowserBeforeCreation, ReadsDefaultsAndKeepsOnlyWhatCreationUses) {
  TWVBrowser browser(nullptr);
  EXPECT_FALSE(browser.Initialized());
  EXPECT_TRUE(browser.IsReputationCheckingRequired());
  EXPECT_EQ(browser.PreferredTrackingPreventionLevel(), 2u);
  EXPECT_EQ(browser.ZoomStep(), 6);
  EXPECT_EQ(browser.DefaultBackgroundColor(), 0xFFFFFFFFu);
  EXPECT_EQ(browser.TargetCompatibleBrowserVersion, L"139.0.3405.78");
  EXPECT_EQ(browser.ScreenScale(), 1.0f);
  browser.SetStatusBarEnabled(true);
  EXPECT_FALSE(browser.StatusBarEnabled());
  EXPECT_FALSE(browser.Navigate(L"about:blank"));
  EXPECT_FALSE(browser.KeyboardShortcutSearch());
  browser.IncZoomStep();
  EXPECT_EQ(browser.ZoomStep(), 6);
  // Written before creation: kept for it, though never sent later.
  browser.SetOffline(true);
  EXPECT_TRUE(browser.Offline());
  browser.SetDefaultBackgroundColor(0xFF00FF00);
  EXPECT_EQ(browser.DefaultBackgroundColor(), 0xFF00FF00u);
  browser.SetUserDataFolder(L"C:\\data");
  EXPECT_EQ(browser.UserDataFolder(), L"C:\\data");
}

}  // namespace
}  // namespace qh
