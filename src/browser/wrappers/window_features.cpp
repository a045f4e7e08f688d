/*
 * Reads each feature the page asked for in a new window from the engine's window features object.
 * CopyToRecord gathers them into a plain TWVWindowFeatures, which can outlive the engine object.
 */
#include "browser/wrappers/window_features.h"

namespace qh {

TCoreWebView2WindowFeatures::TCoreWebView2WindowFeatures(ICoreWebView2WindowFeatures* aBaseIntf)
    : TWVWrapper(aBaseIntf) {}

QH_WV_READ(TCoreWebView2WindowFeatures, bool, HasPosition, 1)
QH_WV_READ(TCoreWebView2WindowFeatures, bool, HasSize, 1)
QH_WV_READ(TCoreWebView2WindowFeatures, uint32_t, Left, 1)
QH_WV_READ(TCoreWebView2WindowFeatures, uint32_t, Top, 1)
QH_WV_READ(TCoreWebView2WindowFeatures, uint32_t, Width, 1)
QH_WV_READ(TCoreWebView2WindowFeatures, uint32_t, Height, 1)
QH_WV_READ(TCoreWebView2WindowFeatures, bool, ShouldDisplayMenuBar, 1)
QH_WV_READ(TCoreWebView2WindowFeatures, bool, ShouldDisplayStatus, 1)
QH_WV_READ(TCoreWebView2WindowFeatures, bool, ShouldDisplayToolbar, 1)
QH_WV_READ(TCoreWebView2WindowFeatures, bool, ShouldDisplayScrollBars, 1)

void TCoreWebView2WindowFeatures::CopyToRecord(TWVWindowFeatures& aWindowFeatures) const {
  // Ten separate reads, one per field, so each field is filled from its own engine call.
  aWindowFeatures.HasPosition = HasPosition();
  aWindowFeatures.HasSize = HasSize();
  // Left and Top mean something only when HasPosition is true, and Width and Height only when
  // HasSize is.
  aWindowFeatures.Left = Left();
  aWindowFeatures.Top = Top();
  aWindowFeatures.Width = Width();
  aWindowFeatures.Height = Height();
  aWindowFeatures.ShouldDisplayMenuBar = ShouldDisplayMenuBar();
  aWindowFeatures.ShouldDisplayStatus = ShouldDisplayStatus();
  aWindowFeatures.ShouldDisplayToolbar = ShouldDisplayToolbar();
  aWindowFeatures.ShouldDisplayScrollBars = ShouldDisplayScrollBars();
}

}  // namespace qh
