#pragma once
#include <windows.h>
#include <objbase.h>

#include <string>
#include <string_view>
#include <utility>

namespace qh {

// A string allocated with the COM task allocator (what the engine hands out);
// freed with CoTaskMemFree when the holder goes.
class CoTaskString {
public:
  CoTaskString() = default;
  explicit CoTaskString(LPWSTR text) : text_(text) {}
  CoTaskString(CoTaskString&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  CoTaskString& operator=(CoTaskString&& other) noexcept {
    if (this != &other) reset(std::exchange(other.text_, nullptr));
    return *this;
  }
  CoTaskString(const CoTaskString&) = delete;
  CoTaskString& operator=(const CoTaskString&) = delete;
  ~CoTaskString() { reset(); }

  LPWSTR* put() {
    reset();
    return &text_;
  }
  const wchar_t* get() const { return text_; }
  explicit operator bool() const { return text_ != nullptr; }
  std::wstring str() const { return text_ ? std::wstring(text_) : std::wstring(); }
  LPWSTR release() { return std::exchange(text_, nullptr); }
  void reset(LPWSTR text = nullptr) {
    if (text_) CoTaskMemFree(text_);
    text_ = text;
  }

private:
  LPWSTR text_ = nullptr;
};

// A zero-terminated copy of `text` in COM task memory, for handing a string to
// the other side of a COM call, which then owns it. Null only when memory ran out.
inline LPWSTR CoTaskStringCopy(std::wstring_view text) {
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (!copy) return nullptr;
  text.copy(copy, text.size());
  copy[text.size()] = L'\0';
  return copy;
}

}  // namespace qh
