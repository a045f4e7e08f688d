#pragma once
#include <atomic>
#include <vector>

#include "engine_api/types.h"
#include "common/com_ptr.h"

namespace qh::standin {

// Handlers registered with any event of any live stand-in object, so that a test
// can tell whether the host removed every subscription it made.
inline std::atomic<long>& LiveSubscriptionCount() {
  static std::atomic<long> count{0};
  return count;
}

class EventListBase {
public:
  virtual void clear() = 0;

protected:
  ~EventListBase() = default;
};

// The event lists of one object, so that closing it can drop every handler (and
// with them any reference a handler holds back to the object).
using EventLists = std::vector<EventListBase*>;

// The handlers registered for one event, with the tokens that remove them.
template <class Handler>
class EventList final : public EventListBase {
public:
  EventList() = default;
  explicit EventList(EventLists& owner) { owner.push_back(this); }
  EventList(const EventList&) = delete;
  EventList& operator=(const EventList&) = delete;
  ~EventList() { clear(); }

  HRESULT Add(Handler* handler, EventRegistrationToken* token) {
    if (!handler || !token) return E_POINTER;
    token->value = nextToken_++;
    entries_.push_back({token->value, ComPtr<Handler>(handler)});
    ++LiveSubscriptionCount();
    return S_OK;
  }
  HRESULT Remove(EventRegistrationToken token) {
    LiveSubscriptionCount() -=
        static_cast<long>(std::erase_if(entries_, [&](const Entry& entry) { return entry.token == token.value; }));
    return S_OK;
  }
  // Calls every handler registered when the event starts; a handler that adds or
  // removes handlers changes the next raise, not this one.
  template <class Sender, class Arguments>
  void Raise(Sender* sender, Arguments* arguments) {
    std::vector<Entry> snapshot = entries_;
    for (Entry& entry : snapshot) entry.handler->Invoke(sender, arguments);
  }
  bool empty() const { return entries_.empty(); }
  void clear() override {
    LiveSubscriptionCount() -= static_cast<long>(entries_.size());
    entries_.clear();
  }

private:
  struct Entry {
    INT64 token;
    ComPtr<Handler> handler;
  };
  std::vector<Entry> entries_;
  INT64 nextToken_ = 1;
};

}  // namespace qh::standin
