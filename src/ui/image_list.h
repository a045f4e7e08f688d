#pragma once
#include <windows.h>

#include <functional>
#include <vector>

#include "ui/component.h"
#include "ui/gdi.h"

namespace qh::ui {

// Same-sized 32-bit images with premultiplied alpha, addressed by index: what
// menu items show beside their captions.
class Menu;

class ImageList : public Component {
public:
  ImageList(Component* owner, int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return static_cast<int>(images_.size()); }
  // Adds a copy of a 32-bit premultiplied bitmap (any other depth is taken as
  // opaque), scaled to the list's size; its index, or -1 when it cannot be read.
  int Add(HBITMAP bitmap);
  // Adds pixels given as premultiplied BGRA rows, top row first.
  int AddPixels(const DWORD* pixels, int width, int height);
  HBITMAP Bitmap(int index) const;
  void Clear();
  // Made anew at another size (a window moved to a monitor of another scale):
  // the images go, `refill` adds them again in their order, and every menu
  // that shows the list is rebuilt after it. The old bitmaps live until then,
  // as the built menus still hold them.
  void Resize(int width, int height, const std::function<void()>& refill);

private:
  friend class Menu;

  int width_;
  int height_;
  std::vector<UniqueBitmap> images_;
  std::vector<Menu*> menus_;  // the menus showing these images
};

}  // namespace qh::ui
