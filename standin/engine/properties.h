#pragma once
// Plain property members of stand-in objects: a getter and a setter over a field.
#include <string>

#include "common/co_task_string.h"
#include "common/com_ptr.h"
#include "standin/engine/com_object.h"

namespace qh::standin {

// Strings are returned as CoTaskMem copies that the caller frees. Because this is not a template,
// it wins over the generic overload below when both match equally, so text never reaches
// static_cast.
inline HRESULT CopyOut(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = CoTaskStringCopy(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

// An empty ComPtr sets the out pointer to null and still returns S_OK; otherwise the caller
// receives its own added reference.
template <class Stored, class Interface>
HRESULT CopyOut(const ComPtr<Stored>& object, Interface** out) {
  if (!out) return E_POINTER;
  *out = object.get();
  if (*out) (*out)->AddRef();
  return S_OK;
}

// Covers enums and numbers, such as a bool field read out as a BOOL.
template <class T, class U>
HRESULT CopyOut(const T& value, U* out) {
  if (!out) return E_POINTER;
  *out = static_cast<U>(value);
  return S_OK;
}

}  // namespace qh::standin

#define QH_STANDIN_GET(name, type, field) \
  HRESULT STDMETHODCALLTYPE get_##name(type* value) override { return ::qh::standin::CopyOut(field, value); }
#define QH_STANDIN_PUT(name, type, field)                   \
  HRESULT STDMETHODCALLTYPE put_##name(type value) override { \
    field = value;                                            \
    return S_OK;                                              \
  }
#define QH_STANDIN_PROPERTY(name, type, field) \
  QH_STANDIN_GET(name, type, field)            \
  QH_STANDIN_PUT(name, type, field)
// A null string is stored as empty text, so the getter then returns an empty string instead of
// failing.
#define QH_STANDIN_TEXT_PROPERTY(name, field)                    \
  QH_STANDIN_GET(name, LPWSTR, field)                            \
  HRESULT STDMETHODCALLTYPE put_##name(LPCWSTR value) override { \
    field = value ? value : L"";                                 \
    return S_OK;                                                 \
  }
