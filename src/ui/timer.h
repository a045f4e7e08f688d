#pragma once
#include <cstdint>
#include <functional>

#include "ui/component.h"

namespace qh::ui {

class Clock;

// A repeating timer of the user-interface thread. It runs while enabled, with an
// interval above zero and an OnTimer handler. It starts disabled.
class Timer : public Component {
public:
  explicit Timer(Component* owner, unsigned interval = 1000);
  ~Timer() override;

  unsigned Interval() const { return interval_; }
  // A running timer starts its interval afresh.
  void SetInterval(unsigned interval);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  void SetOnTimer(std::function<void(Timer&)> handler);

private:
  void Restart();
  void Tick();

  unsigned interval_;
  bool enabled_ = false;
  std::function<void(Timer&)> onTimer_;
  Clock* clock_ = nullptr;
  uintptr_t running_ = 0;
};

}  // namespace qh::ui
