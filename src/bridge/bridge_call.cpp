/*
 * Gives an operation its view of one bridge request: typed reads of the request's members, replies
 * written as script statements for the page, and a shared notice that reports the request as
 * finished. A BridgeCall points at a request it does not own until Defer copies that request into
 * the deferred call, so the later call can outlive the caller's parsed value. Copies of a call
 * share the finishing pointer, and the notice runs when the last holder lets go. Reads that do not
 * convert throw Failure, and FailureMessageOf turns that into the message of the failure reply.
 */
#include "bridge/bridge_call.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "bridge/operation_rows.h"
#include "common/failure.h"
#include "common/text.h"

namespace qh::bridge {
namespace {

std::wstring Wide(std::string_view name) { return Utf8ToWide(name); }

// The message names the member, as in: The member "count" is not a whole number.
[[noreturn]] void Unconvertible(std::string_view name, std::wstring_view wanted) {
  throw Failure(L"The member \"" + Wide(name) + L"\" is not " + std::wstring(wanted));
}

// A decimal number as a string: optional sign, digits, an optional fraction.
std::optional<double> DecimalText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  // The fixed format takes no exponent, so "1e3" gives nothing, and the end check rejects trailing
  // text such as "1.5x".
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int64_t> IntegerText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  // A value beyond int64_t gives an error and so nothing; "12.0" stops at the dot and fails the
  // end check.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

namespace {

// Calls the request's `finished` when the request's last call goes.
class FinishNotice {
public:
  explicit FinishNotice(RequestFinished finished) : finished_(std::move(finished)) {}
  // Any exception from `finished` is swallowed, since one leaving a destructor would end the
  // program.
  ~FinishNotice() {
    try {
      finished_();
    } catch (...) {
    }
  }
  FinishNotice(const FinishNotice&) = delete;
  FinishNotice& operator=(const FinishNotice&) = delete;

private:
  RequestFinished finished_;
};

}  // namespace

std::shared_ptr<void> NoticeWhenFinished(RequestFinished finished) {
  // Without a callback there is nothing to notice, and calls hold a null pointer.
  if (!finished) return nullptr;
  try {
    return std::make_shared<FinishNotice>(std::move(finished));
  } catch (...) {
    // No notice to hold the request: it is finished now, not never.
    finished();
    // Rethrown so the caller still sees the allocation failure once `finished` has run.
    throw;
  }
}

BridgeCall::BridgeCall(const json::Value* request, std::wstring callbackId, TfrmMain* form, RunInPage runInPage,
                       const FailureReply* failure, std::shared_ptr<void> finishing)
    : request_(request),
      callbackId_(std::move(callbackId)),
      form_(form),
      runInPage_(std::move(runInPage)),
      failure_(failure),
      finishing_(std::move(finishing)) {
  // A plain command passes no request; this static null lets every read search it without a null
  // check.
  static const json::Value kNoRequest;
  if (!request_) request_ = &kNoRequest;
}

std::shared_ptr<BridgeCall> BridgeCall::Defer() const {
  // The copy shares finishing_, so the request stays unfinished while this call lives, and it owns
  // its request because the caller's value may be gone by the time it replies.
  auto later = std::make_shared<BridgeCall>(*this);
  later->ownedRequest_ = std::make_shared<const json::Value>(*request_);
  later->request_ = later->ownedRequest_.get();
  return later;
}

// Unlike TextOr, this returns WideText for any kind, including "null" for a null member.
std::wstring BridgeCall::Text(std::string_view name, std::wstring_view absent) const {
  const json::Value* member = request_->Find(name);
  return member ? member->WideText() : std::wstring(absent);
}

bool BridgeCall::Has(std::string_view name) const { return request_->Find(name) != nullptr; }

std::wstring BridgeCall::TextOr(std::string_view name, std::wstring_view fallback) const {
  const json::Value* member = request_->Find(name);
  if (!member || member->IsNull()) return std::wstring(fallback);
  if (!member->IsString() && !member->IsNumber()) Unconvertible(name, L"a text");
  return member->WideText();
}

bool BridgeCall::BooleanOr(std::string_view name, bool fallback) const {
  const json::Value* member = request_->Find(name);
  if (!member || member->IsNull()) return fallback;
  // Strings are matched in any ASCII case, then read as decimals: "0" is false and "2.5" is true.
  // A JSON number member, or a string such as "yes", throws.
  if (member->IsBoolean()) return member->kind() == json::Kind::True;
  if (member->IsString()) {
    const std::wstring text = member->WideText();
    if (EqualsIgnoreAsciiCase(text, L"true")) return true;
    if (EqualsIgnoreAsciiCase(text, L"false")) return false;
    if (const auto number = DecimalText(member->Text())) return *number != 0;
  }
  Unconvertible(name, L"a Boolean");
}

int64_t BridgeCall::IntegerOr(std::string_view name, int64_t fallback) const {
  const json::Value* member = request_->Find(name);
  if (!member || member->IsNull()) return fallback;
  // A number member is read as written, so -3 parses but 3.0 fails; a string must be digits only,
  // so "-3" throws and "007" gives 7.
  if (member->IsNumber() || member->IsString()) {
    std::string_view text = member->Text();
    // A string holds decimal digits only; a JSON number may carry its minus sign.
    const bool digitsOnly = member->IsString() && !text.empty() && text.find_first_not_of("0123456789") == text.npos;
    if (member->IsNumber() || digitsOnly)
      if (const auto value = IntegerText(text)) return *value;
  }
  Unconvertible(name, L"a whole number");
}

void BridgeCall::Reply(std::wstring_view arguments, ReplyForm form) const {
  // With no callback name the reply is dropped.
  if (callbackId_.empty()) return;
  Run(form == ReplyForm::Guarded ? GuardedReply(callbackId_, arguments) : PlainReply(callbackId_, arguments));
}

void BridgeCall::ReplyTo(std::wstring_view functionName, std::wstring_view arguments) const {
  Run(PlainReply(functionName, arguments));
}

void BridgeCall::ReplyFailure(std::wstring_view message) const {
  // With no row, or kind None, the failure is not reported; Fixed sends its `before` text alone
  // and ignores the message.
  if (!failure_ || failure_->kind == FailureReply::Kind::None) return;
  if (failure_->kind == FailureReply::Kind::Fixed) {
    Reply(failure_->before, failure_->form);
    return;
  }
  Reply(std::wstring(failure_->before) + Quoted(message, failure_->escaping) + std::wstring(failure_->after),
        failure_->form);
}

void BridgeCall::Run(const std::wstring& statement) const {
  // With no runner, statements go nowhere.
  if (runInPage_) runInPage_(statement);
}

bool IsScriptIdentifier(std::wstring_view name) {
  // Only ASCII letters, '_' and '$' may start a name, with digits allowed after, up to 128
  // characters: "a1" passes, while "1a" and "a.b" fail.
  constexpr size_t kLongest = 128;
  auto isStart = [](wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || c == L'$';
  };
  if (name.empty() || name.size() > kLongest || !isStart(name.front())) return false;
  return std::all_of(name.begin(), name.end(), [&](wchar_t c) { return isStart(c) || (c >= L'0' && c <= L'9'); });
}

std::wstring FailureMessageOf(const std::exception& error) {
  // A Failure keeps its wide message; any other exception's what() is read as UTF-8.
  if (const auto* failure = dynamic_cast<const Failure*>(&error)) return failure->message();
  return Utf8ToWide(error.what());
}

std::wstring PlainReply(std::wstring_view functionName, std::wstring_view arguments) {
  // ("cb", "1, 2") gives window.cb(1, 2);
  return L"window." + std::wstring(functionName) + L"(" + std::wstring(arguments) + L");";
}

std::wstring GuardedReply(std::wstring_view functionName, std::wstring_view arguments) {
  // The test on window.<name> means a page that has dropped its function gets no script error.
  const std::wstring name(functionName);
  return L"if (window." + name + L") { " + L"  window." + name + L"(" + std::wstring(arguments) + L"); " + L"}";
}

}  // namespace qh::bridge
