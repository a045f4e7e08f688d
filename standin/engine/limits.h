#pragma once
// Limits a test puts on the engine from outside the process, through
// QUILLHAVEN_STANDIN_LIMITS, so that a whole packaged program meets an older or
// slower engine from its first call on.
#include <chrono>
#include <functional>
#include <string_view>

namespace qh::standin {

// Applies the JSON object `json` (versionCaps, refuse, completionDelayMs) and
// records each limit applied as a `limit` line.
void ApplyLimits(std::string_view json);
void ApplyLimitsFromEnvironment();

// Delivers the completion of `operation` through the message loop, as late as
// a completion delay says.
void PostCompletion(std::wstring_view operation, std::function<void()> completion);

}  // namespace qh::standin
