#pragma once
#include <string>
#include <string_view>

#include "bridge/bridge_call.h"

namespace qh::bridge {

// Names, paths, keys, commands and addresses end at the first U+0000 once they
// reach the engine or the system, so one holding it would act on something else
// than asked: such a member fails the request with "Invalid NUL character in " +
// the member's name (a qh::Failure), before anything is done.
void RefuseNul(std::wstring_view text, std::string_view member);

// The member's text, refused as above when it holds a U+0000.
std::wstring TextWithoutNul(const BridgeCall& call, std::string_view name);

}  // namespace qh::bridge
