#include "support/http_test_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace qh::test {
namespace {

// Started once per process through the function-local static in the constructor, and cleaned up at
// exit.
struct WinsockUse {
  WinsockUse() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
  ~WinsockUse() { WSACleanup(); }
};

// Waits at most 50 ms for the socket to become readable.
bool Readable(SOCKET socket) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(socket, &set);
  timeval wait{0, 50000};
  // Winsock ignores select's first argument; a result of 1 means the one socket is ready, and 0
  // means a timeout.
  return select(0, &set, nullptr, nullptr, &wait) == 1;
}

void SendAll(SOCKET socket, const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const int sent = send(socket, bytes.data() + at, static_cast<int>(bytes.size() - at), 0);
    // A failed send ends the write quietly; the caller is not told.
    if (sent <= 0) return;
    at += static_cast<size_t>(sent);
  }
}

}  // namespace

HttpTestServer::HttpTestServer(std::map<std::string, HttpAnswer> answers, std::chrono::seconds lifetime)
    : answers_(std::move(answers)) {
  static WinsockUse winsock;
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // On any failure port_ stays 0, so started() is false and no thread runs.
  if (listener == INVALID_SOCKET) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof(address);
  // The zeroed address carries port 0, which lets the system choose a port; getsockname then reads
  // the chosen one back.
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 8) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    closesocket(listener);
    return;
  }
  listener_ = listener;
  port_ = ntohs(address.sin_port);
  // The deadline is fixed here, so lifetime counts from construction.
  thread_ = std::thread(&HttpTestServer::Serve, this, std::chrono::steady_clock::now() + lifetime);
}

HttpTestServer::~HttpTestServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  // The listener is closed only after the join, since Serve uses it until it returns.
  if (listener_ != ~uintptr_t{0}) closesocket(static_cast<SOCKET>(listener_));
}

std::wstring HttpTestServer::Url(std::string_view path) const {
  return L"http://127.0.0.1:" + std::to_wstring(port_) + std::wstring(path.begin(), path.end());
}

std::vector<std::string> HttpTestServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void HttpTestServer::Serve(std::chrono::steady_clock::time_point end) noexcept {
  const SOCKET listener = static_cast<SOCKET>(listener_);
  // Connections left unanswered stay open until the server stops, while the
  // next ones are answered.
  std::vector<SOCKET> held;
  while (!stop_ && std::chrono::steady_clock::now() < end) {
    // The 50 ms wait bounds how late stop_ or the deadline is noticed.
    if (!Readable(listener)) continue;
    const SOCKET connection = accept(listener, nullptr, nullptr);
    if (connection == INVALID_SOCKET) continue;
    bool hold = false;
    try {
      // Serve is noexcept, so Answer's exceptions are swallowed here and the connection is then
      // closed.
      hold = Answer(connection, end);
    } catch (...) {
      // A test server that fails answers nothing; the test sees that.
    }
    if (hold)
      held.push_back(connection);
    else
      closesocket(connection);
  }
  for (SOCKET connection : held) closesocket(connection);
}

bool HttpTestServer::Answer(uintptr_t handle, std::chrono::steady_clock::time_point end) {
  const SOCKET connection = static_cast<SOCKET>(handle);
  std::string request;
  // Only the head is read; any request body is left unread.
  while (request.find("\r\n\r\n") == request.npos) {
    if (stop_ || std::chrono::steady_clock::now() >= end) return false;
    if (!Readable(connection)) continue;
    char buffer[4096];
    const int received = recv(connection, buffer, sizeof(buffer), 0);
    if (received <= 0) return false;
    request.append(buffer, static_cast<size_t>(received));
  }
  // "GET /path HTTP/1.1"
  const size_t start = request.find(' ') + 1;
  // For "GET /a?b HTTP/1.1", start is 4 and the path is "/a?b", query included, so a table key
  // must match it exactly.
  const std::string path = request.substr(start, request.find(' ', start) - start);
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(path);
  }
  const auto found = answers_.find(path);
  // A path missing from the table gets a 404 with a short plain-text body.
  const HttpAnswer answer = found != answers_.end() ? found->second : HttpAnswer{404, "Not Found", "text/plain", "no"};
  if (answer.kind == HttpAnswer::Kind::NoAnswer) return true;
  if (answer.kind == HttpAnswer::Kind::Trickle) {
    SendAll(connection, "HTTP/1.1 200 OK\r\nContent-Type: " + answer.contentType +
                            "\r\nContent-Length: 1000000\r\nConnection: close\r\n\r\n");
    // Until the client has gone: a send to a closed connection fails.
    while (!stop_ && std::chrono::steady_clock::now() < end) {
      // A send fails once the client has closed, which ends the trickle.
      if (send(connection, "x", 1, 0) != 1) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // The wait sleeps in 10 ms steps, so stop_ can cut a long headDelay short.
  for (auto wake = std::chrono::steady_clock::now() + answer.headDelay; std::chrono::steady_clock::now() < wake;) {
    if (stop_) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const uint64_t size = answer.madeBodySize != 0 ? answer.madeBodySize : answer.body.size();
  // CutBody announces 2 * size + 10: a 10-byte body announces 30. The client therefore always gets
  // fewer bytes than announced, even for an empty body, which announces 10.
  const uint64_t announced = answer.kind == HttpAnswer::Kind::CutBody ? size * 2 + 10 : size;
  std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + answer.reason +
                     "\r\nContent-Type: " + answer.contentType + "\r\n";
  if (answer.kind != HttpAnswer::Kind::Unannounced) head += "Content-Length: " + std::to_string(announced) + "\r\n";
  if (!answer.location.empty()) head += "Location: " + answer.location + "\r\n";
  SendAll(connection, head + "Connection: close\r\n\r\n");
  if (answer.madeBodySize == 0) {
    SendAll(connection, answer.body);
  } else {
    // Until all is sent or the client has gone.
    const std::string piece(64 * 1024, 'x');
    for (uint64_t left = answer.madeBodySize; left > 0 && !stop_;) {
      // Each send is at most 64 KiB; the last one sends what remains.
      const int count = static_cast<int>(left < piece.size() ? left : piece.size());
      const int sent = send(connection, piece.data(), count, 0);
      if (sent <= 0) break;
      left -= static_cast<uint64_t>(sent);
    }
  }
  // Half-closing the sending side marks the end of the body, which matters above all for
  // Unannounced answers, before Serve closes the socket.
  shutdown(connection, SD_SEND);
  // Returns false so that Serve closes the connection.
  return false;
}

}  // namespace qh::test
