#pragma once
#include "standin/standin_control.h"
#include "support/pump.h"

namespace qh::test {

// Pumps until everything the stand-in had on its way when called is delivered
// (or cancelled: then nothing is left on its way): the positive signal a test
// waits for before it shows that nothing happened.
inline bool PumpUntilDelivered(IQuillhavenStandinControl& control) {
  LONG delivered = 0, pending = 0;
  control.GetDeliveryCounts(&delivered, &pending);
  const LONG target = delivered + pending;
  return PumpUntil([&] {
    LONG now = 0, left = 0;
    control.GetDeliveryCounts(&now, &left);
    return now >= target || left == 0;
  });
}

}  // namespace qh::test
