#include "bridge/http_transfer.h"

#include <windows.h>
#include <winhttp.h>

#include <memory>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "common/detached_thread.h"
#include "common/failure.h"
#include "common/system_error.h"
#include "common/text.h"
#include "common/unique_handle.h"

namespace qh::bridge {
namespace {

struct InternetCloser {
  void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetCloser>;

// The socket layer's time-out, which WinHTTP may pass on as it is when a wait
// ends at the deadline (Wine's does on a busy machine): the page is told the
// same as for WinHTTP's own.
constexpr DWORD kSocketTimedOut = 10060;

// WinHTTP's own codes have no text in the system's table.
constexpr std::pair<DWORD, std::wstring_view> kWinHttpErrors[] = {
    {ERROR_WINHTTP_TIMEOUT, L"The operation timed out"},
    {kSocketTimedOut, L"The operation timed out"},
    {ERROR_WINHTTP_CANNOT_CONNECT, L"A connection with the server could not be established"},
    {ERROR_WINHTTP_NAME_NOT_RESOLVED, L"The server name could not be resolved"},
    {ERROR_WINHTTP_CONNECTION_ERROR, L"The connection with the server was reset or terminated"},
    {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, L"The server response could not be parsed"},
    {ERROR_WINHTTP_INVALID_URL, L"The URL is invalid"},
    {ERROR_WINHTTP_UNRECOGNIZED_SCHEME, L"The URL scheme could not be recognized"},
    {ERROR_WINHTTP_SECURE_FAILURE, L"A security error occurred"},
};

[[noreturn]] void FailWithWinHttpError(std::wstring_view step) {
  const DWORD error = GetLastError();
  for (const auto& [code, text] : kWinHttpErrors)
    if (code == error) throw Failure(std::wstring(step) + L": " + std::wstring(text));
  std::wstring text = SystemErrorText(error);
  if (text.empty()) text = L"error " + std::to_wstring(error);
  throw Failure(std::wstring(step) + L": " + text);
}

std::wstring Header(HINTERNET request, DWORD query) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size, WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size, WINHTTP_NO_HEADER_INDEX))
    return {};
  text.resize(size / sizeof(wchar_t));
  return text;
}

[[noreturn]] void FailTimedOut(std::wstring_view step) {
  throw Failure(std::wstring(step) + L": The operation timed out");
}

// What is left of the deadline for the next step, at least 1 ms (WinHTTP takes 0
// as no limit at all); throws once nothing is left.
DWORD Remaining(TransferDeadline deadline, std::wstring_view step) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  if (left <= 0) FailTimedOut(step);
  return static_cast<DWORD>(left);
}

// Every wait the next step may make ends with the deadline.
void LimitWaits(HINTERNET request, TransferDeadline deadline, std::wstring_view step) {
  DWORD left = Remaining(deadline, step);
  WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, &left, sizeof(left));
  WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &left, sizeof(left));
}

struct Address {
  INTERNET_SCHEME scheme;
  std::wstring host;
  INTERNET_PORT port;
  std::wstring path;
};

Address Crack(std::wstring_view url) {
  const std::wstring text(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = DWORD(-1);
  if (!WinHttpCrackUrl(text.c_str(), static_cast<DWORD>(text.size()), 0, &parts) ||
      (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) || parts.dwHostNameLength == 0)
    throw Failure(L"Only http and https addresses can be fetched: " + text);
  Address address{parts.nScheme, std::wstring(parts.lpszHostName, parts.dwHostNameLength), parts.nPort,
                  std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                      std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength)};
  if (address.path.empty()) address.path = L"/";
  return address;
}

// An announced length that is no number is left to the reads to judge.
bool AnnouncedOver(const std::wstring& announced, uint64_t limit) {
  uint64_t length = 0;
  for (wchar_t c : announced) {
    if (c < L'0' || c > L'9') return false;
    if (length > (UINT64_MAX - 9) / 10) return true;
    length = length * 10 + static_cast<uint64_t>(c - L'0');
  }
  return length > limit;
}

}  // namespace

void RefuseUnfetchableUrl(std::wstring_view url) { Crack(url); }

int TransferTimeout(int64_t requestedMs) {
  constexpr int kDefault = 30000;
  if (requestedMs <= 0) return kDefault;
  return requestedMs < kLongestTransferMs ? static_cast<int>(requestedMs) : kLongestTransferMs;
}

TransferDeadline DeadlineAfter(int timeoutMs) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
}

std::wstring BodyTooLargeMessage(uint64_t limit) {
  return L"The answer is larger than the limit of " + ByteLimitText(limit);
}

namespace {

// One transfer, shared by the thread that makes its WinHTTP calls and the
// caller's thread, which waits for it together with the deadline and the stop
// and answers at once when either comes first. The request handle is the
// thread's alone: the caller only marks the transfer abandoned, and the thread
// closes the handle once its call has returned. Were the caller to close it
// while the thread is about to pass it to a call, the same value could by then
// name the next transfer's request, whose bytes the old thread would read. A
// call the caller gives up on ends by its own time-out, which the deadline
// limits, or with the connection.
struct Transfer {
  Transfer(Address at, TransferDeadline by, uint64_t longest, const std::function<void(std::string_view)>& to)
      : address(std::move(at)), deadline(by), longestBody(longest), sink(&to) {}

  const Address address;
  const TransferDeadline deadline;
  const uint64_t longestBody;
  UniqueHandle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};

  std::mutex lock;
  // The caller's; called only under the lock and while not abandoned.
  const std::function<void(std::string_view)>* sink;
  bool abandoned = false;
  std::wstring step = L"No answer";
  HttpResponse response;
  std::exception_ptr failure;
};

struct Abandoned {};

