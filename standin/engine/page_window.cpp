/*
 * Draws a page's address, title and last resource as three lines of text in a plain child window,
 * and encodes the same drawing as a PNG or JPEG on request. The window class is registered once
 * with the default procedure; each PageWindow then stores itself in the window's user data and
 * switches the window to its own procedure, which paints from the object's stored text. Show
 * replaces that text and asks for a repaint. Capture does not read the screen: it runs the same
 * Paint into an off-screen bitmap, so a hidden or covered window still gives a full picture.
 */
#include "standin/engine/page_window.h"

#include <wincodec.h>

#include <vector>

#include "standin/engine/dispatcher.h"

namespace qh::standin {
namespace {

constexpr wchar_t kClassName[] = L"QuillhavenStandinPage";

void RegisterPageClass() {
  // One flag for the whole module; a failed registration leaves it false, so the next construction
  // tries again.
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW windowClass{sizeof(windowClass)};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = StandinModule();
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kClassName;
  // A class that already exists counts as registered, since it can be used as is.
  registered = RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

PageWindow::PageWindow(HWND parent) {
  RegisterPageClass();
  window_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent, nullptr,
                            StandinModule(), nullptr);
  // The pointer is stored before the procedure is swapped, so any message that reaches Procedure
  // already finds its object; messages sent during CreateWindowExW go to DefWindowProcW.
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PageWindow::Procedure));
  }
}

PageWindow::~PageWindow() { Destroy(); }

void PageWindow::Destroy() {
  if (!window_) return;
  // Clearing the user data first makes Procedure fall back to default handling for any message
  // sent while the window is destroyed. Setting window_ to null makes a second call, such as the
  // destructor's after an explicit Destroy, do nothing.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
  window_ = nullptr;
}

void PageWindow::Show(const PageText& text) {
  // Stored even without a window, so Capture still draws the latest text.
  text_ = text;
  if (window_) InvalidateRect(window_, nullptr, TRUE);
}

LRESULT CALLBACK PageWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<PageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_PAINT && self) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT area;
    GetClientRect(window, &area);
    Paint(dc, area, self->text_);
    EndPaint(window, &paint);
    return 0;
  }
  // Paint fills the whole client area itself, so skipping the erase avoids a white flash between
  // erase and paint.
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(window, message, wParam, lParam);
}

void PageWindow::Paint(HDC dc, const RECT& area, const PageText& text) {
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  const std::wstring lines[] = {L"Address: " + text.address, L"Title: " + text.title,
                                L"Last resource: " + text.lastResource};
  // An 8-pixel margin and a 20-pixel step put the three lines at 8, 28 and 48 pixels below the
  // top.
  int y = area.top + 8;
  for (const std::wstring& line : lines) {
    TextOutW(dc, area.left + 8, y, line.c_str(), static_cast<int>(line.size()));
    y += 20;
  }
  SelectObject(dc, oldFont);
}

HRESULT PageWindow::Capture(bool jpeg, IStream* stream) const {
  if (!stream) return E_POINTER;
  RECT area{0, 0, 1, 1};
  if (window_) GetClientRect(window_, &area);
  // A zero-sized or missing window is drawn as 1 by 1, because a bitmap and a WIC frame need at
  // least one pixel.
  int width = std::max<int>(1, area.right - area.left);
  int height = std::max<int>(1, area.bottom - area.top);
  area = {0, 0, width, height};

  BITMAPINFO info{};
  // The negative height makes the DIB top-down, and 32-bit BI_RGB pixels are stored as B, G, R and
  // an unused byte: the row order and layout that GUID_WICPixelFormat32bppBGR with a width*4
  // stride reads. For a 300 by 100 window that is a 1200-byte stride and 120000 bytes.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!bitmap || !memory) {
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    return E_OUTOFMEMORY;
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  Paint(memory, area, text_);
  // GDI may batch drawing, so it is flushed before the bits are read.
  GdiFlush();
  // The pixels are copied out because the DIB section, and the memory behind bits, is freed right
  // below.
  std::vector<BYTE> pixels(static_cast<BYTE*>(bits), static_cast<BYTE*>(bits) + width * height * 4);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);

  ComPtr<IWICImagingFactory> factory;
  // Needs COM to be initialized on the calling thread; if it is not, this call's failure is what
  // Capture returns.
  HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, factory.put_void());
  ComPtr<IWICBitmapEncoder> encoder;
  // Each step runs only after the one before has succeeded, so the first failing HRESULT is the
  // one returned, and the stream may be left holding part of an image.
  if (SUCCEEDED(result)) {
    result = factory->CreateEncoder(jpeg ? GUID_ContainerFormatJpeg : GUID_ContainerFormatPng, nullptr,
                                    encoder.put());
  }
  if (SUCCEEDED(result)) result = encoder->Initialize(stream, WICBitmapEncoderNoCache);
  ComPtr<IWICBitmapFrameEncode> frame;
  if (SUCCEEDED(result)) result = encoder->CreateNewFrame(frame.put(), nullptr);
  if (SUCCEEDED(result)) result = frame->Initialize(nullptr);
  if (SUCCEEDED(result)) result = frame->SetSize(width, height);
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
  if (SUCCEEDED(result)) result = frame->SetPixelFormat(&format);
  ComPtr<IWICBitmap> source;
  if (SUCCEEDED(result)) {
    result = factory->CreateBitmapFromMemory(width, height, GUID_WICPixelFormat32bppBGR, width * 4,
                                             static_cast<UINT>(pixels.size()), pixels.data(), source.put());
  }
  if (SUCCEEDED(result)) result = frame->WriteSource(source.get(), nullptr);
  if (SUCCEEDED(result)) result = frame->Commit();
  if (SUCCEEDED(result)) result = encoder->Commit();
  return result;
}

// Uses the same class name and module that RegisterPageClass registered.
void UnregisterPageWindowClass() { UnregisterClassW(kClassName, StandinModule()); }

}  // namespace qh::standin
