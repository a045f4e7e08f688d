#pragma once
// A handler object for any of the engine's callback interfaces, made from a
// function: one template instead of a hand-written class (and a hand-counted
// Release) per interface.
#include <atomic>
#include <functional>
#include <utility>

#include "common/com_ptr.h"
#include "common/failure.h"
#include "common/log.h"
#include "engine_api/engine_api.h"

namespace qh::engine {

template <class Interface, class Method = decltype(&Interface::Invoke)>
class Callback;

template <class Interface, class Owner, class... Arguments>
class Callback<Interface, HRESULT (STDMETHODCALLTYPE Owner::*)(Arguments...)> final : public Interface {
public:
  using Function = std::function<HRESULT(Arguments...)>;
  explicit Callback(Function function) : function_(std::move(function)) {}

  // No exception may travel back into the engine.
  HRESULT STDMETHODCALLTYPE Invoke(Arguments... arguments) override {
    try {
      return function_ ? function_(arguments...) : E_FAIL;
    } catch (...) {
      DebugLog(std::wstring(InterfaceName<Interface>::value) + L".Invoke failed: " + DescribeCurrentException());
      return E_UNEXPECTED;
    }
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(Interface))) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

private:
  Function function_;
  std::atomic<ULONG> references_{1};
};

template <class Interface, class Function>
ComPtr<Interface> MakeCallback(Function&& function) {
  return ComPtr<Interface>::Adopt(new Callback<Interface>(std::forward<Function>(function)));
}

}  // namespace qh::engine
