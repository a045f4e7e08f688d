#pragma once
#include "ui/control.h"

namespace qh::ui {

enum class TextAlign { Left, Right, Center };
enum class TextLayout { Top, Center, Bottom };

// A caption drawn by its parent. It sizes itself to its text unless AutoSize is
// off, and shows its background only when not transparent.
class Label : public GraphicControl {
public:
  explicit Label(Component* owner);

  TextAlign Alignment() const { return alignment_; }
  void SetAlignment(TextAlign alignment);
  TextLayout Layout() const { return layout_; }
  void SetLayout(TextLayout layout);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool on);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);
  // "&" marks the next character as the accelerator (drawn underlined).
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool on);

  void Paint(HDC dc) override;
  // The parent's background while the label keeps the default colour.
  COLORREF BackgroundRgb() const override;

protected:
  // DrawText flags for the caption: alignment, layout, wrapping, prefix.
  UINT TextFlags() const;
  // Takes the size the caption needs, keeping the top-left corner.
  virtual void AdjustSize();
  void TextChanged() override;
  void FontChanged() override;

private:
  TextAlign alignment_ = TextAlign::Left;
  TextLayout layout_ = TextLayout::Top;
  bool wordWrap_ = false;
  bool autoSize_ = true;
  bool showAccelChar_ = true;
};

}  // namespace qh::ui
