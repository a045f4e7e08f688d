#include <gtest/gtest.h>

#include "browser/component/browser_standin_fixture.h"

namespace qh {
namespace {


// A second registration of the same class name fails, but the class already registered still
// serves CreateWindowExW.
HWND MakeWindow(const wchar_t* className, const wchar_t* title, HWND parent) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className;
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, className, title, WS_CHILD, 0, 0, 10, 10, parent, nullptr, windowClass.hInstance, nullptr);
}

TEST_F(BrowserWithEngine, EventsReachTheirHandlersWithTheEnginesArguments) {
  ASSERT_TRUE(CreateAndWait());
  uint32_t key = 0;
  ICoreWebView2Controller* sender = nullptr;
  browser->OnAcceleratorKeyPressed = [&](TWVBrowserBase*, ICoreWebView2Controller* controller,
                                         ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
    sender = controller;
    args->get_VirtualKey(&key);
  };
  int titles = 0;
  browser->OnDocumentTitleChanged = [&](TWVBrowserBase* s) {
    EXPECT_EQ(s, browser);
    ++titles;
  };
  // The handler reads back the key the event was raised with; the title event also updates
  // DocumentTitle.
  control->RaiseEvent(-1, L"AcceleratorKeyPressed", L"{\"kind\": 0, \"virtualKey\": 114}");
  control->RaiseEvent(-1, L"DocumentTitleChanged", L"{\"title\": \"New\"}");
  ASSERT_TRUE(test::PumpUntil([&] { return key != 0 && titles == 1; }));
  EXPECT_EQ(key, 114u);
  // The sender passed in is the controller's base interface, not the wrapper.
  EXPECT_EQ(sender, browser->CoreWebView2Controller()->BaseIntf());
  EXPECT_EQ(browser->DocumentTitle(), L"New");
}

TEST_F(BrowserWithEngine, TheEnginesChildWindowsAreSubclassedOnlyWhileTheirEventIsAssigned) {
  ASSERT_TRUE(CreateAndWait());
  HWND widget0 = MakeWindow(L"Chrome_WidgetWin_0", L"", host->Handle());
  HWND widget1 = MakeWindow(L"Chrome_WidgetWin_1", L"any", widget0);
  HWND render = MakeWindow(L"Chrome_RenderWidgetHostHWND", L"Chrome Legacy Window", widget1);
  ASSERT_TRUE(widget0 && widget1 && render);
  // Recorded before OnRenderCompMsg is assigned, so a later difference shows the browser replaced
  // it.
  WNDPROC engineProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(render, GWLP_WNDPROC));
  UINT seen = 0;
  browser->OnRenderCompMsg = [&](TWVBrowserBase*, MSG& message, LRESULT& result, bool& handled) {
    if (message.message != WM_USER + 7) return;
    seen = message.message;
    result = 99;
    handled = true;
  };
  bool started = false;
  browser->OnNavigationStarting = [&](TWVBrowserBase*, ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*) {
    started = true;
  };
  // The test waits for navigation to start before it checks whether the child windows were found.
  ASSERT_TRUE(browser->Navigate(L"about:blank"));
  ASSERT_TRUE(test::PumpUntil([&] { return started; }));
  EXPECT_EQ(browser->Widget0CompHWND(), widget0);
  EXPECT_EQ(browser->Widget1CompHWND(), widget1);
  EXPECT_EQ(browser->RenderCompHWND(), render);
  // No window of that kind was created, so none is found.
  EXPECT_EQ(browser->D3DWindowCompHWND(), nullptr);
  // Widget0 has no event assigned, so its procedure is the engine's own.
  EXPECT_EQ(GetWindowLongPtrW(widget0, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(DefWindowProcW));
  EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(render, GWLP_WNDPROC)), engineProcedure);
  // The message goes through the replaced procedure; the handler marks it handled, so its result
  // of 99 is returned.
  EXPECT_EQ(SendMessageW(render, WM_USER + 7, 0, 0), 99);
  EXPECT_EQ(seen, WM_USER + 7u);

  // A destroyed window is let go of.
  DestroyWindow(render);
  EXPECT_EQ(browser->RenderCompHWND(), nullptr);
  // Destroying widget0 also destroys widget1, its child.
  DestroyWindow(widget0);
}

}  // namespace
}  // namespace qh
