#pragma once
#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

namespace qh {

// A monitor as the window rules see it: its rectangle on the desktop, the part
// of it a window may use (without the taskbar), and its scale.
struct MonitorArea {
  RECT monitor;
  RECT work;
  int dpi;
};

// Every monitor of the desktop, the primary one first.
std::vector<MonitorArea> CurrentMonitorAreas();

// The monitor the system takes for `rect`: the one with the most of it, else
// (it lies on none) the nearest. Null only when there are no monitors. Computed
// in 64 bits, so any rectangle of 32-bit corners will do.
const MonitorArea* MonitorOfRect(std::span<const MonitorArea> monitors, int64_t left, int64_t top, int64_t right,
                                 int64_t bottom);

}  // namespace qh
