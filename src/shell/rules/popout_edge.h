#pragma once
#include <windows.h>

#include "shell/services/shell_routines.h"  // TEdgePosition

namespace qh {

// Whether the cursor touches the pop-out edge of the primary monitor's work area.
// With more than one monitor the band is 10 pixels wide, so the cursor can reach
// it without crossing onto the neighbouring monitor; the right edge's band starts
// 2 pixels further inside. Both at 96 DPI: `dpi` is the monitor's.
bool CursorAtEdge(TEdgePosition edge, POINT cursor, const RECT& workArea, int monitorCount, int dpi);

// Where the window comes up at `edge` of the work area of the monitor it is
// on: against the edge, at the left or top of the area (the top edge centres
// it), so that a taskbar at the top or left does not cover it.
POINT PopoutPlace(TEdgePosition edge, SIZE window, const RECT& workArea);

}  // namespace qh
