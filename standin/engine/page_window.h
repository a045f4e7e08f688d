#pragma once
#include <windows.h>

#include <string>

#include "common/com_ptr.h"

namespace qh::standin {

// What the page window shows: a screenshot of the program tells what the
// runtime did with the stand-in.
struct PageText {
  std::wstring address;
  std::wstring title;
  std::wstring lastResource;
};

// The browser's child window inside the host's parent window.
class PageWindow {
public:
  explicit PageWindow(HWND parent);
  ~PageWindow();
  PageWindow(const PageWindow&) = delete;
  PageWindow& operator=(const PageWindow&) = delete;

  HWND handle() const { return window_; }
  void Show(const PageText& text);
  void Destroy();
  // The window's picture as a PNG or JPEG, written to `stream`.
  HRESULT Capture(bool jpeg, IStream* stream) const;

private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static void Paint(HDC dc, const RECT& area, const PageText& text);

  HWND window_ = nullptr;
  PageText text_;
};

void UnregisterPageWindowClass();

}  // namespace qh::standin
