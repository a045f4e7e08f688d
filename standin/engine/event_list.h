#pragma once
#include <vector>

#include "browser/engine/engine_types.h"
#include "common/com_ptr.h"

namespace qh::standin {

// The handlers registered for one event, with the tokens that remove them.
template <class Handler>
class EventList {
public:
  HRESULT Add(Handler* handler, EventRegistrationToken* token) {
    if (!handler || !token) return E_POINTER;
    token->value = nextToken_++;
    entries_.push_back({token->value, ComPtr<Handler>(handler)});
    return S_OK;
  }
  HRESULT Remove(EventRegistrationToken token) {
    std::erase_if(entries_, [&](const Entry& entry) { return entry.token == token.value; });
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
  void clear() { entries_.clear(); }

private:
  struct Entry {
    INT64 token;
    ComPtr<Handler> handler;
  };
  std::vector<Entry> entries_;
  INT64 nextToken_ = 1;
};

}  // namespace qh::standin
