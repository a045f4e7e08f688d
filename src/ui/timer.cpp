/*
 * Repeating timer on a Clock. Each setter calls Restart, which stops any running entry and starts
 * a fresh one only when the timer is enabled, the interval is nonzero and a handler is set.
 */
#include "ui/timer.h"

#include "ui/clock.h"

namespace qh::ui {

Timer::Timer(Component* owner, unsigned interval) : Component(owner), interval_(interval) {}

Timer::~Timer() {
  if (running_) clock_->Stop(running_);
}

void Timer::SetInterval(unsigned interval) {
  interval_ = interval;
  Restart();
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Restart();
}

void Timer::SetOnTimer(std::function<void(Timer&)> handler) {
  onTimer_ = std::move(handler);
  Restart();
}

void Timer::Restart() {
  if (running_) {
    clock_->Stop(running_);
    running_ = 0;
  }
  if (!enabled_ || interval_ == 0 || !onTimer_) return;
  // The clock is kept so that the destructor and the next Restart stop the entry on the clock that
  // started it.
  clock_ = &CurrentClock();
  auto life = LifeToken();
  running_ = clock_->Start(interval_, [this, life] {
    if (!life.expired()) Tick();
  });
}

void Timer::Tick() {
  auto handler = onTimer_;  // the handler may replace itself
  handler(*this);
}

}  // namespace qh::ui
