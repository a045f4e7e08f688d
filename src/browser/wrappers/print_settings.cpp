/*
 * Reads and writes the print settings one at a time through the engine's settings object, keeping
 * no copy in the wrapper. Members from the first interface version cover layout, margins,
 * backgrounds and header and footer. Those from the second cover page ranges, copies, collation,
 * colour, duplex, media size and printer. PagesPerSide's setter alone is written by hand, so that
 * it can filter its value before the engine sees it.
 */
#include "browser/wrappers/print_settings.h"

#include <algorithm>
#include <array>

namespace qh {

TCoreWebView2PrintSettings::TCoreWebView2PrintSettings(ICoreWebView2PrintSettings* aBaseIntf)
    : TCoreWebView2PrintSettingsVersions(aBaseIntf) {}

QH_WV_PROPERTY(TCoreWebView2PrintSettings, TWVPrintOrientation, Orientation, 1)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, double, ScaleFactor, 1)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, double, PageWidth, 1)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, double, PageHeight, 1)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, double, MarginTop, 1)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, double, MarginBottom, 1)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, double, MarginLeft, 1)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, double, MarginRight, 1)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, bool, ShouldPrintBackgrounds, 1)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, bool, ShouldPrintSelectionOnly, 1)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, bool, ShouldPrintHeaderAndFooter, 1)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, wvstring, HeaderTitle, 1)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, wvstring, FooterUri, 1)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, wvstring, PageRanges, 2)
QH_WV_READ(TCoreWebView2PrintSettings, int32_t, PagesPerSide, 2, 1)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, int32_t, Copies, 2, 1)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, TWVPrintCollation, Collation, 2)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, TWVPrintColorMode, ColorMode, 2)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, TWVPrintDuplex, Duplex, 2)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, TWVPrintMediaSize, MediaSize, 2)
QH_WV_PROPERTY(TCoreWebView2PrintSettings, wvstring, PrinterName, 2)

void TCoreWebView2PrintSettings::SetPagesPerSide(int32_t aValue) {
  // The six counts the engine accepts for pages per sheet side.
  constexpr std::array<int32_t, 6> kAllowed = {1, 2, 4, 6, 9, 16};
  // For example, 3 sends std::find to the end, so the function returns and the engine keeps its
  // old value. 9 is found and goes on to be written.
  if (std::find(kAllowed.begin(), kAllowed.end(), aValue) == kAllowed.end()) return;
  // Goes through the second interface version, where the pages-per-side setting lives.
  EngineWrite(Intf<2>(), &ICoreWebView2PrintSettings2::put_PagesPerSide, aValue);
}

}  // namespace qh
