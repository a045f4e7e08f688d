#pragma once
#include <span>

#include "bridge/dispatcher.h"

namespace qh::bridge {

// Every namespace file, in the order of the page script.
std::span<const NamespaceFile* const> NamespaceFiles();

// The bridge as the main window has it: the namespace files and the pair commands.
BridgeTables MainBridgeTables();

}  // namespace qh::bridge
