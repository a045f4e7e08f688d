#pragma once
// The one pattern every engine interface wrapper follows. A wrapper holds a
// counted reference per interface version it obtained; a member that needs a
// version the runtime did not offer, or whose engine call fails, answers a fixed
// default instead of raising. Result codes become Booleans, engine strings are
// copied and freed with the task allocator, and event subscriptions keep their
// tokens until the wrapper removes them.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "common/com_object.h"
#include "browser/routines.h"
#include "browser/types.h"
#include "common/co_task_string.h"
#include "common/log.h"
#include "common/com_ptr.h"
#include "engine_api/engine_api.h"

namespace qh {

// The versions of one engine interface, oldest first, each obtained from the
// object given at creation.
template <class... Versions>
class TWVWrapper {
public:
  using BaseType = std::tuple_element_t<0, std::tuple<Versions...>>;
  template <size_t N>
  using Version = std::tuple_element_t<N - 1, std::tuple<Versions...>>;
  static constexpr size_t VersionCount = sizeof...(Versions);

  TWVWrapper(const TWVWrapper&) = delete;
  TWVWrapper& operator=(const TWVWrapper&) = delete;

  bool Initialized() const { return static_cast<bool>(Intf<1>()); }
  BaseType* BaseIntf() const { return Intf<1>().get(); }

  // Version N, empty when the object refused it or an older one.
  template <size_t N>
  const ComPtr<Version<N>>& Intf() const {
    return std::get<N - 1>(FIntfs);
  }

protected:
  TWVWrapper() = default;
  explicit TWVWrapper(BaseType* aBaseIntf) { AssignVersions<1>(aBaseIntf); }
  ~TWVWrapper() = default;

  // Stores `aIntf` as version N and asks it for version 1 (unless N is 1) and
  // then for every version above N in turn. The first refusal ends the cascade:
  // the later fields stay empty even where the object would offer them, so a
  // member never reaches past a version the runtime lacks. Every field is reset
  // first, so no version of an earlier object survives a new assignment.
  template <size_t N>
  void AssignVersions(Version<N>* aIntf) {
    // The new reference first: the object given may be the one held, whose
    // last reference the reset would let go.
    ComPtr<Version<N>> given(aIntf);
    ReleaseVersions();
    std::get<N - 1>(FIntfs) = std::move(given);
    if (!aIntf) return;
    if constexpr (N > 1) {
      if (!QueryVersion<1>(aIntf)) return;
    }
    [&]<size_t... I>(std::index_sequence<I...>) {
      static_cast<void>((QueryVersion<N + 1 + I>(aIntf) && ...));
    }(std::make_index_sequence<VersionCount - N>{});
  }

  void ReleaseVersions() { FIntfs = {}; }

private:
  template <size_t N>
  bool QueryVersion(IUnknown* aObject) {
    return QueryInterfaceWithLog(aObject, __uuidof(Version<N>), std::get<N - 1>(FIntfs).put_void());
  }

