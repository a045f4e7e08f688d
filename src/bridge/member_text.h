#pragma once
#include <string>
#include <string_view>

#include "bridge/bridge_call.h"

namespace qh::bridge {

// Member text that goes on to the engine or the system, where a U+0000 would
// silently cut it short: such a text fails the request with "Invalid NUL
// character in " + the member's name (a qh::Failure), before anything is done.
std::wstring TextWithoutNul(const BridgeCall& call, std::string_view name);

}  // namespace qh::bridge
