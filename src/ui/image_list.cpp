/*
 * Keeps bitmaps made at the list's one size, from other bitmaps or from raw pixels, and hands them
 * out by index. On a resize the images are added again and each menu showing the list is told.
 */
#include "ui/image_list.h"

#include <utility>
#include <vector>

#include "ui/bitmap_pixels.h"
#include "ui/menu.h"

namespace qh::ui {

ImageList::ImageList(Component* owner, int width, int height)
    : Component(owner), width_(width), height_(height) {}

int ImageList::Add(HBITMAP bitmap) {
  auto pixels = ReadBitmapPixels(bitmap);
  if (!pixels) return -1;
  return AddPixels(pixels->pixels.data(), pixels->width, pixels->height);
}

int ImageList::AddPixels(const DWORD* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return -1;
  void* bits = nullptr;
  UniqueBitmap image = CreateBitmap32(width_, height_, &bits);
  if (!image) return -1;
  // The source is scaled to the list's width and height, so all stored images share one size.
  ScalePixels(pixels, width, height, static_cast<DWORD*>(bits), width_, height_);
  images_.push_back(std::move(image));
  return Count() - 1;
}

HBITMAP ImageList::Bitmap(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return images_[static_cast<size_t>(index)].get();
}

void ImageList::Clear() { images_.clear(); }

void ImageList::Resize(int width, int height, const std::function<void()>& refill) {
  // `old` keeps the previous bitmaps alive until this returns, which is after every menu has been
  // rebuilt from the new ones.
  const std::vector<UniqueBitmap> old = std::exchange(images_, {});
  width_ = width;
  height_ = height;
  if (refill) refill();
  for (Menu* menu : std::vector<Menu*>(menus_)) menu->ImagesChanged();
}

}  // namespace qh::ui