  std::tuple<ComPtr<Versions>...> FIntfs;
};

// What the engine receives for a wrapper's argument: a Boolean as 1 or 0, a text
// as a pointer to the caller's own characters (nothing is allocated), anything
// else as it is.
inline BOOL ToEngine(bool aValue) { return aValue ? TRUE : FALSE; }
inline LPCWSTR ToEngine(const wvstring& aValue) { return aValue.c_str(); }
template <class T>
T ToEngine(T aValue) {
  return aValue;
}

// An engine operation through version field `aIntf`: True for any success code,
// False without a call when the version is missing.
template <class Intf, class Owner, class... Params, class... Args>
bool EngineCall(const ComPtr<Intf>& aIntf, HRESULT (STDMETHODCALLTYPE Owner::*aMethod)(Params...),
                const Args&... aArgs) {
  if (!aIntf) return false;
  return SUCCEEDED((aIntf.get()->*aMethod)(static_cast<Params>(ToEngine(aArgs))...));
}

// A property write: the engine's answer is of no interest to the caller.
template <class Intf, class Owner, class Param, class Value>
void EngineWrite(const ComPtr<Intf>& aIntf, HRESULT (STDMETHODCALLTYPE Owner::*aSetter)(Param),
                 const Value& aValue) {
  EngineCall(aIntf, aSetter, aValue);
}

template <class Value>
constexpr bool IsEngineObject = std::is_pointer_v<Value> && std::is_class_v<std::remove_pointer_t<Value>> &&
                                std::is_base_of_v<IUnknown, std::remove_pointer_t<Value>>;

// A property read through version field `aIntf`: the engine's value when the
// version is there and the call succeeds, else `aDefault`. A Boolean is True only
// for a non-zero BOOL; a text the engine allocated is copied and then freed with
// the task allocator (a null answer reads as the empty text, and a failed read
// frees nothing); an interface comes back as a reference of the caller's own.
template <class Result, class Intf, class Owner, class Value>
Result EngineRead(const ComPtr<Intf>& aIntf, HRESULT (STDMETHODCALLTYPE Owner::*aGetter)(Value*),
                  Result aDefault = Result{}) {
  if (!aIntf) return aDefault;
  if constexpr (std::is_same_v<Value, LPWSTR>) {
    CoTaskString text;
    if (FAILED((aIntf.get()->*aGetter)(text.put()))) {
      text.release();
      return aDefault;
    }
    return text.str();
  } else if constexpr (IsEngineObject<Value>) {
    Result object;
    if (FAILED((aIntf.get()->*aGetter)(object.put()))) return aDefault;
    return object;
  } else {
    Value value{};
    if (FAILED((aIntf.get()->*aGetter)(&value))) return aDefault;
    if constexpr (std::is_same_v<Result, bool>) {
      return value != FALSE;
    } else {
      return static_cast<Result>(value);
    }
  }
}

// How a wrapper's setter takes its value: a text by reference, an interface as
// the caller's own pointer (the engine takes its own reference), the rest as is.
template <class T>
struct TWVParamOf {
  using type = T;
};
template <>
struct TWVParamOf<wvstring> {
  using type = const wvstring&;
};
template <class T>
struct TWVParamOf<ComPtr<T>> {
  using type = T*;
};
template <class T>
using TWVParam = typename TWVParamOf<T>::type;

// Defines the reader `name` of wrapper `cls` through version `version` and the
// engine's member `getter`; an optional last argument is the value read when
// the version is missing or the engine refuses (else the type's default).
#define QH_WV_READ_FROM(cls, type, name, version, getter, ...)                                     \
  type cls::name() const {                                                                         \
    return ::qh::EngineRead<type>(Intf<version>(), &Version<version>::getter __VA_OPT__(, ) __VA_ARGS__); \
  }
// Defines the writer Set`name` of wrapper `cls` through the engine's member `setter`.
#define QH_WV_WRITE_TO(cls, type, name, version, setter)                      \
  void cls::Set##name(::qh::TWVParam<type> aValue) {                          \
    ::qh::EngineWrite(Intf<version>(), &Version<version>::setter, aValue);    \
  }
