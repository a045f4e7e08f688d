#pragma once
#include <windows.h>

namespace qh::ui {

// The program tells the system it scales for each monitor itself, so the system
// scales none of its windows. Every size our own windows are designed with (a
// form's bounds, a margin, a font's height) is a size at this DPI, scaled by the
// DPI of the monitor the window lies on.
inline constexpr int kDesignDpi = 96;

// The screen's DPI: what the system scales for where it knows no other.
int ScreenDpi();
// The DPI of the monitor a window lies on, as the system tells it to the window;
// the screen's where the system has no per-window DPI (before Windows 10 1607).
int WindowDpi(HWND window);

// The DPI of a monitor, for what lies on it but in no window of ours (a band
// along its edge); the screen's where the system cannot tell (before 8.1).
int MonitorDpi(HMONITOR monitor);

// A size at `fromDpi` measured at `toDpi`: a design size (at kDesignDpi) made
// for a window, or a window's size carried to a monitor of another scale.
inline int ScaleSize(int size, int toDpi, int fromDpi = kDesignDpi) { return MulDiv(size, toDpi, fromDpi); }

// A system metric (GetSystemMetrics' index) as the system measures it at `dpi`:
// the plain call answers for the screen's DPI only. Scaled from that where the
// system cannot tell (before Windows 10 1607).
int SystemMetric(int index, int dpi);

// What the frame of a window of these styles, without a menu bar, adds to its
// client area at `dpi`. Scaled from the screen's where the system cannot tell.
SIZE FrameSizeAt(DWORD style, DWORD exStyle, int dpi);

}  // namespace qh::ui
