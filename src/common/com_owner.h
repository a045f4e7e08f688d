#pragma once
#include <unknwn.h>

#include <memory>

namespace qh {

// Sole owner of one COM reference, released when the owner goes.
struct ComRelease {
  void operator()(IUnknown* object) const { object->Release(); }
};
template <typename T>
using ComOwner = std::unique_ptr<T, ComRelease>;

}  // namespace qh
