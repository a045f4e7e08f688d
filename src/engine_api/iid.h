#pragma once
// Interface identities of the engine's COM interfaces. We declare the engine's
// interfaces ourselves, so their identities are ours too: each IID is derived at
// compile time from the interface's name, which keeps every declaration free of
// hand-copied numbers and makes two different names collide only by accident of
// a 122-bit hash.
#include <windows.h>
#include <unknwn.h>

#include <cstdint>

namespace qh::engine {

constexpr uint64_t HashName(const char* text, uint64_t seed) {
  uint64_t hash = seed;
  for (const char* p = "quillhaven-engine:"; *p; ++p) hash = (hash ^ static_cast<uint8_t>(*p)) * 0x100000001B3ull;
  for (; *text; ++text) hash = (hash ^ static_cast<uint8_t>(*text)) * 0x100000001B3ull;
  return hash;
}

// A version-8 (name-based, own scheme) identity with the standard variant bits.
constexpr IID IidFromName(const char* name) {
  const uint64_t high = HashName(name, 0xCBF29CE484222325ull);
  const uint64_t low = HashName(name, 0x84222325CBF29CE4ull);
  IID iid{};
  iid.Data1 = static_cast<unsigned long>(high >> 32);
  iid.Data2 = static_cast<unsigned short>(high >> 16);
  iid.Data3 = static_cast<unsigned short>((high & 0x0FFF) | 0x8000);
  for (int i = 0; i < 8; ++i) iid.Data4[i] = static_cast<unsigned char>(low >> (56 - 8 * i));
  iid.Data4[0] = static_cast<unsigned char>((iid.Data4[0] & 0x3F) | 0x80);
  return iid;
}

// The declared name of an engine interface, for diagnostics and for the stand-in's
// version caps. Only the engine's own interfaces have one.
template <class Interface>
struct InterfaceName;

template <class Interface>
inline const IID& IidOf() {
  return __uuidof(Interface);
}

}  // namespace qh::engine

// Declares interface `name` deriving from `base`, with its identity; the body of
// the interface follows the macro.
#define QH_ENGINE_INTERFACE(name, base) \
  struct name;                          \
  QH_ENGINE_DECLARE_IID(name)           \
  struct name : public base

#define QH_ENGINE_DECLARE_IID(name)                                                     \
  extern "C++" {                                                                        \
  template <>                                                                           \
  struct __mingw_uuidof_s<name> {                                                       \
    static constexpr IID __uuid_inst = ::qh::engine::IidFromName(#name);                \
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
