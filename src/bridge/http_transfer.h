#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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

// The time-out a transfer runs with for the page's `timeout` in milliseconds:
// one not above zero, or beyond what the platform takes, is the default 30000.
int TransferTimeout(int64_t requestedMs);

// One GET of `url` over WinHTTP, `timeoutMs` for connecting and for each wait on
// the answer. The body of a 200 answer goes to `sink` piece by piece as it
// arrives; other answers give their status only. Throws qh::Failure when the
// address is refused, the transfer fails or times out, or the body ends before
// its announced length.
HttpResponse HttpGet(std::wstring_view url, int timeoutMs, const std::function<void(std::string_view)>& sink);

}  // namespace qh::bridge
