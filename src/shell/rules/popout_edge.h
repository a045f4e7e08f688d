#pragma once
#include <windows.h>

#include "shell/rules/monitor_area.h"
#include "shell/services/shell_routines.h"  // TEdgePosition

namespace qh {

// Whether the cursor touches the pop-out edge of the work area of `own`, the
// monitor the window is on. The cursor must be on that monitor: past the edge
// lies another monitor, where the user works in other windows. With more than
// one monitor the band is 10 pixels wide, so the cursor can reach it without
// crossing onto the neighbouring monitor; the right edge's band starts 2 pixels
// further inside. Both at 96 DPI, made for the monitor's scale.
bool CursorAtEdge(TEdgePosition edge, POINT cursor, const MonitorArea& own, int monitorCount);

// Where the window comes up at `edge` of the work area of the monitor it is
// on: against the edge, at the left or top of the area (the top edge centres
// it), so that a taskbar at the top or left does not cover it.
POINT PopoutPlace(TEdgePosition edge, SIZE window, const RECT& workArea);

}  // namespace qh
