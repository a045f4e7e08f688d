#pragma once
// The reference counting and QueryInterface shared by every stand-in object. An
// object answers for every version of the interface chains it implements, unless
// a test capped that chain or refused that version; every member of those
// chains answers the engine's thread only.
#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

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
// An object is made only through Make, which puts the thread guard of every
// member below the object's own class: ComObject stays abstract until then.
template <class FirstStub, class... OtherStubs>
class ComObject : public FirstStub, public OtherStubs... {
public:
  using Chains = std::tuple<typename FirstStub::Interface, typename OtherStubs::Interface...>;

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
  // Only Guarded defines it: an object made without its guard does not compile.
  virtual void MadeWithThreadGuard() = 0;

  std::atomic<ULONG> references_{1};
};

template <class Object, class Chains>
struct GuardLayers;
template <class Object>
struct GuardLayers<Object, std::tuple<>> {
  using type = Object;
};
template <class Object, class First, class... Rest>
struct GuardLayers<Object, std::tuple<First, Rest...>> {
  using type = typename EngineGuard<First>::template type<typename GuardLayers<Object, std::tuple<Rest...>>::type,
                                                          Object>;
};

// An object as the host sees it: each member of its interfaces refuses a
// caller on another thread (RPC_E_WRONG_THREAD, recorded), then runs the
// object's own member.
template <class Object>
class Guarded final : public GuardLayers<Object, typename Object::Chains>::type {
  using Layers = typename GuardLayers<Object, typename Object::Chains>::type;

public:
  template <class... Arguments>
  explicit Guarded(Arguments&&... arguments) : Layers(std::forward<Arguments>(arguments)...) {}

private:
  void MadeWithThreadGuard() override {}
};

// A new object with its first reference owned by the result.
template <class T, class... Arguments>
ComPtr<T> Make(Arguments&&... arguments) {
  return ComPtr<T>::Adopt(new Guarded<T>(std::forward<Arguments>(arguments)...));
}

}  // namespace qh::standin
