#pragma once
#include <windows.h>
#include <unknwn.h>

#include <atomic>
#include <tuple>
#include <utility>

#include "common/com_ptr.h"

namespace qh {

// Reference counting and QueryInterface for an object of ours that implements
// the listed COM interfaces. It starts with one reference, which MakeComObject
// hands to its caller, and frees itself when the last reference goes.
template <class... Interfaces>
class TWVInterfacedObject : public Interfaces... {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == __uuidof(IUnknown)) *object = static_cast<IUnknown*>(static_cast<First*>(this));
    ((*object == nullptr && iid == __uuidof(Interfaces)
          ? void(*object = static_cast<Interfaces*>(this))
          : void()),
     ...);
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

protected:
  TWVInterfacedObject() = default;
  virtual ~TWVInterfacedObject() = default;
  TWVInterfacedObject(const TWVInterfacedObject&) = delete;
  TWVInterfacedObject& operator=(const TWVInterfacedObject&) = delete;

private:
  using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
  std::atomic<ULONG> references_{1};
};

template <class T, class... Args>
ComPtr<T> MakeComObject(Args&&... args) {
  return ComPtr<T>::Adopt(new T(std::forward<Args>(args)...));
}

}  // namespace qh
