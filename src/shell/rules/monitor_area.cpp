/*
 * Lists the desktop's monitors with their work areas and scales, and picks the monitor a rectangle
 * belongs to. CurrentMonitorAreas fills a vector through the EnumDisplayMonitors callback.
 * MonitorOfRect works only on such a list, preferring the largest overlap and falling back to edge
 * distance.
 */
#include "shell/rules/monitor_area.h"

#include <algorithm>
#include <cstdint>

#include "ui/dpi.h"

namespace qh {
namespace {

BOOL CALLBACK AddMonitor(HMONITOR handle, HDC, LPRECT, LPARAM list) {
  MONITORINFO info{sizeof info};
  // A monitor whose information cannot be read is left out; returning TRUE keeps the enumeration
  // going.
  if (!GetMonitorInfoW(handle, &info)) return TRUE;
  auto& monitors = *reinterpret_cast<std::vector<MonitorArea>*>(list);
  const MonitorArea area{info.rcMonitor, info.rcWork, ui::MonitorDpi(handle)};
  // The primary goes to the front; the others keep the enumeration's order.
  if (info.dwFlags & MONITORINFOF_PRIMARY) monitors.insert(monitors.begin(), area);
  else monitors.push_back(area);
  return TRUE;
}

// How far apart two ranges lie along one axis; 0 where they meet or overlap.
int64_t Gap(int64_t low, int64_t high, int64_t otherLow, int64_t otherHigh) {
  // Example: 0..100 against 150..200 gives 50; 0..100 against 100..200 gives 0.
  return std::max<int64_t>({0, otherLow - high, low - otherHigh});
}

int64_t Overlap(int64_t low, int64_t high, int64_t otherLow, int64_t otherHigh) {
  return std::max<int64_t>(0, std::min(high, otherHigh) - std::max(low, otherLow));
}

}  // namespace

std::vector<MonitorArea> CurrentMonitorAreas() {
  std::vector<MonitorArea> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

const MonitorArea* MonitorOfRect(std::span<const MonitorArea> monitors, int64_t left, int64_t top, int64_t right,
                                 int64_t bottom) {
  const MonitorArea* most = nullptr;
  const MonitorArea* nearest = nullptr;
  // Areas of 32-bit sides fit 64 bits; squared gaps of 64-bit corners need not.
  int64_t mostArea = 0;
  double nearestDistance = 0;
  for (const MonitorArea& candidate : monitors) {
    const RECT& m = candidate.monitor;
    const int64_t area = Overlap(left, right, m.left, m.right) * Overlap(top, bottom, m.top, m.bottom);
    // The strict comparison keeps the earlier monitor in the list on a tie in area.
    if (area > mostArea) {
      mostArea = area;
      most = &candidate;
    }
    const int64_t dx = Gap(left, right, m.left, m.right), dy = Gap(top, bottom, m.top, m.bottom);
    // Measured between edges, not centres, so any rectangle touching or overlapping a monitor has
    // distance 0.
    const double distance = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
    if (!nearest || distance < nearestDistance) {
      nearestDistance = distance;
      nearest = &candidate;
    }
  }
  // A rectangle that only touches a monitor, or has zero width or height, has no overlap anywhere
  // and falls to the nearest.
  return most ? most : nearest;
}

}  // namespace qh
