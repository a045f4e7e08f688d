#pragma once
#include <chrono>
#include <functional>

namespace qh::test {

// Runs the message loop until `done` holds or the time-out passes; true when done.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the message loop for a while (for "nothing happens" checks).
void PumpFor(std::chrono::milliseconds duration);

}  // namespace qh::test
