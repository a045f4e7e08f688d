#pragma once
#include <windows.h>

#include <utility>

namespace qh::ui {

// Move-only owner of one GDI object (brush, pen, font, bitmap, region).
template <class T>
class GdiObject {
public:
  GdiObject() = default;
  explicit GdiObject(T object) : object_(object) {}
  ~GdiObject() { reset(); }
  GdiObject(GdiObject&& other) noexcept : object_(other.release()) {}
  GdiObject& operator=(GdiObject&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  T get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  T release() { return std::exchange(object_, nullptr); }
  void reset(T object = nullptr) {
    if (object_) DeleteObject(object_);
    object_ = object;
  }

private:
  T object_ = nullptr;
};

using UniqueBrush = GdiObject<HBRUSH>;
using UniquePen = GdiObject<HPEN>;
using UniqueFont = GdiObject<HFONT>;
using UniqueBitmap = GdiObject<HBITMAP>;

// Keeps an object selected into a device context for a scope.
class SelectScope {
public:
  SelectScope(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectScope() { SelectObject(dc_, previous_); }
  SelectScope(const SelectScope&) = delete;
  SelectScope& operator=(const SelectScope&) = delete;

private:
  HDC dc_;
  HGDIOBJ previous_;
};

// The screen's device context for a scope.
class ScreenDC {
public:
  ScreenDC() : dc_(GetDC(nullptr)) {}
  ~ScreenDC() { ReleaseDC(nullptr, dc_); }
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  HDC get() const { return dc_; }

private:
  HDC dc_;
};

// A memory device context, compatible with `compatible` (the screen when null).
class MemoryDC {
public:
  explicit MemoryDC(HDC compatible) : dc_(CreateCompatibleDC(compatible)) {}
  ~MemoryDC() {
    if (dc_) DeleteDC(dc_);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC get() const { return dc_; }

private:
  HDC dc_;
};

// A 32-bit top-down device-independent bitmap; `bits` receives its pixels (BGRA).
UniqueBitmap CreateBitmap32(int width, int height, void** bits = nullptr);

// A memory device context holding a 32-bit bitmap of the given size for its life.
class MemoryCanvas {
public:
  MemoryCanvas(int width, int height);
  ~MemoryCanvas();
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Pixel as COLORREF, for tests and hit checks.
  COLORREF Pixel(int x, int y) const;
  const DWORD* Bits() const { return bits_; }

private:
  HDC dc_;
  UniqueBitmap bitmap_;
  HGDIOBJ previous_;
  DWORD* bits_ = nullptr;
  int width_;
  int height_;
};

void FillSolid(HDC dc, const RECT& rect, COLORREF color);

}  // namespace qh::ui
