/*
 * Finds DPI values and DPI-dependent sizes. Each function looks up an optional system function at
 * run time once, keeps it in a function-local static, and uses it when it exists. Otherwise it
 * falls back to the screen's DPI and scales the plain result from there.
 */
#include "ui/dpi.h"

#include "ui/gdi.h"

namespace qh::ui {

int ScreenDpi() {
  ScreenDC screen;
  int dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
  // A DPI of 0 or less from the device falls back to the design DPI of 96.
  return dpi > 0 ? dpi : kDesignDpi;
}

int WindowDpi(HWND window) {
  // Looked up, not linked: older systems have no such function.
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  // The static is initialised once, on the first call, and the language makes that initialisation
  // thread-safe.
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow && window)
    if (UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
  return ScreenDpi();
}

int MonitorDpi(HMONITOR monitor) {
  // MONITOR_DPI_TYPE's effective DPI, the one windows on the monitor are told.
  using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto getDpiForMonitor = reinterpret_cast<GetDpiForMonitorFunction>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"shcore.dll"), "GetDpiForMonitor")));
  UINT x = 0, y = 0;
  // The vertical value is returned, and only when it is positive.
  if (getDpiForMonitor && monitor && SUCCEEDED(getDpiForMonitor(monitor, 0, &x, &y)) && y > 0)
    return static_cast<int>(y);
  return ScreenDpi();
}

int SystemMetric(int index, int dpi) {
  using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
  static const auto getSystemMetricsForDpi = reinterpret_cast<GetSystemMetricsForDpiFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
  if (getSystemMetricsForDpi) return getSystemMetricsForDpi(index, static_cast<UINT>(dpi));
  // For example, a metric of 20 at a screen DPI of 96 becomes 30 at 144.
  return ScaleSize(GetSystemMetrics(index), dpi, ScreenDpi());
}

SIZE FrameSizeAt(DWORD style, DWORD exStyle, int dpi) {
  using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = reinterpret_cast<AdjustWindowRectExForDpiFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  RECT rect{};
  // Starting from an empty rectangle, the adjusted rectangle's size is what the frame adds.
  if (adjustForDpi && adjustForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi)))
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
  // Cleared again because the failed call may have written to the rectangle.
  rect = RECT{};
  AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  const int screen = ScreenDpi();
  return SIZE{ScaleSize(rect.right - rect.left, dpi, screen), ScaleSize(rect.bottom - rect.top, dpi, screen)};
}

}  // namespace qh::ui
