/*
 * Edge rules for the pop-out window: CursorAtEdge tests a cursor against one side of its monitor's
 * work area, and PopoutPlace gives the top-left corner for a window of a given size at that side.
 */
#include "shell/rules/popout_edge.h"

#include "ui/dpi.h"

namespace qh {

bool CursorAtEdge(TEdgePosition edge, POINT cursor, const MonitorArea& own, int monitorCount) {
  if (!PtInRect(&own.monitor, cursor)) return false;
  const RECT& workArea = own.work;
  const int dpi = own.dpi;
  // With one monitor the band is empty, so the cursor must be on or past the work-area edge
  // itself.
  const LONG margin = monitorCount > 1 ? ui::ScaleSize(10, dpi) : 0;
  switch (edge) {
    case epLeft: return cursor.x <= workArea.left + margin;
    case epTop: return cursor.y <= workArea.top + margin;
    case epRight: return cursor.x >= workArea.right - margin - ui::ScaleSize(2, dpi);
    case epBottom: return cursor.y >= workArea.bottom - margin;
  }
  return false;
}

POINT PopoutPlace(TEdgePosition edge, SIZE window, const RECT& workArea) {
  switch (edge) {
    case epLeft: break;
    // The window is centred across the width: an area from x 0 that is 1920 wide and a window 400
    // wide give x = 0 + 960 - 200 = 760.
    case epTop: return {workArea.left + (workArea.right - workArea.left) / 2 - window.cx / 2, workArea.top};
    case epRight: return {workArea.right - window.cx, workArea.top};
    case epBottom: return {workArea.left, workArea.bottom - window.cy};
  }
  return {workArea.left, workArea.top};
}

}  // namespace qh
