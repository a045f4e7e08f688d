#pragma once
#include <windows.h>

#include "shell/services/shell_routines.h"  // TEdgePosition

namespace qh {

// Whether the cursor touches the pop-out edge of the primary monitor's work area.
// With more than one monitor the band is 10 pixels wide, so the cursor can reach
// it without crossing onto the neighbouring monitor; the right edge's band starts
// 2 pixels further inside. Both at 96 DPI: `dpi` is the monitor's.
bool CursorAtEdge(TEdgePosition edge, POINT cursor, const RECT& workArea, int monitorCount, int dpi);

}  // namespace qh
