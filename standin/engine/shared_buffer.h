#pragma once
// Memory the host and the page share: a file mapping the stand-in maps into the
// host's process.
#include "standin/engine/properties.h"

namespace qh::standin {

class SharedBuffer : public ComObject<EngineStub<ICoreWebView2SharedBuffer>> {
public:
  // Null when the system cannot make a mapping of that size.
  static ComPtr<SharedBuffer> Create(UINT64 size);
  ~SharedBuffer() override;

  HRESULT STDMETHODCALLTYPE get_Size(UINT64* value) override;
  HRESULT STDMETHODCALLTYPE get_Buffer(BYTE** value) override;
  HRESULT STDMETHODCALLTYPE OpenStream(IStream** value) override;
  HRESULT STDMETHODCALLTYPE get_FileMappingHandle(HANDLE* value) override;
  HRESULT STDMETHODCALLTYPE Close() override;

protected:
  SharedBuffer(UINT64 size, HANDLE mapping, BYTE* view) : size_(size), mapping_(mapping), view_(view) {}

private:

  UINT64 size_;
  HANDLE mapping_;
  BYTE* view_;
};

}  // namespace qh::standin
