/*
 * Serves a read-only COM stream over bytes owned elsewhere. The `keeper` shared pointer holds
 * those bytes alive for as long as any stream or clone refers to them. Each stream has its own
 * read position, so clones share the bytes but move independently. The reference count starts at
 * one, and CreateSharedBytesStream hands that reference straight to the returned pointer.
 */
#include "content/shared_bytes_stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace qh {
namespace {

class SharedBytesStream final : public IStream {
public:
  // The position may lie past the end; Read then copies nothing.
  SharedBytesStream(std::shared_ptr<const void> keeper, std::string_view bytes, uint64_t position)
      : keeper_(std::move(keeper)), bytes_(bytes), position_(position) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
      *object = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The atomic count lets references be taken and dropped on different threads; the last Release
    // deletes the stream but never touches the kept bytes, which go when the last keeper does.
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG wanted, ULONG* read) override {
    if (!buffer && wanted) return STG_E_INVALIDPOINTER;
    // Example: 10 bytes at position 8 with 5 wanted gives count 2 and S_FALSE, as does any read at
    // or beyond the end.
    uint64_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    ULONG count = static_cast<ULONG>(std::min<uint64_t>(wanted, available));
    if (count) std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    if (read) *read = count;
    return count < wanted ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* result) override {
    int64_t base = 0;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<int64_t>(position_); break;
      case STREAM_SEEK_END: base = static_cast<int64_t>(bytes_.size()); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    // Seeking past the end is allowed; only a position before the start is refused, leaving the
    // position unchanged.
    int64_t target = base + move.QuadPart;
    if (target < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<uint64_t>(target);
    if (result) result->QuadPart = position_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) override {
    if (!target) return STG_E_INVALIDPOINTER;
    uint64_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    uint64_t total = std::min<uint64_t>(count.QuadPart, available);
    uint64_t done = 0;
    HRESULT result = S_OK;
    while (done < total) {
      // Writes at most 1 GiB at a time so each count fits the ULONG that Write takes.
      ULONG chunk = static_cast<ULONG>(std::min<uint64_t>(total - done, 1u << 30));
      ULONG wrote = 0;
      result = target->Write(bytes_.data() + position_ + done, chunk, &wrote);
      done += wrote;
      // A target that accepts nothing ends the loop, which would otherwise never advance.
      if (FAILED(result) || wrote == 0) break;
    }
    position_ += done;
    if (read) read->QuadPart = done;
    if (written) written->QuadPart = done;
    return FAILED(result) ? result : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    *stat = {};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = bytes_.size();
    stat->grfMode = STGM_READ;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override {
    if (!clone) return STG_E_INVALIDPOINTER;
    *clone = new (std::nothrow) SharedBytesStream(keeper_, bytes_, position_);
    return *clone ? S_OK : E_OUTOFMEMORY;
  }

private:
  std::atomic<ULONG> references_{1};
  std::shared_ptr<const void> keeper_;
  std::string_view bytes_;
  uint64_t position_;
};

}  // namespace

ComPtr<IStream> CreateSharedBytesStream(std::shared_ptr<const void> keeper, std::string_view bytes) {
  // With nothrow, a failed allocation gives an empty pointer, which callers test; Adopt takes the
  // initial reference without adding one.
  return ComPtr<IStream>::Adopt(new (std::nothrow) SharedBytesStream(std::move(keeper), bytes, 0));
}

}  // namespace qh
