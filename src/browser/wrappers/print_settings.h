/*
 * Declares the print settings that a printing call hands to the engine, built over the first two
 * print-settings interface versions. Every getter asks the engine and every setter writes straight
 * through, with SetPagesPerSide alone filtering first. One object can therefore be adjusted
 * between prints and read back without any cached value going stale. From PageRanges down, the
 * members need the second version.
 */
#pragma once
#include <cstdint>

#include "browser/wrappers/wrapper.h"

namespace qh {

using TCoreWebView2PrintSettingsVersions = TWVWrapper<ICoreWebView2PrintSettings, ICoreWebView2PrintSettings2>;

// The settings the printing operations hand the engine.
class TCoreWebView2PrintSettings : public TCoreWebView2PrintSettingsVersions {
public:
  explicit TCoreWebView2PrintSettings(ICoreWebView2PrintSettings* aBaseIntf);

  TWVPrintOrientation Orientation() const;
  void SetOrientation(TWVPrintOrientation aValue);
  // The engine accepts factors from 0.1 to 2.0.
  double ScaleFactor() const;
  void SetScaleFactor(double aValue);
  // Page width and height, like the four margins below, are in inches.
  double PageWidth() const;
  void SetPageWidth(double aValue);
  double PageHeight() const;
  void SetPageHeight(double aValue);
  double MarginTop() const;
  void SetMarginTop(double aValue);
  double MarginBottom() const;
  void SetMarginBottom(double aValue);
  double MarginLeft() const;
  void SetMarginLeft(double aValue);
  double MarginRight() const;
  void SetMarginRight(double aValue);
  bool ShouldPrintBackgrounds() const;
  void SetShouldPrintBackgrounds(bool aValue);
  bool ShouldPrintSelectionOnly() const;
  void SetShouldPrintSelectionOnly(bool aValue);
  // HeaderTitle and FooterUri show only when this is true.
  bool ShouldPrintHeaderAndFooter() const;
  void SetShouldPrintHeaderAndFooter(bool aValue);
  wvstring HeaderTitle() const;
  void SetHeaderTitle(const wvstring& aValue);
  wvstring FooterUri() const;
  void SetFooterUri(const wvstring& aValue);
  // Pages to print as a list of numbers and ranges, such as "1-3,5".
  wvstring PageRanges() const;
  void SetPageRanges(const wvstring& aValue);
  int32_t PagesPerSide() const;
  // Only 1, 2, 4, 6, 9 and 16 reach the engine; any other value leaves its setting.
  void SetPagesPerSide(int32_t aValue);
  // How many copies the printer makes; reads 1 when the engine gives none.
  int32_t Copies() const;
  void SetCopies(int32_t aValue);
  TWVPrintCollation Collation() const;
  void SetCollation(TWVPrintCollation aValue);
  TWVPrintColorMode ColorMode() const;
  void SetColorMode(TWVPrintColorMode aValue);
  TWVPrintDuplex Duplex() const;
  void SetDuplex(TWVPrintDuplex aValue);
  TWVPrintMediaSize MediaSize() const;
  void SetMediaSize(TWVPrintMediaSize aValue);
  // The printer the engine prints to when the job goes to a printer.
  wvstring PrinterName() const;
  void SetPrinterName(const wvstring& aValue);
};

}  // namespace qh
