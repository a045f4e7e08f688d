#include "bridge/http_transfer.h"

#include <windows.h>
#include <winhttp.h>

#include <memory>
#include <vector>

#include "common/failure.h"
#include "common/system_error.h"

namespace qh::bridge {
namespace {

struct InternetCloser {
  void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetCloser>;

// WinHTTP's own codes have no text in the system's table.
constexpr std::pair<DWORD, std::wstring_view> kWinHttpErrors[] = {
    {ERROR_WINHTTP_TIMEOUT, L"The operation timed out"},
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

HttpResponse HttpGet(std::wstring_view url, TransferDeadline deadline,
                     const std::function<void(std::string_view)>& sink) {
  const Address address = Crack(url);
  const int left = static_cast<int>(Remaining(deadline, L"No answer"));
  Internet session(WinHttpOpen(L"Quillhaven", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) FailWithWinHttpError(L"Cannot start the transfer");
  WinHttpSetTimeouts(session.get(), left, left, left, left);
  Internet connection(WinHttpConnect(session.get(), address.host.c_str(), address.port, 0));
  if (!connection) FailWithWinHttpError(L"Cannot connect");
  Internet request(WinHttpOpenRequest(connection.get(), L"GET", address.path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                      WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      address.scheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
  if (!request) FailWithWinHttpError(L"Cannot send the request");
  LimitWaits(request.get(), deadline, L"Cannot send the request");
  if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
    FailWithWinHttpError(L"Cannot send the request");
  LimitWaits(request.get(), deadline, L"No answer");
  if (!WinHttpReceiveResponse(request.get(), nullptr)) FailWithWinHttpError(L"No answer");

  HttpResponse response;
  DWORD status = 0, size = sizeof(status);
  if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    FailWithWinHttpError(L"No status in the answer");
  response.status = static_cast<int>(status);
  response.reason = Header(request.get(), WINHTTP_QUERY_STATUS_TEXT);
  response.contentType = Header(request.get(), WINHTTP_QUERY_CONTENT_TYPE);
  if (response.status != 200) return response;

  std::vector<char> buffer(64 * 1024);
  for (;;) {
    // Only what has arrived is read, so no read waits to fill the buffer past
    // the deadline.
    LimitWaits(request.get(), deadline, L"The transfer broke off");
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request.get(), &available)) FailWithWinHttpError(L"The transfer broke off");
    if (available == 0) break;
    DWORD read = 0;
    const DWORD wanted = available < buffer.size() ? available : static_cast<DWORD>(buffer.size());
    if (!WinHttpReadData(request.get(), buffer.data(), wanted, &read))
      FailWithWinHttpError(L"The transfer broke off");
    if (read == 0) break;
    sink(std::string_view(buffer.data(), read));
    response.bodySize += read;
  }
  // A body cut short is no download, even when the connection closed politely.
  const std::wstring announced = Header(request.get(), WINHTTP_QUERY_CONTENT_LENGTH);
  if (!announced.empty() && std::to_wstring(response.bodySize) != announced)
    throw Failure(L"The transfer broke off: " + std::to_wstring(response.bodySize) + L" of " + announced +
                  L" bytes arrived");
  return response;
}

}  // namespace qh::bridge
