#pragma once
#include <span>

#include "bridge/dispatcher.h"

namespace qh::bridge {

// "UserMain.OpenWithDefaultBrowser|<address>" and "UserMain.OpenUrlNewWindow|<address>".
std::span<const PairCommandRow> PairCommands();

}  // namespace qh::bridge
