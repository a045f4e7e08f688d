#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/escaping.h"
#include "common/json.h"

namespace qh {
class TfrmMain;
}

namespace qh::bridge {

// Runs one statement in the main page (the browser's ExecuteScript, id 0; its
// result is not awaited).
using RunInPage = std::function<void(const std::wstring& statement)>;

// Told once a request has sent its last reply: when its operation returns, or
// for an operation that answers later, when its deferred call is gone.
using RequestFinished = std::function<void()>;

// Calls `finished` when the last holder lets go (nothing when it is empty). Every
// call of one request holds the same notice.
std::shared_ptr<void> NoticeWhenFinished(RequestFinished finished);

enum class ReplyForm : uint8_t {
  Plain,    // window.<id>(<arguments>);
  Guarded,  // runs only while the page still has the function
};

struct FailureReply;

// What one operation or command gets: the request, its callback, the page and the
// main form. Replies to an empty callback name go nowhere.
class BridgeCall {
public:
  BridgeCall(const json::Value* request, std::wstring callbackId, TfrmMain* form, RunInPage runInPage,
             const FailureReply* failure = nullptr, std::shared_ptr<void> finishing = {});

  // The parsed request; a JSON null for a plain command.
  const json::Value& request() const { return *request_; }
  const std::wstring& callbackId() const { return callbackId_; }
  TfrmMain* form() const { return form_; }

  // Member text: a string's content, a number as written, "true", "false",
  // "null"; empty for an object or array; `absent` when there is no such member.
  std::wstring Text(std::string_view name, std::wstring_view absent = {}) const;
  bool Has(std::string_view name) const;

  // Typed reads: the default when the member is absent or null; a value that does
  // not convert throws qh::Failure and so fails the request.
  std::wstring TextOr(std::string_view name, std::wstring_view fallback = {}) const;
  bool BooleanOr(std::string_view name, bool fallback) const;
  int64_t IntegerOr(std::string_view name, int64_t fallback) const;

  void Reply(std::wstring_view arguments, ReplyForm form = ReplyForm::Plain) const;
  // A reply to a function whose name the operation fixes, whatever callbackId says.
  void ReplyTo(std::wstring_view functionName, std::wstring_view arguments) const;
  // The operation's own failure reply (its row's) with this message.
  void ReplyFailure(std::wstring_view message) const;
  // Any statement, as the host's own calls of page hooks need.
  void Run(const std::wstring& statement) const;

  // For an operation whose work goes on after it returns: a call of its own
  // (with a copy of the request) that replies later. The request counts as
  // finished only once every such call is gone. Used on the window's thread
  // only; a worker gets the data it needs, never the call.
  std::shared_ptr<BridgeCall> Defer() const;

private:
  const json::Value* request_;
  std::wstring callbackId_;
  TfrmMain* form_;
  RunInPage runInPage_;
  const FailureReply* failure_;
  // Tells `finished` when the last call of the request goes.
  std::shared_ptr<void> finishing_;
  // The request a deferred call keeps.
  std::shared_ptr<const json::Value> ownedRequest_;
};

// The message a failure reply carries for an exception that left an operation.
std::wstring FailureMessageOf(const std::exception& error);

// The common message of requests whose required members are missing or empty.
inline constexpr std::wstring_view kMissingRequiredParameters = L"Missing required parameters";

// The statement texts, for tests and for callers without a call.
std::wstring PlainReply(std::wstring_view functionName, std::wstring_view arguments);
std::wstring GuardedReply(std::wstring_view functionName, std::wstring_view arguments);

}  // namespace qh::bridge
