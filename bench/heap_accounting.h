#pragma once
// Heap accounting for the benchmarks that measure memory: linking
// heap_accounting.cpp routes every operator new of the process through these
// counters, so a peak is measured exactly, apart from what C libraries (zlib,
// the cipher library) take with malloc.
#include <atomic>
#include <cstdint>

extern std::atomic<int64_t> g_heapNow;
extern std::atomic<int64_t> g_heapPeak;
