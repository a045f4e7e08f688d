#pragma once
#include <cstdint>

namespace qh::test {

// How many bytes this process has read so far, from files and pipes alike:
// the system's count, or under Wine, which keeps none, the host's count of the
// process (its "rchar"). Taken before and after a step, it tells how much of a
// file the step read, without a seam in the code that reads.
uint64_t BytesReadByThisProcess();

}  // namespace qh::test