// The same where the engine's members are get_`name` and put_`name`.
#define QH_WV_READ(cls, type, name, version, ...) \
  QH_WV_READ_FROM(cls, type, name, version, get_##name __VA_OPT__(, ) __VA_ARGS__)
#define QH_WV_PROPERTY(cls, type, name, version, ...)                              \
  QH_WV_READ_FROM(cls, type, name, version, get_##name __VA_OPT__(, ) __VA_ARGS__) \
  QH_WV_WRITE_TO(cls, type, name, version, put_##name)
// A read-write property whose engine members are get_`engineName` and put_`engineName`.
#define QH_WV_PROPERTY_AS(cls, type, name, version, engineName)   \
  QH_WV_READ_FROM(cls, type, name, version, get_##engineName)     \
  QH_WV_WRITE_TO(cls, type, name, version, put_##engineName)

// The removal of a wrapper's subscriptions as its destructor runs it: a failure
// is logged like any other inside the layer, but never raised again, since
// nothing may leave a destructor.
template <class F>
void RemoveEventsGuarded(std::wstring_view aWhere, F&& aRemoval) noexcept {
  try {
    aRemoval();
  } catch (...) {
    LogWrapperException(aWhere);
  }
}

// One subscription step: nothing when the version is missing or the event is
// already subscribed; otherwise a new handler object for `aEvents` goes to the
// engine, which writes the token. A refused subscription leaves the token at 0.
template <class Handler, class Intf, class Owner, class HandlerIntf, class Events, class... Extra>
bool EngineSubscribe(const ComPtr<Intf>& aIntf,
                     HRESULT (STDMETHODCALLTYPE Owner::*aAdd)(HandlerIntf*, EventRegistrationToken*),
                     EventRegistrationToken& aToken, Events* aEvents, const Extra&... aExtra) {
  if (!aIntf || aToken.value != 0) return false;
  auto handler = MakeComObject<Handler>(aEvents, aExtra...);
  if (SUCCEEDED((aIntf.get()->*aAdd)(handler.get(), &aToken))) return true;
  aToken = {};
  return false;
}

// Removes one subscription through the version it was made on; the token is 0
// afterwards whatever the engine answers.
template <class Intf, class Owner>
void EngineUnsubscribe(const ComPtr<Intf>& aIntf,
                       HRESULT (STDMETHODCALLTYPE Owner::*aRemove)(EventRegistrationToken),
                       EventRegistrationToken& aToken) {
  if (aIntf && aToken.value != 0) (aIntf.get()->*aRemove)(aToken);
  aToken = {};
}

// An event's name as a template argument.
template <size_t N>
struct TWVEventName {
  constexpr TWVEventName(const wchar_t (&aText)[N]) { std::copy_n(aText, N, text); }
  wchar_t text[N];
};

// One event of a wrapper's table: the interface version that offers it, the
// handler object that forwards it, the engine's add_/remove_ pair and its name.
template <size_t V, class Handler, auto Add, auto Remove, TWVEventName Name>
struct TWVEvent {
  static constexpr size_t Version = V;
  using HandlerType = Handler;
  static constexpr auto AddMember = Add;
  static constexpr auto RemoveMember = Remove;
  static constexpr std::wstring_view EventName{Name.text};
};

// The event `event` of interface version `version` of the wrapper base
// `versions`, forwarded by `handler`.
#define QH_WV_EVENT(versions, version, handler, event)                 \
  ::qh::TWVEvent<version, handler, &versions::Version<version>::add_##event, \
                 &versions::Version<version>::remove_##event, L## #event>

// The events a wrapper subscribes, in subscription order, with their tokens
// (0 while not subscribed).
template <class... Events>
class TWVEventTable {
public:
  // Runs every subscription step: one the engine refuses is said in the debug
  // log and loses only its own event, not those after it. True only when
  // every step succeeded; a second call tries again only what was refused.
  template <class Wrapper, class Owner, class... Extra>
  bool AddAll(const Wrapper& aWrapper, Owner* aEvents, const Extra&... aExtra) {
    bool all = true;
    [&]<size_t... I>(std::index_sequence<I...>) {
      ((all = Add<I>(aWrapper, aEvents, aExtra...) && all), ...);
    }(std::index_sequence_for<Events...>{});
    return all;
  }

  // Removes every subscription through the version it was made on; every
  // token is 0 afterwards.
  template <class Wrapper>
  void RemoveAll(const Wrapper& aWrapper) {
    [&]<size_t... I>(std::index_sequence<I...>) {
      (Remove<I>(aWrapper), ...);
    }(std::index_sequence_for<Events...>{});
  }

private:
  template <size_t I>
  using Entry = std::tuple_element_t<I, std::tuple<Events...>>;

  // A missing version or an event already subscribed is no refusal.
  template <size_t I, class Wrapper, class Owner, class... Extra>
  bool Add(const Wrapper& aWrapper, Owner* aEvents, const Extra&... aExtra) {
    using E = Entry<I>;
    const auto& intf = aWrapper.template Intf<E::Version>();
    if (!intf || FTokens[I].value != 0) return false;
    if (EngineSubscribe<typename E::HandlerType>(intf, E::AddMember, FTokens[I], aEvents, aExtra...)) return true;
    DebugLog(L"The engine refused the subscription to the event " + std::wstring(E::EventName));
    return false;
  }

  template <size_t I, class Wrapper>
  void Remove(const Wrapper& aWrapper) {
    using E = Entry<I>;
    EngineUnsubscribe(aWrapper.template Intf<E::Version>(), E::RemoveMember, FTokens[I]);
  }

  std::array<EventRegistrationToken, sizeof...(Events)> FTokens{};
};

}  // namespace qh
