#pragma once
#include <functional>

namespace qh {

// Whether the machine reaches the internet. The default asks the system, forcing
// a connection attempt to one fixed public HTTPS address; a whole program started
// by a test answers from QH_TEST_INTERNET ("1" or "0") instead.
bool CheckInternetConnection();

// The address the system's check connects to.
inline constexpr const wchar_t* kInternetCheckAddress = L"https://www.example.com/";

// Replaces the check for as long as the object lives (tests).
class ScopedInternetCheck {
public:
  explicit ScopedInternetCheck(std::function<bool()> check);
  ~ScopedInternetCheck();
  ScopedInternetCheck(const ScopedInternetCheck&) = delete;
  ScopedInternetCheck& operator=(const ScopedInternetCheck&) = delete;

private:
  std::function<bool()> previous_;
};

}  // namespace qh
