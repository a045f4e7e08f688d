/*
 * Reads the shared buffer's size, mapped memory, file mapping handle and a fresh stream from the
 * engine, all through version 1, and closes the buffer through Close.
 */
#include "browser/wrappers/shared_buffer.h"

namespace qh {

TCoreWebView2SharedBuffer::TCoreWebView2SharedBuffer(ICoreWebView2SharedBuffer* aBaseIntf) : TWVWrapper(aBaseIntf) {}

QH_WV_READ(TCoreWebView2SharedBuffer, uint64_t, Size, 1)
QH_WV_READ(TCoreWebView2SharedBuffer, BYTE*, Buffer, 1)
QH_WV_READ(TCoreWebView2SharedBuffer, HANDLE, FileMappingHandle, 1)

QH_WV_READ_FROM(TCoreWebView2SharedBuffer, ComPtr<IStream>, OpenStream, 1, OpenStream)

bool TCoreWebView2SharedBuffer::Close() { return EngineCall(Intf<1>(), &ICoreWebView2SharedBuffer::Close); }

}  // namespace qh
