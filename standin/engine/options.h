/*
 * Plain value holders for the option objects the environment creates for the host. Each class
 * declares its interface's properties through the QH_STANDIN property macros, with one private
 * field per property. The field initializers give the values that a new object starts with.
 */
#pragma once
// Small value objects the environment makes for the host: controller options,
// print settings and find options.
#include <string>

#include "standin/engine/properties.h"

namespace qh::standin {

// Options the host passes when creating a controller. They start with no profile name, InPrivate
// off, an empty script locale and host input processing off.
class ControllerOptions : public ComObject<EngineStub<ICoreWebView2ControllerOptions4>> {
public:
  QH_STANDIN_TEXT_PROPERTY(ProfileName, profileName_)
  QH_STANDIN_PROPERTY(IsInPrivateModeEnabled, BOOL, inPrivate_)
  QH_STANDIN_TEXT_PROPERTY(ScriptLocale, scriptLocale_)
  QH_STANDIN_PROPERTY(DefaultBackgroundColor, COREWEBVIEW2_COLOR, background_)
  QH_STANDIN_PROPERTY(AllowHostInputProcessing, BOOL, hostInput_)

private:
  std::wstring profileName_;
  BOOL inPrivate_ = FALSE;
  std::wstring scriptLocale_;
  // Every channel at 255, which gives an opaque white background.
  COREWEBVIEW2_COLOR background_{255, 255, 255, 255};
  BOOL hostInput_ = FALSE;
};

// Settings for one print call; every field starts at the value given in its initializer below.
class PrintSettings : public ComObject<EngineStub<ICoreWebView2PrintSettings2>> {
public:
  QH_STANDIN_PROPERTY(Orientation, COREWEBVIEW2_PRINT_ORIENTATION, orientation_)
  QH_STANDIN_PROPERTY(ScaleFactor, double, scale_)
  QH_STANDIN_PROPERTY(PageWidth, double, pageWidth_)
  QH_STANDIN_PROPERTY(PageHeight, double, pageHeight_)
  QH_STANDIN_PROPERTY(MarginTop, double, marginTop_)
  QH_STANDIN_PROPERTY(MarginBottom, double, marginBottom_)
  QH_STANDIN_PROPERTY(MarginLeft, double, marginLeft_)
  QH_STANDIN_PROPERTY(MarginRight, double, marginRight_)
  QH_STANDIN_PROPERTY(ShouldPrintBackgrounds, BOOL, backgrounds_)
  QH_STANDIN_PROPERTY(ShouldPrintSelectionOnly, BOOL, selectionOnly_)
  QH_STANDIN_PROPERTY(ShouldPrintHeaderAndFooter, BOOL, headerAndFooter_)
  QH_STANDIN_TEXT_PROPERTY(HeaderTitle, headerTitle_)
  QH_STANDIN_TEXT_PROPERTY(FooterUri, footerUri_)
  QH_STANDIN_TEXT_PROPERTY(PageRanges, pageRanges_)
  QH_STANDIN_PROPERTY(PagesPerSide, INT32, pagesPerSide_)
  QH_STANDIN_PROPERTY(Copies, INT32, copies_)
  QH_STANDIN_PROPERTY(Collation, COREWEBVIEW2_PRINT_COLLATION, collation_)
  QH_STANDIN_PROPERTY(ColorMode, COREWEBVIEW2_PRINT_COLOR_MODE, colorMode_)
  QH_STANDIN_PROPERTY(Duplex, COREWEBVIEW2_PRINT_DUPLEX, duplex_)
  QH_STANDIN_PROPERTY(MediaSize, COREWEBVIEW2_PRINT_MEDIA_SIZE, mediaSize_)
  QH_STANDIN_TEXT_PROPERTY(PrinterName, printerName_)

private:
  COREWEBVIEW2_PRINT_ORIENTATION orientation_ = COREWEBVIEW2_PRINT_ORIENTATION_PORTRAIT;
  double scale_ = 1.0, pageWidth_ = 8.5, pageHeight_ = 11.0;
  double marginTop_ = 0.4, marginBottom_ = 0.4, marginLeft_ = 0.4, marginRight_ = 0.4;
  // All three print toggles start off.
  BOOL backgrounds_ = FALSE, selectionOnly_ = FALSE, headerAndFooter_ = FALSE;
  std::wstring headerTitle_, footerUri_, pageRanges_, printerName_;
  INT32 pagesPerSide_ = 1, copies_ = 1;
  // Collation, color mode, duplex and media size each start at their DEFAULT enumerator.
  COREWEBVIEW2_PRINT_COLLATION collation_ = COREWEBVIEW2_PRINT_COLLATION_DEFAULT;
  COREWEBVIEW2_PRINT_COLOR_MODE colorMode_ = COREWEBVIEW2_PRINT_COLOR_MODE_DEFAULT;
  COREWEBVIEW2_PRINT_DUPLEX duplex_ = COREWEBVIEW2_PRINT_DUPLEX_DEFAULT;
  COREWEBVIEW2_PRINT_MEDIA_SIZE mediaSize_ = COREWEBVIEW2_PRINT_MEDIA_SIZE_DEFAULT;
};

// Options for one find session; the search term starts empty.
class FindOptions : public ComObject<EngineStub<ICoreWebView2FindOptions>> {
public:
  QH_STANDIN_TEXT_PROPERTY(FindTerm, term_)
  QH_STANDIN_PROPERTY(IsCaseSensitive, BOOL, caseSensitive_)
  QH_STANDIN_PROPERTY(ShouldHighlightAllMatches, BOOL, highlightAll_)
  QH_STANDIN_PROPERTY(ShouldMatchWord, BOOL, matchWord_)
  QH_STANDIN_PROPERTY(SuppressDefaultFindDialog, BOOL, suppressDialog_)

private:
  std::wstring term_;
  // Highlighting all matches is the only option that starts on. Case sensitivity, whole-word
  // matching and dialog suppression start off.
  BOOL caseSensitive_ = FALSE, highlightAll_ = TRUE, matchWord_ = FALSE, suppressDialog_ = FALSE;
};

}  // namespace qh::standin
