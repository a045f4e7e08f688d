#pragma once
#include <windows.h>

#include <span>

#include "ui/control.h"

namespace qh::ui {

struct AlignItem {
  Align align;
  bool withMargins;
  Margins margins;
  Bounds bounds;  // in: current bounds (the kept height or width); out: placed
};

// Places aligned items inside `area`: first every top-aligned item, then bottom,
// left, right, and last the client-aligned ones in what is left. Items of one
// kind keep their order; an item with margins keeps them clear around itself.
void ArrangeAligned(RECT area, std::span<AlignItem> items);

}  // namespace qh::ui
