/*
 * Routes the global operator new and delete through malloc and free, adding each block's real size
 * from _msize to g_heapNow and raising g_heapPeak past it; callers reset the peak to the current
 * count before they measure.
 */
#include "heap_accounting.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

std::atomic<int64_t> g_heapNow{0};
std::atomic<int64_t> g_heapPeak{0};

namespace {

void* Allocate(size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  int64_t now = g_heapNow += static_cast<int64_t>(_msize(block));
  int64_t peak = g_heapPeak.load();
  // A failed exchange reloads peak, so the loop ends once the stored peak is at least now, even
  // when other threads raise it meanwhile.
  while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
  }
  return block;
}

void Release(void* block) noexcept {
  if (!block) return;
  g_heapNow -= static_cast<int64_t>(_msize(block));
  std::free(block);
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, size_t) noexcept { Release(block); }
void operator delete[](void* block, size_t) noexcept { Release(block); }
