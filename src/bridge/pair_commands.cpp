#include "bridge/pair_commands.h"

namespace qh::bridge {

// The two pair commands open their address through the shell routines
// (OpenUrlInDefaultBrowser, OpenUrlInNewBrowserWindow); until those are part of
// the build no row is registered and a pair command does nothing.
std::span<const PairCommandRow> PairCommands() { return {}; }

}  // namespace qh::bridge
