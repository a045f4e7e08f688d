#pragma once
#include <windows.h>

#include <cstdint>

#include "browser/wrappers/wrapper.h"

namespace qh {

// A block of memory shared between the host and the page.
class TCoreWebView2SharedBuffer : public TWVWrapper<ICoreWebView2SharedBuffer> {
public:
  explicit TCoreWebView2SharedBuffer(ICoreWebView2SharedBuffer* aBaseIntf);

  uint64_t Size() const;
  // The buffer's memory as mapped into this process.
  BYTE* Buffer() const;
  // A new stream over the buffer on every read.
  ComPtr<IStream> OpenStream() const;
  HANDLE FileMappingHandle() const;
  bool Close();
};

}  // namespace qh
