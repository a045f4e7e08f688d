/*
 * Opens a plain Win32 window for the current project record and runs its message loop until the
 * window is destroyed. RunMainWindow keeps a MainWindow on its stack, and that object owns the
 * project manager. Create registers a class under the instance id, sizes the window from the
 * record and hands the object to CreateWindowExW; the object is tied to the window when
 * WM_NCCREATE arrives. The static WindowProc then sends messages through a table of member
 * handlers, which answer a second instance's requests, paint the record's title, version and
 * instance id, and end the loop on destroy.
 */
#include "shell/main_window.h"

#include <windows.h>

#include <array>
#include <string>

#include "common/failure.h"
#include "common/log.h"
#include "startup/app_instance.h"
#include "startup/instance_messages.h"

namespace qh {
namespace {

// A value that is zero, negative, not a number or out of int range gives the fallback; "640px"
// gives 640, because std::stoi stops at the first non-digit.
int ParsePixels(const std::wstring& text, int fallback) {
  try {
    int value = std::stoi(text);
    return value > 0 ? value : fallback;
  } catch (...) {
    return fallback;
  }
}

class MainWindow {
public:
  explicit MainWindow(std::unique_ptr<TProjectManager> manager) : manager_(std::move(manager)) {}

  bool Create() {
    // The manager must already hold a current record, since FCurrent is dereferenced without a
    // check.
    const TProjectItem& record = *manager_->FCurrent;
    WNDCLASSEXW windowClass{sizeof(windowClass)};
    windowClass.lpfnWndProc = &MainWindow::WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = AppInstanceId().c_str();
    if (!RegisterClassExW(&windowClass)) {
      DebugLog(L"MainWindow: the window class could not be registered");
      return false;
    }
    // The record gives the client size; AdjustWindowRectEx grows it by the frame and caption, so a
    // 900 by 500 record yields a 900 by 500 client area.
    RECT bounds{0, 0, ParsePixels(record.FWinWidth, 900), ParsePixels(record.FWinHeight, 500)};
    AdjustWindowRectEx(&bounds, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND window = CreateWindowExW(0, AppInstanceId().c_str(), record.FWinTitle.c_str(),
                                  WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), this);
    if (!window) return false;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    DebugLog(L"MainWindow: created with class " + AppInstanceId());
    return true;
  }

private:
  using Handler = LRESULT (MainWindow::*)(WPARAM, LPARAM);
  struct Route {
    UINT message;
    Handler handler;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam) noexcept {
    // Messages that come before WM_NCCREATE find no object in the user data and go straight to
    // DefWindowProcW.
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      auto* self = static_cast<MainWindow*>(create->lpCreateParams);
      self->window_ = window;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The pointer is cleared on WM_NCDESTROY, but self was read first, so this last message can
    // still be routed.
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (self) {
      try {
        for (const Route& route : kRoutes)
          if (route.message == message) return (self->*route.handler)(wParam, lParam);
      } catch (...) {
        DebugLog(L"MainWindow: message " + std::to_wstring(message) + L" failed: " + DescribeCurrentException());
      }
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  LRESULT OnActivateInstance(WPARAM, LPARAM) {
    DebugLog(L"WMActivateInstance: bringing the window up");
    BringUp();
    return 0;
  }

  LRESULT OnCloseInstance(WPARAM, LPARAM) {
    DebugLog(L"WMCloseInstance: closing");
    PostMessageW(window_, WM_CLOSE, 0, 0);
    return 0;
  }

  LRESULT OnCopyData(WPARAM wParam, LPARAM lParam) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // Copied data with another tag goes to DefWindowProcW here, because a member handler has to
    // return a result.
    if (!data || data->dwData != kCopyDataFileTag) return DefWindowProcW(window_, WM_COPYDATA, wParam, lParam);
    DebugLog(L"WMCopyData: " + FilePathFromCopyData(*data));
    BringUp();
    return 1;
  }

  LRESULT OnPaint(WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    const TProjectItem& record = *manager_->FCurrent;
    std::wstring text = record.FAppTitle + L"\n" + record.FVersion + L"\n\n" + AppInstanceId();
    // The text is drawn 24 pixels in from each edge of the client area and wraps at word breaks.
    InflateRect(&client, -24, -24);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), -1, &client, DT_LEFT | DT_TOP | DT_WORDBREAK);
    EndPaint(window_, &paint);
    return 0;
  }

  LRESULT OnDestroy(WPARAM, LPARAM) {
    // Posting the quit message makes GetMessageW return 0, which ends the loop in RunMainWindow.
    PostQuitMessage(0);
    return 0;
  }

  void BringUp() {
    if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
    SetForegroundWindow(window_);
  }

  static constexpr std::array kRoutes = {
      Route{WM_QH_ACTIVATE_INSTANCE, &MainWindow::OnActivateInstance},
      Route{WM_QH_CLOSE_INSTANCE, &MainWindow::OnCloseInstance},
      Route{WM_COPYDATA, &MainWindow::OnCopyData},
      Route{WM_PAINT, &MainWindow::OnPaint},
      Route{WM_DESTROY, &MainWindow::OnDestroy},
  };

  std::unique_ptr<TProjectManager> manager_;
  HWND window_ = nullptr;
};

}  // namespace

int RunMainWindow(std::unique_ptr<TProjectManager> manager) {
  MainWindow window(std::move(manager));
  if (!window.Create()) return 0;
  MSG message;
  // The loop stops on WM_QUIT, where GetMessageW returns 0, and also on an error, where it returns
  // -1.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The exit code is 0 in every case, including when Create fails.
  return 0;
}

}  // namespace qh
