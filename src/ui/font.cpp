/*
 * Builds a GDI font from a stored description (face name, height at 96 DPI, style bits) and caches
 * one handle for the last DPI asked for. Changing the name, height or style drops the cached
 * handle, so the next Handle call rebuilds it through Describe. The colour is kept with the
 * description but never goes into the GDI font. A copy takes only the description and makes its
 * own handle when first used.
 */
#include "ui/font.h"

#include <cwchar>

#include "ui/dpi.h"

namespace qh::ui {

Font::Font(std::wstring name, int height, unsigned style, Color color)
    : name_(std::move(name)), height_(height), style_(style), color_(color) {}

Font::Font(const Font& other)
    : name_(other.name_), height_(other.height_), style_(other.style_), color_(other.color_) {}

Font& Font::operator=(const Font& other) {
  if (this != &other) {
    name_ = other.name_;
    height_ = other.height_;
    style_ = other.style_;
    color_ = other.color_;
    // The handle belonged to the old description, so the next Handle call rebuilds it.
    handle_.reset();
  }
  return *this;
}

// Example: a height of -12 at 96 DPI gives -MulDiv(-12, 72, 96) = 9 points.
int Font::Size() const { return -MulDiv(height_, 72, kDesignDpi); }

void Font::SetName(std::wstring name) {
  name_ = std::move(name);
  handle_.reset();
}

void Font::SetHeight(int height) {
  height_ = height;
  handle_.reset();
}

// Example: 9 points gives -MulDiv(9, 96, 72) = -12, the character height in pixels at 96 DPI.
void Font::SetSize(int points) { SetHeight(-MulDiv(points, kDesignDpi, 72)); }

void Font::SetStyle(unsigned style) {
  style_ = style;
  handle_.reset();
}

LOGFONTW Font::Describe(int dpi) const {
  LOGFONTW description{};
  description.lfHeight = ScaleSize(height_, dpi);
  description.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
  description.lfItalic = (style_ & fsItalic) ? TRUE : FALSE;
  description.lfUnderline = (style_ & fsUnderline) ? TRUE : FALSE;
  description.lfStrikeOut = (style_ & fsStrikeOut) ? TRUE : FALSE;
  description.lfCharSet = DEFAULT_CHARSET;
  description.lfQuality = DEFAULT_QUALITY;
  // At most LF_FACESIZE - 1 characters are copied, so a long name is cut short and the last slot
  // keeps the zero from the value-initialised struct.
  wcsncpy(description.lfFaceName, name_.c_str(), LF_FACESIZE - 1);
  return description;
}

HFONT Font::Handle(int dpi) const {
  // One handle is cached: asking for another DPI replaces it.
  if (!handle_ || handleDpi_ != dpi) {
    LOGFONTW description = Describe(dpi);
    handle_.reset(CreateFontIndirectW(&description));
    handleDpi_ = dpi;
  }
  return handle_.get();
}

// Not cached: the caller owns the rotated font.
UniqueFont Font::CreateRotated(int tenthsOfDegree, int dpi) const {
  LOGFONTW description = Describe(dpi);
  description.lfEscapement = tenthsOfDegree;
  description.lfOrientation = tenthsOfDegree;
  return UniqueFont(CreateFontIndirectW(&description));
}

bool Font::operator==(const Font& other) const {
  return name_ == other.name_ && height_ == other.height_ && style_ == other.style_ &&
         color_ == other.color_;
}

}  // namespace qh::ui
