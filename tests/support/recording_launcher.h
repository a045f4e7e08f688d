#pragma once
#include <functional>
#include <vector>

#include "seams/launch_service.h"

namespace qh::test {

// Starts nothing and keeps every request; each is answered by `answer` (a
// success of the shell unless a test says otherwise).
class RecordingLauncher final : public LaunchService {
public:
  std::function<INT_PTR(const LaunchRequest&)> answer;
  std::vector<LaunchRequest> requests;

  INT_PTR Launch(const LaunchRequest& request) override {
    requests.push_back(request);
    return answer ? answer(request) : kLaunchAnsweredSuccess;
  }

private:
  ScopedLaunchService installed_{*this};
};

}  // namespace qh::test
