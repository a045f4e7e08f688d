#pragma once
// Interface identities. The engine finds our handler objects, and answers our
// QueryInterface calls, by its own published IIDs; they come from the table in
// iids.h (generated from abi/interfaces.tsv), never from the names, so
// the runtime works with an installed engine and not only with the stand-in.
#include <windows.h>
#include <unknwn.h>

#include "engine_api/iids.h"

namespace qh::engine {

// The declared name of a COM interface of ours or the engine's, for
// diagnostics and for the stand-in's version caps.
template <class Interface>
struct InterfaceName;

template <class Interface>
inline const IID& IidOf() {
  return __uuidof(Interface);
}

}  // namespace qh::engine

// Declares interface `name` deriving from `base` with identity `iid` (a
// constant IID); the body of the interface follows the macro.
#define QH_COM_INTERFACE(name, base, iid) \
  struct name;                            \
  QH_COM_DECLARE_IID(name, iid)           \
  struct name : public base

// An engine interface, identified by the engine's own IID for `name`.
#define QH_ENGINE_INTERFACE(name, base) QH_COM_INTERFACE(name, base, ::qh::engine::iids::name)

#define QH_COM_DECLARE_IID(name, iid)                                                   \
  extern "C++" {                                                                        \
  template <>                                                                           \
  struct __mingw_uuidof_s<name> {                                                       \
    static constexpr IID __uuid_inst = iid;                                             \
  };                                                                                    \
  template <>                                                                           \
  constexpr const GUID& __mingw_uuidof<name>() {                                        \
    return __mingw_uuidof_s<name>::__uuid_inst;                                         \
  }                                                                                     \
  template <>                                                                           \
  constexpr const GUID& __mingw_uuidof<name*>() {                                       \
    return __mingw_uuidof_s<name>::__uuid_inst;                                         \
  }                                                                                     \
  }                                                                                     \
  template <>                                                                           \
  struct qh::engine::InterfaceName<name> {                                              \
    static constexpr const wchar_t* value = L"" #name;                                  \
  };

// A callback interface with its one member, Invoke(parameters).
#define QH_ENGINE_HANDLER(name, parameters)                             \
  QH_ENGINE_INTERFACE(name, IUnknown) {                                 \
    virtual HRESULT STDMETHODCALLTYPE Invoke parameters = 0;            \
  };

// The add_/remove_ pair of one event inside an interface body.
#define QH_ENGINE_EVENT(eventName, handlerType)                                                                 \
  virtual HRESULT STDMETHODCALLTYPE add_##eventName(handlerType* eventHandler, EventRegistrationToken* token) = 0; \
  virtual HRESULT STDMETHODCALLTYPE remove_##eventName(EventRegistrationToken token) = 0;
