/*
 * Backs a shared buffer with an unnamed page-file mapping of the requested size, mapped whole into
 * this process. view_ doubles as the open flag: while it is set, the getters hand out the size,
 * pointer or handle, and afterwards every member answers kClosed. Close may be called any number
 * of times and the destructor calls it too, so the mapping is released exactly once.
 */
#include "standin/engine/shared_buffer.h"

#include <string_view>

#include "standin/engine/resources.h"

namespace qh::standin {
namespace {

// What every member answers once the buffer is closed, as the engine does.
constexpr HRESULT kClosed = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

}  // namespace

ComPtr<SharedBuffer> SharedBuffer::Create(UINT64 size) {
  // A zero-sized mapping cannot be created, so zero yields null like any other failure.
  if (size == 0) return nullptr;
  // The 64-bit size is split into the high and low DWORDs the call takes, e.g. 0x100000010 gives
  // high 1 and low 0x10.
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(size >> 32),
                                      static_cast<DWORD>(size), nullptr);
  if (!mapping) return nullptr;
  // A length of zero maps the entire mapping, so the view covers all size_ bytes.
  auto* view = static_cast<BYTE*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!view) {
    // The mapping handle would otherwise leak, since no SharedBuffer owns it yet.
    CloseHandle(mapping);
    return nullptr;
  }
  return Make<SharedBuffer>(size, mapping, view);
}

SharedBuffer::~SharedBuffer() { Close(); }

HRESULT SharedBuffer::get_Size(UINT64* value) { return view_ ? CopyOut(size_, value) : kClosed; }

HRESULT SharedBuffer::get_Buffer(BYTE** value) { return view_ ? CopyOut(view_, value) : kClosed; }

HRESULT SharedBuffer::get_FileMappingHandle(HANDLE* value) { return view_ ? CopyOut(mapping_, value) : kClosed; }

// The stand-in's stream reads what the buffer holds when it is opened.
HRESULT SharedBuffer::OpenStream(IStream** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  if (!view_) return kClosed;
  *value = MemoryStream(std::string_view(reinterpret_cast<const char*>(view_), static_cast<size_t>(size_))).detach();
  // A null stream from MemoryStream is reported as out of memory, with *value left null.
  return *value ? S_OK : E_OUTOFMEMORY;
}

HRESULT SharedBuffer::Close() {
  // Already closed: nothing to release, and still success.
  if (!view_) return S_OK;
  UnmapViewOfFile(view_);
  CloseHandle(mapping_);
  // Clearing view_ is what makes every getter answer kClosed from now on.
  view_ = nullptr;
  mapping_ = nullptr;
  return S_OK;
}

}  // namespace qh::standin
