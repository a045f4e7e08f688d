#include "ui/clipboard.h"

#include <cstring>
#include <cwchar>

#include "common/failure.h"

namespace qh::ui {
namespace {

// The owner of text put on the clipboard without a window of the caller's.
HWND OwnerWindow() {
  static const HWND window = CreateWindowExW(0, L"STATIC", L"QhClipboardOwner", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                             nullptr, GetModuleHandleW(nullptr), nullptr);
  return window;
}

// Closes the clipboard when it goes; empty when it could not be opened.
class OpenedClipboard {
public:
  explicit OpenedClipboard(HWND owner) {
    for (int attempt = 0; attempt < 20 && !open_; ++attempt) {
      open_ = OpenClipboard(owner) != FALSE;
      if (!open_) Sleep(10);
    }
  }
  ~OpenedClipboard() {
    if (open_) CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  explicit operator bool() const { return open_; }

private:
  bool open_ = false;
};

// The text of an opened clipboard; plain 8-bit text counts too, as the system
// offers it as Unicode.
std::optional<std::wstring> TextOf(const OpenedClipboard&) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return std::nullopt;
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (!data) return std::nullopt;
  const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
  if (!text) return std::nullopt;
  // Never past the block, also when its text lacks the closing NUL.
  std::wstring result(text, wcsnlen(text, GlobalSize(data) / sizeof(wchar_t)));
  GlobalUnlock(data);
  return result;
}

}  // namespace

bool SetClipboardText(std::wstring_view text, HWND owner) {
  size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory) return false;
  if (void* target = GlobalLock(memory)) {
    std::memcpy(target, text.data(), text.size() * sizeof(wchar_t));
    static_cast<wchar_t*>(target)[text.size()] = L'\0';
    GlobalUnlock(memory);
  }
  OpenedClipboard clipboard(owner ? owner : OwnerWindow());
  if (!clipboard || !EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory)) {
    GlobalFree(memory);
    return false;
  }
  return true;  // the clipboard owns the memory now
}

std::optional<std::wstring> ClipboardText() {
  OpenedClipboard clipboard(nullptr);
  if (!clipboard) return std::nullopt;
  return TextOf(clipboard);
}

std::wstring ReadClipboardText() {
  OpenedClipboard clipboard(nullptr);
  if (!clipboard) throw Failure(L"Cannot open clipboard");
  return TextOf(clipboard).value_or(std::wstring());
}

}  // namespace qh::ui
