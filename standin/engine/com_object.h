#pragma once
// The reference counting and QueryInterface shared by every stand-in object. An
// object answers for every version of the interface chains it implements, unless
// a test capped that chain or refused that version.
#include <atomic>
#include <type_traits>

#include "common/com_ptr.h"
#include "standin/engine/control_state.h"
#include "standin/engine/dispatcher.h"
#include "standin/generated/engine_stubs.h"

namespace qh::standin {

template <class Interface>
using BaseOf = typename EngineBase<Interface>::type;

template <class Interface>
constexpr unsigned ChainDepth() {
  if constexpr (std::is_same_v<BaseOf<Interface>, IUnknown>) {
    return 1;
  } else {
    return 1 + ChainDepth<BaseOf<Interface>>();
  }
}

template <class Interface>
constexpr const wchar_t* ChainFamily() {
  if constexpr (std::is_same_v<BaseOf<Interface>, IUnknown>) {
    return qh::engine::InterfaceName<Interface>::value;
  } else {
    return ChainFamily<BaseOf<Interface>>();
  }
}

template <class Interface>
void* FindInEngineChain(Interface* object, REFIID iid);

template <class Interface>
void* FindInChain(Interface* object, REFIID iid) {
  // IUnknown itself is answered by ComObject before any chain is searched.
  if constexpr (std::is_same_v<Interface, IUnknown>) {
    return nullptr;
  } else {
    return FindInEngineChain(object, iid);
  }
}

template <class Interface>
void* FindInEngineChain(Interface* object, REFIID iid) {
  if (IsEqualIID(iid, __uuidof(Interface))) {
    bool offered = ControlState::Get().Offers(qh::engine::InterfaceName<Interface>::value,
                                              ChainFamily<Interface>(), ChainDepth<Interface>());
    return offered ? object : nullptr;
  }
  if constexpr (std::is_same_v<BaseOf<Interface>, IUnknown>) {
    return nullptr;
  } else {
    return FindInEngineChain<BaseOf<Interface>>(object, iid);
  }
}

// For objects that are nothing but an IUnknown (the arguments of events that
// carry none).
class UnknownOnly : public IUnknown {
public:
  using Interface = IUnknown;
};

// Stubs: EngineStub<X> classes (or classes deriving from them), one per chain.
template <class FirstStub, class... OtherStubs>
class ComObject : public FirstStub, public OtherStubs... {
public:
  ComObject() { ObjectCreated(); }
  virtual ~ComObject() { ObjectDestroyed(); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    void* found = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
      found = static_cast<IUnknown*>(static_cast<typename FirstStub::Interface*>(this));
    } else {
      found = FindInChain<typename FirstStub::Interface>(this, iid);
      ((found = found ? found : FindInChain<typename OtherStubs::Interface>(this, iid)), ...);
    }
    if (!found) return E_NOINTERFACE;
    AddRef();
    *out = found;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

private:
  std::atomic<ULONG> references_{1};
};

// A new object with its first reference owned by the result.
template <class T, class... Arguments>
ComPtr<T> Make(Arguments&&... arguments) {
  return ComPtr<T>::Adopt(new T(std::forward<Arguments>(arguments)...));
}

}  // namespace qh::standin