// Before each call: `step` names the wait should the deadline end it; none is
// made once the caller has gone.
void Step(Transfer& transfer, std::wstring_view step) {
  std::lock_guard held(transfer.lock);
  if (transfer.abandoned) throw Abandoned{};
  transfer.step = step;
}

HttpResponse Calls(Transfer& transfer) {
  const std::wstring_view kSend = L"Cannot send the request", kAnswer = L"No answer",
                          kBody = L"The transfer broke off";
  const int left = static_cast<int>(Remaining(transfer.deadline, kAnswer));
  Internet session(WinHttpOpen(L"Quillhaven", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) FailWithWinHttpError(L"Cannot start the transfer");
  WinHttpSetTimeouts(session.get(), left, left, left, left);
  const Address& address = transfer.address;
  Internet connection(WinHttpConnect(session.get(), address.host.c_str(), address.port, 0));
  if (!connection) FailWithWinHttpError(L"Cannot connect");
  HINTERNET opened = WinHttpOpenRequest(connection.get(), L"GET", address.path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                        WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        address.scheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
  if (!opened) FailWithWinHttpError(kSend);
  const Internet request(opened);
  const auto next = [&](std::wstring_view step) {
    Step(transfer, step);
    return request.get();
  };
  // A deadline that passes before the answer's head, in any stage, is "No
  // answer" (under Wine the send itself waits for the head).
  LimitWaits(next(kAnswer), transfer.deadline, kSend);
  if (!WinHttpSendRequest(next(kAnswer), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
    FailWithWinHttpError(kSend);
  LimitWaits(next(kAnswer), transfer.deadline, kAnswer);
  if (!WinHttpReceiveResponse(next(kAnswer), nullptr)) FailWithWinHttpError(kAnswer);

  HttpResponse response;
  DWORD status = 0, size = sizeof(status);
  if (!WinHttpQueryHeaders(next(kAnswer), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    FailWithWinHttpError(L"No status in the answer");
  response.status = static_cast<int>(status);
  response.reason = Header(next(kAnswer), WINHTTP_QUERY_STATUS_TEXT);
  response.contentType = Header(next(kAnswer), WINHTTP_QUERY_CONTENT_TYPE);
  if (response.status != 200) return response;

  const std::wstring announced = Header(next(kAnswer), WINHTTP_QUERY_CONTENT_LENGTH);
  if (transfer.longestBody != 0 && !announced.empty() && AnnouncedOver(announced, transfer.longestBody))
    throw Failure(BodyTooLargeMessage(transfer.longestBody));

  std::vector<char> buffer(64 * 1024);
  for (;;) {
    // Only what has arrived is read, so no read waits to fill the buffer past
    // the deadline.
    LimitWaits(next(kBody), transfer.deadline, kBody);
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(next(kBody), &available)) FailWithWinHttpError(kBody);
    if (available == 0) break;
    DWORD read = 0;
    const DWORD wanted = available < buffer.size() ? available : static_cast<DWORD>(buffer.size());
    if (!WinHttpReadData(next(kBody), buffer.data(), wanted, &read)) FailWithWinHttpError(kBody);
    if (read == 0) break;
    if (transfer.longestBody != 0 && response.bodySize + read > transfer.longestBody)
      throw Failure(BodyTooLargeMessage(transfer.longestBody));
    {
      std::lock_guard held(transfer.lock);
      if (transfer.abandoned) throw Abandoned{};
      (*transfer.sink)(std::string_view(buffer.data(), read));
    }
    response.bodySize += read;
  }
  // A body cut short is no download, even when the connection closed politely.
  if (!announced.empty() && std::to_wstring(response.bodySize) != announced)
    throw Failure(L"The transfer broke off: " + std::to_wstring(response.bodySize) + L" of " + announced +
                  L" bytes arrived");
  return response;
}

// The transfer's own thread: nothing leaves it but through the shared state.
void RunCalls(const std::shared_ptr<Transfer>& transfer) noexcept {
  try {
    transfer->response = Calls(*transfer);
  } catch (const Abandoned&) {
  } catch (...) {
    transfer->failure = std::current_exception();
  }
  SetEvent(transfer->done.get());
}

DWORD MillisecondsUntil(TransferDeadline deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  return left <= 0 ? 0 : left >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(left);
}

}  // namespace

HttpResponse HttpGet(std::wstring_view url, TransferDeadline deadline,
                     const std::function<void(std::string_view)>& sink, const TransferOptions& options) {
  auto transfer = std::make_shared<Transfer>(Crack(url), deadline, options.longestBody, sink);
  if (!transfer->done) throw Failure(L"Cannot start the transfer");
  if (options.stop && options.stop->Stopped()) throw Failure(std::wstring(kTransferStopped));
  Remaining(deadline, L"No answer");
  try {
    StartDetachedThread([transfer] { RunCalls(transfer); });
  } catch (const std::system_error&) {
    throw Failure(L"Cannot start the transfer");
  }

  // The watchdog: the deadline or the stop, whichever comes first, abandons the
  // transfer; its thread sees that at its next step and writes nothing more.
  const HANDLE done = transfer->done.get();
  WaitUnlessStopped({&done, 1}, MillisecondsUntil(deadline), options.stop);
  std::wstring step;
  {
    std::lock_guard held(transfer->lock);
    if (WaitForSingleObject(done, 0) != WAIT_OBJECT_0) {
      transfer->abandoned = true;
      step = transfer->step;
    }
  }
  if (step.empty()) {
    if (transfer->failure) std::rethrow_exception(transfer->failure);
    return transfer->response;
  }
  if (options.stop && options.stop->Stopped()) throw Failure(std::wstring(kTransferStopped));
  FailTimedOut(step);
}

}  // namespace qh::bridge
