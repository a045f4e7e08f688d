/*
 * Owns Win32 kernel handles and registry keys so that each is closed once, when its owner is reset
 * or destroyed. Moving passes ownership and leaves the source empty, and release hands the raw
 * handle back without closing it.
 */
#pragma once
#include <windows.h>

#include <utility>

namespace qh {

// Move-only owner of a kernel handle (files, mutexes, processes, threads).
class UniqueHandle {
public:
  UniqueHandle() = default;
  // Kernel calls report failure with either null or INVALID_HANDLE_VALUE. Both become null here,
  // so operator bool and reset need to test only one value.
  explicit UniqueHandle(HANDLE handle) : handle_(Valid(handle) ? handle : nullptr) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    // The self check keeps x = std::move(x) from closing the handle it still holds.
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  HANDLE release() { return std::exchange(handle_, nullptr); }
  void reset(HANDLE handle = nullptr) {
    if (handle_) CloseHandle(handle_);
    handle_ = Valid(handle) ? handle : nullptr;
  }

private:
  static bool Valid(HANDLE handle) { return handle && handle != INVALID_HANDLE_VALUE; }
  HANDLE handle_ = nullptr;
};

// Move-only owner of an opened registry key.
class UniqueRegKey {
public:
  UniqueRegKey() = default;
  // Unlike UniqueHandle, a key is taken as given, with no check.
  explicit UniqueRegKey(HKEY key) : key_(key) {}
  ~UniqueRegKey() { reset(); }
  UniqueRegKey(UniqueRegKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
  UniqueRegKey& operator=(UniqueRegKey&& other) noexcept {
    if (this != &other) reset(std::exchange(other.key_, nullptr));
    return *this;
  }
  UniqueRegKey(const UniqueRegKey&) = delete;
  UniqueRegKey& operator=(const UniqueRegKey&) = delete;

  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }
  void reset(HKEY key = nullptr) {
    if (key_) RegCloseKey(key_);
    key_ = key;
  }

private:
  HKEY key_ = nullptr;
};

}  // namespace qh
