#pragma once
#include <atomic>
#include <cstdint>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qh::test {

// What the server answers for one path.
struct HttpAnswer {
  enum class Kind {
    Whole,     // status line, headers, the whole body
    CutBody,   // announces twice the body's length, sends the body and closes
    NoAnswer,  // reads the request and says nothing until the server stops
    Trickle,   // announces a large body and sends one byte of it every 100 ms
    Unannounced,  // no length: the body, then the connection closes
  };
  int status = 200;
  std::string reason = "OK";
  std::string contentType = "application/octet-stream";
  std::string body;
  Kind kind = Kind::Whole;
  // Waited before the head is sent.
  std::chrono::milliseconds headDelay{0};
  // Sent as the Location header, for a redirect.
  std::string location;
  // When not 0, the body is this many bytes 'x', made as they are sent.
  uint64_t madeBodySize = 0;
};

// A small HTTP/1.1 server on 127.0.0.1 at a port the system picks, answering
// from a table of paths (others: 404 "Not Found") on a thread of its own, one
// request at a time (a trickling answer holds the next ones back until its
// client lets go). It stops when it goes, or by itself after `lifetime`,
// so a test that hangs leaves no server behind.
class HttpTestServer {
public:
  explicit HttpTestServer(std::map<std::string, HttpAnswer> answers,
                          std::chrono::seconds lifetime = std::chrono::seconds(120));
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  bool started() const { return port_ != 0; }
  // "http://127.0.0.1:<port>" + path.
  std::wstring Url(std::string_view path) const;
  // The paths asked for, in order.
  std::vector<std::string> requests() const;

private:
  void Serve(std::chrono::steady_clock::time_point end) noexcept;
  // True when the connection is to be held open unanswered.
  bool Answer(uintptr_t connection, std::chrono::steady_clock::time_point end);

  std::map<std::string, HttpAnswer> answers_;
  uintptr_t listener_ = ~uintptr_t{0};
  unsigned short port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace qh::test
