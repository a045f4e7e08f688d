#include "seams/internet_check.h"

#include <windows.h>
#include <wininet.h>

#include <utility>

#include "common/text.h"

namespace qh {
namespace {

bool AskTheSystem() {
  return InternetCheckConnectionW(kInternetCheckAddress, FLAG_ICC_FORCE_CONNECTION, 0) != FALSE;
}

// A whole program started by a test must not depend on the network of the
// machine that runs it.
bool DefaultCheck() {
  std::wstring answer = GetEnvironmentText(L"QH_TEST_INTERNET");
  if (answer == L"1") return true;
  if (answer == L"0") return false;
  return AskTheSystem();
}

std::function<bool()>& Current() {
  static std::function<bool()> current = DefaultCheck;
  return current;
}

}  // namespace

bool CheckInternetConnection() { return Current()(); }

ScopedInternetCheck::ScopedInternetCheck(std::function<bool()> check)
    : previous_(std::exchange(Current(), std::move(check))) {}

ScopedInternetCheck::~ScopedInternetCheck() { Current() = std::move(previous_); }

}  // namespace qh
