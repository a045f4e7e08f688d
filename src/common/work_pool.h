#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace qh {

// One worker per logical processor the process may use.
inline size_t LogicalProcessorCount() { return std::max(1u, std::thread::hardware_concurrency()); }

// Runs work(0) ... work(count - 1) on up to `workers` threads (0: one per
// logical processor), the calling thread among them, and returns when every
// item is done. Items are taken in order, one at a time, so a long item does
// not hold up the rest. An exception is that item's end, never the thread's:
// an item that must report its failure catches it itself. Threads that cannot
// be started leave their share to the others.
template <typename Work>
void ForEachOnWorkers(size_t count, size_t workers, Work&& work) {
  if (count == 0) return;
  if (workers == 0) workers = LogicalProcessorCount();
  workers = std::min(workers, count);
  std::atomic<size_t> next{0};
  auto drain = [&]() noexcept {
    for (size_t item; (item = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
      try {
        work(item);
      } catch (...) {
      }
    }
  };
  // Joined on the way out, also when starting one of them fails.
  std::vector<std::jthread> helpers;
  try {
    helpers.reserve(workers - 1);
    for (size_t i = 1; i < workers; ++i) helpers.emplace_back(drain);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  drain();
}

}  // namespace qh
