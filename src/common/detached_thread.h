#pragma once
#include <memory>
#include <system_error>
#include <utility>

namespace qh {

namespace detail {
using DetachedEntry = void (*)(void* body) noexcept;
// Runs entry(body) on a new thread; false when none could be made.
bool StartDetached(DetachedEntry entry, void* body) noexcept;
void LogDetachedFailure() noexcept;
}  // namespace detail

// Runs `body` (any callable, move-only too) on a thread of its own that nobody
// waits for; the one way to start such a thread (never std::thread::detach()).
// `body` is destroyed on that thread. What it throws ends there, logged. Throws
// std::system_error when no thread can be made; `body` is then let go on this
// thread, unrun.
template <class Body>
void StartDetachedThread(Body body) {
  auto owned = std::make_unique<Body>(std::move(body));
  const detail::DetachedEntry entry = [](void* argument) noexcept {
    const std::unique_ptr<Body> held(static_cast<Body*>(argument));
    try {
      (*held)();
    } catch (...) {
      detail::LogDetachedFailure();
    }
  };
  if (!detail::StartDetached(entry, owned.get()))
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  owned.release();  // the thread's now
}

}  // namespace qh
