#pragma once
// Limits a test puts on the engine from outside the process, through
// QUILLHAVEN_STANDIN_LIMITS, so that a whole packaged program meets an older or
// slower engine from its first call on.
#include <chrono>
#include <functional>
#include <string_view>

namespace qh::standin {

// Applies the JSON object `json` (versionCaps, refuse, completionDelayMs,
// cancelledCompletion, loadDelayMs);
// each limit applied is recorded as a `limit` line when `record` holds.
void ApplyLimits(std::string_view json, bool record = true);
void ApplyLimitsFromEnvironment();
// The limits the library loaded with, again after the control's Reset: a
// test's own reset does not take back what the process was started with.
void ReapplyLoadedLimits();

// How much later than its DOMContentLoaded a page's load ends, as for a page
// whose pictures come slowly (0 unless configured).
std::chrono::milliseconds LoadDelay();

// Delivers the completion of `operation` through the message loop, as late as
// a completion delay says.
void PostCompletion(std::wstring_view operation, std::function<void()> completion);

}  // namespace qh::standin
