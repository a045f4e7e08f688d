#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "bridge/page_data_limit.h"
#include "common/stop_signal.h"

namespace qh::bridge {

struct HttpResponse {
  int status = 0;
  std::wstring reason;
  std::wstring contentType;
  uint64_t bodySize = 0;  // bytes handed to the sink
};

// Throws qh::Failure for an address that is no http or https address, so that
// nothing is prepared for a transfer that cannot happen.
void RefuseUnfetchableUrl(std::wstring_view url);

// The longest a transfer, or a whole batch of them, may take, whatever the page
// asks (ten minutes; docs/bridge.md).
inline constexpr int kLongestTransferMs = 600000;

// The time a transfer may take for the page's `timeout` in milliseconds: one
// not above zero is the default 30000, one above the longest is the longest.
int TransferTimeout(int64_t requestedMs);

// When a transfer (or a batch) that starts now must have ended.
using TransferDeadline = std::chrono::steady_clock::time_point;
TransferDeadline DeadlineAfter(int timeoutMs);

struct TransferOptions {
  // Set from another thread, it ends the transfer at once.
  StopSignal* stop = nullptr;
  // The most body bytes taken; 0: no limit.
  uint64_t longestBody = 0;
};

// The failure of a transfer that was stopped.
inline constexpr std::wstring_view kTransferStopped = L"The transfer was stopped";

// One GET of `url` over WinHTTP that ends by `deadline` as a whole: resolving,
// connecting, sending, each redirect, the answer's head and every read of the
// body share it, and a watchdog gives the transfer up when it passes, so neither a
// server that trickles its bytes nor one that never answers can stretch it.
// The body of a 200 answer goes to `sink` piece by piece as it arrives; other
// answers give their status only. A body over `longestBody` is refused before
// anything is read when its length is announced, else once it passes the limit.
// Throws qh::Failure when the address is refused, the transfer fails, is
// stopped or the deadline passes, or the body ends before its announced length.
HttpResponse HttpGet(std::wstring_view url, TransferDeadline deadline,
                     const std::function<void(std::string_view)>& sink, const TransferOptions& options = {});

// The failure of a body over `limit` bytes; it names the limit.
std::wstring BodyTooLargeMessage(uint64_t limit);

}  // namespace qh::bridge
