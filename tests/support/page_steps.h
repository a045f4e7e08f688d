#pragma once
#include <string>
#include <string_view>

namespace qh::test {

// Steps of the stand-in engine's page script, as JSON text followed by a comma,
// to be joined into its array of steps.

// The page posts `message` as a string: a bridge request as its JSON text, or a
// plain command.
std::string PostStep(std::string_view message);

// The page waits until the host runs a script holding `fragment`.
std::string WaitScriptStep(std::string_view fragment, int timeoutMs = 10000);

}  // namespace qh::test
