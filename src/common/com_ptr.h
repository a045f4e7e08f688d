#pragma once
#include <unknwn.h>

#include <utility>

namespace qh {

// Owns one counted reference to a COM object; move-only, so every AddRef and
// Release is the holder's.
template <class T>
class ComPtr {
public:
  ComPtr() = default;
  ~ComPtr() { reset(); }
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;

  // Takes an extra reference to an object someone else holds.
  static ComPtr Share(T* object) {
    ComPtr holder;
    holder.object_ = object;
    if (object) object->AddRef();
    return holder;
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // For out-parameters: releases what is held and hands out the slot.
  T** put() {
    reset();
    return &object_;
  }
  void reset() {
    if (object_) std::exchange(object_, nullptr)->Release();
  }
  template <class U>
  ComPtr<U> query() const {
    ComPtr<U> result;
    if (object_) object_->QueryInterface(__uuidof(U), reinterpret_cast<void**>(result.put()));
    return result;
  }

private:
  T* object_ = nullptr;
};

}  // namespace qh
