#include "shell/clipboard_text.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <utility>

#include "common/failure.h"

namespace qh {
namespace {

// What the runtime puts on the clipboard needs an owner window (a clipboard
// emptied without one refuses new data); a message-only window of its own keeps
// the clipboard apart from the life of any form.
HWND OwnerWindow() {
  static const HWND window = CreateWindowExW(0, L"STATIC", L"QhClipboardOwner", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                             nullptr, GetModuleHandleW(nullptr), nullptr);
  return window;
}

// Another program may hold the clipboard for a moment; it is asked a few times
// before the request fails.
class OpenedClipboard {
public:
  OpenedClipboard() {
    for (int attempt = 0; attempt < 10; ++attempt) {
      if (OpenClipboard(OwnerWindow())) return;
      Sleep(20);
    }
    throw Failure(L"Cannot open clipboard");
  }
  ~OpenedClipboard() { CloseClipboard(); }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
};

class GlobalMemory {
public:
  explicit GlobalMemory(size_t bytes) : memory_(GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (!memory_) throw Failure(L"Out of memory");
  }
  ~GlobalMemory() {
    if (memory_) GlobalFree(memory_);
  }
  GlobalMemory(const GlobalMemory&) = delete;
  GlobalMemory& operator=(const GlobalMemory&) = delete;
  HGLOBAL get() const { return memory_; }
  HGLOBAL release() { return std::exchange(memory_, nullptr); }

private:
  HGLOBAL memory_;
};

}  // namespace

void WriteClipboardText(std::wstring_view text) {
  // The clipboard's text ends at its first NUL: the rest would be lost unseen.
  if (text.find(L'\0') != std::wstring_view::npos) throw Failure(L"Invalid NUL character in text");
  GlobalMemory memory((text.size() + 1) * sizeof(wchar_t));
  auto* target = static_cast<wchar_t*>(GlobalLock(memory.get()));
  if (!target) throw Failure(L"Out of memory");
  std::memcpy(target, text.data(), text.size() * sizeof(wchar_t));
  target[text.size()] = L'\0';
  GlobalUnlock(memory.get());

  OpenedClipboard clipboard;
  if (!EmptyClipboard()) throw Failure(L"Cannot empty clipboard");
  if (!SetClipboardData(CF_UNICODETEXT, memory.get())) throw Failure(L"Cannot set clipboard data");
  memory.release();  // the clipboard's now
}

std::wstring ReadClipboardText() {
  OpenedClipboard clipboard;
  // Plain 8-bit text counts too: the system offers it as Unicode.
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return {};
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (!data) return {};
  const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
  if (!text) return {};
  // Never past the block, also when its text lacks the closing NUL.
  size_t capacity = GlobalSize(data) / sizeof(wchar_t);
  std::wstring result(text, wcsnlen(text, capacity));
  GlobalUnlock(data);
  return result;
}

}  // namespace qh
